// WyCommon.cpp: finds and loads WyCommon.dll once per process and resolves its exports by name.
#include "Common/WyCommonlib/WyCommon.h"

namespace WyCommonLib {

static HMODULE LoadCommon() {
    static HMODULE module =
        LoadLibraryExW(L"WyCommon.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return module;
}

FARPROC GetFunc(const char* name) {
    HMODULE module = LoadCommon();
    return module ? GetProcAddress(module, name) : nullptr;
}

std::wstring GetLoadedPath() {
    HMODULE module = LoadCommon();
    if (!module) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

#define WY_DEFINE_EXPORT(name)                                        \
    Sig_##name name##Fn() {                                           \
        static Sig_##name fn = reinterpret_cast<Sig_##name>(          \
            reinterpret_cast<void*>(GetFunc(#name)));                 \
        return fn;                                                    \
    }
WY_COMMON_EXPORTS(WY_DEFINE_EXPORT)
#undef WY_DEFINE_EXPORT

}  // namespace WyCommonLib
