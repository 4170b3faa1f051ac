// WyLog.h: the engine's diagnostic lines, handed to WyLogEx.dll when it is present. Each call
// asks the library whether its level is wanted and only then builds the record. Calls into the
// library run under a fault guard: a fault inside it turns logging off instead of ending us.
#pragma once

#include <windows.h>

#define WY_WIDEN2(x) L##x
#define WY_WIDEN(x) WY_WIDEN2(x)

// Level 5 ("TRACE"), wide format.
void LogTrace(const wchar_t* source, int line, const wchar_t* function, const wchar_t* format,
              ...);
// Level 5 ("TRACE"), narrow format.
void LogTraceA(const wchar_t* source, int line, const wchar_t* function, const char* format,
               ...);
void LogWithLevel(int level, const wchar_t* source, int line, const wchar_t* function,
                  const wchar_t* format, ...);

// Source path and line of the calling code; the function name is given by the caller.
#define WY_LOG_TRACE(function, format, ...) \
    LogTrace(WY_WIDEN(__FILE__), __LINE__, function, format, ##__VA_ARGS__)
#define WY_LOG_TRACE_A(function, format, ...) \
    LogTraceA(WY_WIDEN(__FILE__), __LINE__, function, format, ##__VA_ARGS__)
#define WY_LOG_LEVEL(level, function, format, ...) \
    LogWithLevel(level, WY_WIDEN(__FILE__), __LINE__, function, format, ##__VA_ARGS__)
