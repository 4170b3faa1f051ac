// LastCleanTime.h: when a trace run last started, kept in the current user's registry, and the
// process-wide values derived from it at the start of every scan. The file atom reads the hours.
#pragma once

#include <windows.h>

// _time64 at the start of the latest scan.
extern long long g_llTraceNowTime;
// The stored start time read before the latest scan updated it; 0 if there was none.
extern long long g_llTraceLastCleanTime;
// (g_llTraceNowTime - g_llTraceLastCleanTime) / 3600.0; negative if the clock went back.
extern double g_dTraceHoursSinceLastClean;

// Reads the previous start time, stores now when at least 360 s have passed, and sets the three
// values above. Returns the registry status of the last registry call.
LONG UpdateLastCleanTime();
