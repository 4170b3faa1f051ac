// FolderSwap.h: a folder that a test replaces from the Unix side by a symbolic link to another
// folder, as an attacker would while a clean waits at its prompt, and puts back: the folder is
// renamed aside and the link renamed into its name, one step after the other, as "mv" and
// "ln -s" do.
#pragma once

#include <string>

#include "support/TestSupport.h"
#include "support/UnixShell.h"

namespace WyTest {

class FolderSwap {
public:
    // folder: the folder to replace; target: where the link leads (both Windows paths).
    FolderSwap(const std::wstring& folder, const std::wstring& target);
    // Puts the folder back.
    ~FolderSwap();
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

    // The link at the folder's name, the folder itself aside.
    bool Swap();
    // The folder back at its name.
    bool Restore();
    // Swaps and restores rounds times in the background, each state held about 2 ms; the
    // folder is back at its name when it ends. The first swap is made before this returns.
    bool StartSwapping(int rounds);
    // Waits for the rounds to end; false when they failed or did not end in time.
    bool WaitSwapping();
private:
    std::string Script(int rounds) const;

    std::string m_strFolder, m_strAside, m_strLink, m_strTarget;  // Unix paths
    UnixShellRun m_swapper;
    TempDir m_marks{L"swap"};   // what the swapper writes: that it has swapped, and how
    bool m_bSwapping = false;
};

}  // namespace WyTest
