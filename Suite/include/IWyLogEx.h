// IWyLogEx.h: the log object of WyLogEx.dll and the record the engine hands it per line.
// The engine calls slots 3 (Init), 7 (IsLevelEnabled) and 8 (Write).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdarg>

enum WyLogLevel {
    WYLOG_DISABLE = 0,
    WYLOG_FATAL = 1,
    WYLOG_ERROR = 2,
    WYLOG_WARN = 3,
    WYLOG_INFO = 4,
    WYLOG_TRACE = 5,
    WYLOG_DEBUG = 6,
};

// One log line as the engine builds it on its stack: 44 bytes, all fields 32 bits.
struct LogExRecord {
    DWORD cbSize;               // always sizeof(LogExRecord) == 44
    DWORD reserved1;
    DWORD level;
    DWORD reserved2;
    const wchar_t* module;      // file name of the calling module
    const wchar_t* sourceFile;
    DWORD line;
    const wchar_t* function;
    const wchar_t* formatW;     // exactly one of the two formats is set
    const char* formatA;
    va_list* args;              // the caller's variable argument list
};
static_assert(sizeof(LogExRecord) == 44, "LogExRecord is a fixed 44-byte record");

class IWyLogEx : public IUnknown {
public:
    virtual BOOL STDMETHODCALLTYPE Init(const wchar_t* name, const wchar_t* dir) = 0;   // 3
    virtual void STDMETHODCALLTYPE UnInit() = 0;                                          // 4
    virtual void STDMETHODCALLTYPE SetLevel(DWORD level) = 0;                             // 5
    virtual DWORD STDMETHODCALLTYPE GetLevel() = 0;                                       // 6
    virtual BOOL STDMETHODCALLTYPE IsLevelEnabled(DWORD level) = 0;                       // 7
    virtual void STDMETHODCALLTYPE Write(const LogExRecord* record) = 0;                  // 8
};

extern "C" IWyLogEx* __stdcall GetWyLogEx();
