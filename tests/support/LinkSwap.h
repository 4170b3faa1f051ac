// LinkSwap.h: a folder swapped, from the Unix side, for a Unix symbolic link to another
// folder (a victim's), and put back: once, or again and again from a thread of its own for a
// bounded number of rounds, as an attacker racing a clean would. Whatever happens, the folder is
// back in its place when the object goes.
#pragma once

#include <string>
#include <thread>

namespace WyTest {

class CLinkSwap {
public:
    // folder: the Windows path of the folder to swap; victim: the folder the link leads to.
    CLinkSwap(const std::wstring& folder, const std::wstring& victim);
    ~CLinkSwap();
    CLinkSwap(const CLinkSwap&) = delete;
    CLinkSwap& operator=(const CLinkSwap&) = delete;

    // The folder moved aside and the link put in its place.
    bool Swap();
    // The link removed and the folder back.
    bool Restore();
    // Starts swapping and putting back every intervalMs, rounds times, in a thread; returns
    // once the swapping runs.
    bool StartRace(int rounds, int intervalMs);
    // Waits for the race to end; true when every round ran and the folder is back.
    bool FinishRace();

private:
    std::string m_strFolder;  // Unix paths
    std::string m_strAside;
    std::string m_strVictim;
    std::thread m_race;
    bool m_bRaceDone = false;
};

}  // namespace WyTest
