// UnixLinks.h: Unix symbolic links that a test makes in its folders and removes again from the
// Unix side. Removing their folder from the Windows side would delete through a link to a file:
// Wine shows such a link as a plain file.
#pragma once

#include <string>
#include <vector>

namespace WyTest {

class UnixLinks {
public:
    UnixLinks() = default;
    ~UnixLinks();
    UnixLinks(const UnixLinks&) = delete;
    UnixLinks& operator=(const UnixLinks&) = delete;

    // Queues a link at linkPath (a Windows path) to target: a Windows path, or with
    // targetIsUnix a Unix text taken as it stands (a relative one is relative to the link).
    void Add(const std::wstring& linkPath, const std::wstring& target, bool targetIsUnix = false);
    // Makes every queued link in one shell run; false when any of them could not be made.
    bool Make();

private:
    std::string m_script;              // the queued "ln -s" commands
    std::vector<std::string> m_links;  // Unix paths of the queued links, removed at the end
};

}  // namespace WyTest
