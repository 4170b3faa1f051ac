// SuiteLibrary.h: loads one of our run-time DLLs from the test executable's folder, the way the
// engine finds them, and resolves its exports by their plain names.
#pragma once

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace WyTest {

class CSuiteLibrary {
public:
    explicit CSuiteLibrary(const wchar_t* fileName);

    bool loaded() const { return m_module.valid(); }
    const std::wstring& path() const { return m_strPath; }
    FARPROC Proc(const char* name) const;
    // The export as a typed pointer, e.g. Get<decltype(&::WyIsVistaSystem)>("WyIsVistaSystem").
    template <typename Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(Proc(name)));
    }

private:
    std::wstring m_strPath;
    UniqueModule m_module;
};

// A typed export of a loaded library, named once: WY_SUITE_FN(lib, WyIsVistaSystem).
#define WY_SUITE_FN(lib, name) (lib).Get<decltype(&::name)>(#name)

// Method index (counted from 0) of a COM-style object's table, as a caller that knows only the
// positions reaches it. Fn is a __stdcall function taking the object as its first argument.
template <typename Fn>
Fn MethodAt(void* object, int index) {
    return reinterpret_cast<Fn>((*static_cast<void***>(object))[index]);
}

}  // namespace WyTest
