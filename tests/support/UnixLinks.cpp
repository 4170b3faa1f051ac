// UnixLinks.cpp: symbolic links made and removed through /bin/sh (see UnixLinks.h).
#include "support/UnixLinks.h"

#include "support/UnixShell.h"
#include "support/TestSupport.h"

namespace WyTest {

// Declare this object after the TempDir that holds its links, so that it is destroyed first and
// the links are gone before the folder tree is removed.
UnixLinks::~UnixLinks() {
    if (m_links.empty()) return;
    std::string script = "rm -f";
    for (const std::string& link : m_links) script += " " + ShellQuote(link);
    int status = -1;
    RunUnixShell(script, &status);
}

void UnixLinks::Add(const std::wstring& linkPath, const std::wstring& target, bool targetIsUnix) {
    const std::string link = UnixPathOf(linkPath);
    const std::string to = targetIsUnix ? ToUtf8(target) : UnixPathOf(target);
    if (link.empty() || to.empty()) {
        m_script += "exit 1\n";  // Make reports it
        return;
    }
    // Recorded before the link exists, so links made ahead of a failing one are still removed; rm
    // -f ignores those never made.
    m_links.push_back(link);
    m_script += "ln -s " + ShellQuote(to) + " " + ShellQuote(link) + " || exit 1\n";
}

bool UnixLinks::Make() {
    int status = -1;
    const bool ran = RunUnixShell(m_script + "exit 0", &status);
    // A later Make runs only what is queued after this; m_links keeps them all for the destructor.
    m_script.clear();
    return ran && status == 0;
}

}  // namespace WyTest
