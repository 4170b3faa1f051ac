// RecentGuard.h: the engine holds back the files used around the previous run when that run
// started less than six minutes before this one. The host reads until when, before the scan
// (the scan moves the stored time on), and says so when something was held back.
#pragma once

#include <string>

namespace WyRecentGuard {

// When files used around the previous run are offered again (its start and six minutes, in
// seconds since 1970), or 0 when nothing is held back now (the previous run six minutes old or
// more, unknown, or in the future).
long long HeldBackUntil();
// "Files used around the previous run (14:02:11) are held back until 14:08:11." for the time
// HeldBackUntil gave; empty for 0.
std::wstring HeldBackNotice(long long until);
// "14:08:11" in local time, or "14:09" (seconds left out, the minute rounded up, so that the
// time said is never too early).
std::wstring ClockText(long long when, bool withSeconds);

}  // namespace WyRecentGuard
