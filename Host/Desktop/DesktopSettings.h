// DesktopSettings.h: CDesktopSettings, what the desktop app remembers per user under the
// product's user key: the window's place and size, and the items ticked and unticked. An item
// in neither list (new in the rules) takes its recommendation.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

class CDesktopSettings {
public:
    // false when nothing (or nothing sound) was stored.
    bool LoadPlacement(WINDOWPLACEMENT* placement) const;
    void SavePlacement(const WINDOWPLACEMENT& placement) const;
    void LoadTicks(std::set<std::wstring>* ticked, std::set<std::wstring>* unticked) const;
    void SaveTicks(const std::vector<std::wstring>& ticked,
                   const std::vector<std::wstring>& unticked) const;
};
