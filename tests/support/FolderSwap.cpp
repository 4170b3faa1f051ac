// FolderSwap.cpp: folder swaps made by a Perl script beside the test (see FolderSwap.h).
#include "support/FolderSwap.h"

#include "support/TestSupport.h"

namespace WyTest {

namespace {

// Perl, for its sleeps of microseconds. Arguments: folder, aside, link, target, rounds, hold in
// microseconds, started-marker. Exits 3 when a step fails.
const char kSwapScript[] =
    "use strict; use Time::HiRes qw(usleep);\n"
    "my ($folder, $aside, $link, $target, $rounds, $hold, $started) = @ARGV;\n"
    "symlink($target, $link) or exit 3;\n"
    "sub swap { return rename($folder, $aside) && rename($link, $folder); }\n"
    "sub back { return rename($folder, $link) && rename($aside, $folder); }\n"
    "for my $i (1 .. $rounds) {\n"
    "  swap() or exit 3;\n"
    "  if ($i == 1 && $started ne '') { open(my $f, '>', $started) or exit 3; close($f); }\n"
    "  usleep($hold); back() or exit 3; usleep($hold);\n"
    "}\n"
    "unlink($link); exit 0;\n";

}  // namespace

FolderSwap::FolderSwap(const std::wstring& folder, const std::wstring& target)
    : m_strFolder(UnixPathOf(folder)), m_strTarget(UnixPathOf(target)) {
    m_strAside = m_strFolder + ".aside";
    m_strLink = m_strFolder + ".link";
}

FolderSwap::~FolderSwap() {
    if (m_bSwapping) WaitSwapping();
    Restore();
}

std::string FolderSwap::Script(int rounds) const {
    const std::string started = UnixPathOf(m_marks / L"started");
    return "perl -e " + ShellQuote(kSwapScript) + " " + ShellQuote(m_strFolder) + " " +
           ShellQuote(m_strAside) + " " + ShellQuote(m_strLink) + " " +
           ShellQuote(m_strTarget) + " " + std::to_string(rounds) + " 2000 " +
           ShellQuote(started);
}

bool FolderSwap::Swap() {
    int status = -1;
    return RunUnixShell("mv " + ShellQuote(m_strFolder) + " " + ShellQuote(m_strAside) +
                            " && ln -s " + ShellQuote(m_strTarget) + " " +
                            ShellQuote(m_strFolder),
                        &status) &&
           status == 0;
}

bool FolderSwap::Restore() {
    int status = -1;
    return RunUnixShell("if [ -d " + ShellQuote(m_strAside) + " ]; then rm -f " +
                            ShellQuote(m_strFolder) + " && mv " + ShellQuote(m_strAside) +
                            " " + ShellQuote(m_strFolder) + "; fi; rm -f " +
                            ShellQuote(m_strLink),
                        &status) &&
           status == 0;
}

bool FolderSwap::StartSwapping(int rounds) {
    DeleteFileW((m_marks / L"started").c_str());
    if (!m_swapper.Start(Script(rounds))) return false;
    m_bSwapping = true;
    const DWORD start = GetTickCount();
    while (!FileExists(m_marks / L"started")) {
        if (GetTickCount() - start > 30000) return false;
        Sleep(1);
    }
    return true;
}

bool FolderSwap::WaitSwapping() {
    m_bSwapping = false;
    int status = -1;
    return m_swapper.Wait(&status, 60000) && status == 0;
}

}  // namespace WyTest
