// RecentGuard.h: the engine holds back files used around the previous run when that run
// started less than six minutes before this one; the host says so, read before the scan (the
// scan moves the stored time on).
#pragma once

#include <string>

namespace WyRecentGuard {

// "Files used around the previous run (14:02:11) are held back until 14:08:11.", or empty
// when the previous run is six minutes old or more (or unknown, or in the future).
std::wstring HeldBackNotice();

}  // namespace WyRecentGuard
