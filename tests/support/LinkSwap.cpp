// LinkSwap.cpp: a folder swapped for a Unix link and back (see LinkSwap.h). The swapping runs
// in perl, so that each step is one system call and the interval holds.
#include "support/LinkSwap.h"

#include <windows.h>

#include "support/TestSupport.h"
#include "support/UnixShell.h"

namespace WyTest {

namespace {

// Puts the folder back whatever state a step left it in.
const char kPutBack[] =
    "sub back { my ($f, $a) = @_; unlink $f if -l $f; rename $a, $f if -d $a && !-e $f; }";

}  // namespace

CLinkSwap::CLinkSwap(const std::wstring& folder, const std::wstring& victim)
    : m_strFolder(UnixPathOf(folder)), m_strVictim(UnixPathOf(victim)) {
    if (!m_strFolder.empty()) m_strAside = m_strFolder + ".aside";
}

CLinkSwap::~CLinkSwap() {
    FinishRace();
    Restore();
}

bool CLinkSwap::Swap() {
    if (m_strFolder.empty() || m_strVictim.empty()) return false;
    int status = -1;
    return RunUnixShell("mv " + ShellQuote(m_strFolder) + " " + ShellQuote(m_strAside) +
                            " && ln -s " + ShellQuote(m_strVictim) + " " + ShellQuote(m_strFolder),
                        &status) &&
           status == 0;
}

bool CLinkSwap::Restore() {
    if (m_strFolder.empty()) return false;
    int status = -1;
    return RunUnixShell("perl -e " + ShellQuote(std::string(kPutBack) + " back(@ARGV);") + " " +
                            ShellQuote(m_strFolder) + " " + ShellQuote(m_strAside) + " && [ -d " +
                            ShellQuote(m_strFolder) + " ] && [ ! -L " + ShellQuote(m_strFolder) +
                            " ]",
                        &status) &&
           status == 0;
}

bool CLinkSwap::StartRace(int rounds, int intervalMs) {
    if (m_strFolder.empty() || m_strVictim.empty() || m_race.joinable()) return false;
    TempDir markers(L"race");
    const std::wstring started = markers / L"started";
    const std::string script =
        std::string(kPutBack) +
        " my ($f, $a, $v, $n, $s, $m) = @ARGV; open(my $h, '>', $m); close $h;"
        " for (1 .. $n) { rename($f, $a) or last; symlink($v, $f) or last;"
        " select(undef, undef, undef, $s); unlink $f; rename($a, $f) or last;"
        " select(undef, undef, undef, $s); }"
        " back($f, $a); exit(-l $f || !-d $f);";
    const std::string command = "perl -e " + ShellQuote(script) + " " + ShellQuote(m_strFolder) +
                                " " + ShellQuote(m_strAside) + " " + ShellQuote(m_strVictim) + " " +
                                std::to_string(rounds) + " " +
                                std::to_string(intervalMs / 1000.0) + " " +
                                ShellQuote(UnixPathOf(started));
    m_bRaceDone = false;
    m_race = std::thread([this, command] {
        int status = -1;
        m_bRaceDone = RunUnixShell(command, &status) && status == 0;
    });
    const DWORD start = GetTickCount();
    while (!FileExists(started)) {
        if (GetTickCount() - start > 30000) return false;
        Sleep(1);
    }
    return true;
}

bool CLinkSwap::FinishRace() {
    if (!m_race.joinable()) return false;
    m_race.join();
    return m_bRaceDone;
}

}  // namespace WyTest
