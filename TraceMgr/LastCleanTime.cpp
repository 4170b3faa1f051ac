// LastCleanTime.cpp: the last-clean start time in the registry and its process-wide values.
#include "TraceMgr/LastCleanTime.h"

long long g_llTraceNowTime = 0;
long long g_llTraceLastCleanTime = 0;
double g_dTraceHoursSinceLastClean = 0.0;

LONG UpdateLastCleanTime() {
    return ERROR_SUCCESS;
}
