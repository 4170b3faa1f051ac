// ScopedUnixLink.h: one Unix symbolic link that a test makes in its folder and removes again from
// the Unix side on destruction. Removing it from the Windows side would delete the file it leads
// to: Wine shows a link to a file as a plain file. Declare it after the folder it lies in, so
// that it goes first.
#pragma once

#include <string>

namespace WyTest {

class ScopedUnixLink {
public:
    // A link at linkPath leading to target (both Windows paths).
    ScopedUnixLink(const std::wstring& linkPath, const std::wstring& target);
    ~ScopedUnixLink();
    ScopedUnixLink(const ScopedUnixLink&) = delete;
    ScopedUnixLink& operator=(const ScopedUnixLink&) = delete;

    bool made() const { return m_bMade; }
    // TRUE while the link itself is still there, still leading to its target.
    bool IsIntact() const;

private:
    std::string m_strLink;    // Unix path of the link
    std::string m_strTarget;  // Unix path of its target
    bool m_bMade = false;
};

}  // namespace WyTest
