// ScopedUnixLink.cpp: a symbolic link made and removed through /bin/sh (see ScopedUnixLink.h).
#include "support/ScopedUnixLink.h"

#include "support/UnixShell.h"

namespace WyTest {

ScopedUnixLink::ScopedUnixLink(const std::wstring& linkPath, const std::wstring& target)
    : m_strLink(UnixPathOf(linkPath)), m_strTarget(UnixPathOf(target)) {
    if (m_strLink.empty() || m_strTarget.empty()) return;
    int status = -1;
    m_bMade = RunUnixShell("ln -s " + ShellQuote(m_strTarget) + " " + ShellQuote(m_strLink),
                           &status) &&
              status == 0;
}

ScopedUnixLink::~ScopedUnixLink() {
    if (m_strLink.empty()) return;
    int status = -1;
    RunUnixShell("rm -f " + ShellQuote(m_strLink), &status);
}

bool ScopedUnixLink::IsIntact() const {
    int status = -1;
    return RunUnixShell("[ -L " + ShellQuote(m_strLink) + " ] && [ \"$(readlink " +
                            ShellQuote(m_strLink) + ")\" = " + ShellQuote(m_strTarget) + " ]",
                        &status) &&
           status == 0;
}

}  // namespace WyTest
