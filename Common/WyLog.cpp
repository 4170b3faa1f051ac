// WyLog.cpp: the engine's log calls (placeholder until the library front end is in place).
#include "Common/WyLog.h"

void LogTrace(const wchar_t*, int, const wchar_t*, const wchar_t*, ...) {}
void LogTraceA(const wchar_t*, int, const wchar_t*, const char*, ...) {}
void LogWithLevel(int, const wchar_t*, int, const wchar_t*, const wchar_t*, ...) {}
