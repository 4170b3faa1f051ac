// RunningPrograms.h: the programs whose traces an item holds, as the rules name them (the item
// node's "process" attribute: image names separated by "|", e.g. "chrome.exe|msedge.exe"), and
// which of them run now. A running program may hold its files and databases, so that a clean
// leaves them; hosts say so before they start, as other cleaners do.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "HostRules.h"

namespace WyRunningPrograms {

// Image name (lower case) to the titles of the chosen items that name it, from the rules file.
std::map<std::wstring, std::vector<std::wstring>> NamedBy(
    const std::wstring& rulesPath, const std::vector<WyHostRules::TreeEntry>& items);
// The image names of the processes running now, lower case.
std::vector<std::wstring> RunningImages();
// For each named program that runs: the note that says so (WyItemNotes::ProgramRunning).
std::vector<std::wstring> Notices(const std::wstring& rulesPath,
                                  const std::vector<WyHostRules::TreeEntry>& items);

}  // namespace WyRunningPrograms
