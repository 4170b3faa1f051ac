// WyLog.cpp: the engine's log calls. Each asks the library whether its level is wanted and only
// then hands it one record that points at the caller's format and argument list.
#include "Common/WyLog.h"

#include <cstddef>

#include "Common/LogExHolder.h"

// The record crosses into the library as raw memory, so these offsets are a contract, and a
// changed field or pointer size must fail to compile. With 4-byte pointers, module, source, line
// and function fill bytes 16 to 31 and the two formats bytes 32 to 39.
static_assert(offsetof(LogExRecord, module) == 16, "module name at offset 16");
static_assert(offsetof(LogExRecord, formatW) == 32, "wide format at offset 32");
static_assert(offsetof(LogExRecord, args) == 40, "argument list pointer at offset 40");

namespace {

// Callers pass one format, wide or narrow, and null for the other; args stays theirs to end after
// the return.
void Emit(DWORD level, const wchar_t* source, int line, const wchar_t* function,
          const wchar_t* formatW, const char* formatA, va_list* args) {
    LogExHolder* holder = GetLogHolder();
    if (!holder->IsLevelEnabled(level)) return;
    LogExRecord record = {sizeof(LogExRecord), 0, level, 0, holder->m_szModule, source,
                          static_cast<DWORD>(line), function, formatW, formatA, args};
    // The record lives on this stack and points at the caller's arguments, so it holds good only
    // until Write returns.
    holder->Write(&record);
}

}  // namespace

void LogTrace(const wchar_t* source, int line, const wchar_t* function, const wchar_t* format,
              ...) {
    va_list args;
    va_start(args, format);
    Emit(WYLOG_TRACE, source, line, function, format, nullptr, &args);
    va_end(args);
}

void LogTraceA(const wchar_t* source, int line, const wchar_t* function, const char* format,
               ...) {
    va_list args;
    va_start(args, format);
    Emit(WYLOG_TRACE, source, line, function, nullptr, format, &args);
    va_end(args);
}

void LogWithLevel(int level, const wchar_t* source, int line, const wchar_t* function,
                  const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(static_cast<DWORD>(level), source, line, function, format, nullptr, &args);
    va_end(args);
}
