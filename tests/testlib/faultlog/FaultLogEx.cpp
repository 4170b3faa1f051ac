// FaultLogEx.cpp: a log library for tests. Every call to its log object appends one line to
// calls.txt in the library's folder (so a test can count calls even of a process that died);
// Write formats the line as the suite's library would (the C run-time's own printf rules) and,
// when a file fault.on lies beside the library, then writes through a null pointer.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "IWyLogEx.h"

namespace {

HMODULE g_self = nullptr;
int* volatile g_null = nullptr;  // a null the compiler cannot see through

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_self, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void Record(const std::wstring& line) {
    std::wstring text = line + L"\n";
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
    HANDLE file = CreateFileW((OwnFolder() + L"calls.txt").c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size() - 1), &written, nullptr);
    CloseHandle(file);
}

// The record's text, formatted by msvcrt's printf family as the real library does.
std::wstring Format(const LogExRecord* record) {
    typedef int(__cdecl * WideFormat)(wchar_t*, size_t, const wchar_t*, va_list);
    typedef int(__cdecl * NarrowFormat)(char*, size_t, const char*, va_list);
    HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    if (!crt || !record->args) return L"?";
    if (record->formatW) {
        auto format = reinterpret_cast<WideFormat>(
            reinterpret_cast<void*>(GetProcAddress(crt, "_vsnwprintf")));
        wchar_t text[1024] = {};
        format(text, 1023, record->formatW, *record->args);
        return text;
    }
    auto format = reinterpret_cast<NarrowFormat>(
        reinterpret_cast<void*>(GetProcAddress(crt, "_vsnprintf")));
    char text[1024] = {};
    format(text, 1023, record->formatA, *record->args);
    wchar_t wide[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1024);
    return wide;
}

class FaultLog : public IWyLogEx {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    BOOL STDMETHODCALLTYPE Init(const wchar_t* name, const wchar_t* dir) override {
        Record(std::wstring(L"Init ") + name + L" | " + dir);
        return TRUE;
    }
    void STDMETHODCALLTYPE UnInit() override {}
    void STDMETHODCALLTYPE SetLevel(DWORD) override {}
    DWORD STDMETHODCALLTYPE GetLevel() override { return WYLOG_DEBUG; }
    BOOL STDMETHODCALLTYPE IsLevelEnabled(DWORD level) override {
        Record(L"IsLevelEnabled " + std::to_wstring(level));
        return TRUE;
    }
    void STDMETHODCALLTYPE Write(const LogExRecord* record) override {
        bool oneFormat = (record->formatW != nullptr) != (record->formatA != nullptr);
        Record(L"Write size=" + std::to_wstring(record->cbSize) + L" level=" +
               std::to_wstring(record->level) + L" formats=" + (oneFormat ? L"one" : L"bad") +
               L" module=" + record->module + L" function=" + record->function + L" | " +
               Format(record));
        if (GetFileAttributesW((OwnFolder() + L"fault.on").c_str()) != INVALID_FILE_ATTRIBUTES)
            *g_null = 1;
    }
};

FaultLog g_log;

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

extern "C" IWyLogEx* __stdcall GetWyLogEx() { return &g_log; }
