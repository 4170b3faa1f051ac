// ItemNotes.h: the words every host uses for what a scan saw of an item and did not offer, and
// why: held back by the recent-file guard, passed over by the skip list, in use by another
// program, left out as not recommended or as a folder no rule may walk, newer than
// --older-than, a program of the item's running. One place, so that the console and the
// desktop app say the same.
#pragma once

#include <string>
#include <vector>

#include "WyTraceClear.h"

namespace WyItemNotes {

// "2 held back until 14:09"
std::wstring HeldBack(unsigned long long count, long long until);
// "1 passed over because an earlier clean could not remove it (wytrace skipped)"
std::wstring PassedOver(unsigned long long count);
// "in use by another program (close it to clean)"
std::wstring InUse();
// "not recommended: a clean takes it when named, or with --all"
std::wstring NotRecommended();
// "3 changed within 7d, kept (--older-than 7d)"
std::wstring NewerThan(size_t count, const std::wstring& olderThan);
// "chrome.exe is running: close it to clean Chrome history, Chrome form data"
std::wstring ProgramRunning(const std::wstring& image, const std::vector<std::wstring>& titles);

// The notes of an item's scan totals (TraceField::kHeldBack, kPassedOver, kInUse), in that
// order; heldBackUntil as WyRecentGuard::HeldBackUntil gave it.
std::vector<std::wstring> OfTotals(const TraceStatMap& totals, long long heldBackUntil);
// "left out: its folder is C:\ (TEMP)" for the trace that stands for an atom the engine
// refused to walk; empty for every other trace.
std::wstring LeftOut(const CTraceData& trace);

}  // namespace WyItemNotes
