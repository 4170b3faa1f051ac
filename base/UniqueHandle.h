// UniqueHandle.h: move-only owners of Win32 handles, one alias per handle kind.
//
// Contract: an owner closes its handle exactly once (on Close, reset or destruction). Close()
// returns the Win32 error of the close call (0 on success or when nothing was held) and leaves
// the owner empty either way.
#pragma once

#include <windows.h>

#include <utility>

template <typename Traits>
class UniqueAny {
public:
    typedef typename Traits::Type Type;

    UniqueAny() : m_value(Traits::Invalid()) {}
    explicit UniqueAny(Type value) : m_value(value) {}
    ~UniqueAny() { Close(); }
    UniqueAny(UniqueAny&& other) noexcept : m_value(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;

    Type get() const { return m_value; }
    bool valid() const { return m_value != Traits::Invalid(); }
    explicit operator bool() const { return valid(); }

    // For APIs that fill a handle through an out pointer; closes what was held first.
    Type* put() {
        Close();
        return &m_value;
    }
    Type release() {
        Type value = m_value;
        m_value = Traits::Invalid();
        return value;
    }
    void reset(Type value = Traits::Invalid()) {
        Close();
        m_value = value;
    }
    DWORD Close() {
        if (!valid()) return ERROR_SUCCESS;
        DWORD error = Traits::Close(m_value);
        m_value = Traits::Invalid();
        return error;
    }

private:
    Type m_value;
};

namespace WyHandleTraits {

inline DWORD ErrorOf(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

struct Handle {
    typedef HANDLE Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return ErrorOf(::CloseHandle(h)); }
};
struct File {
    typedef HANDLE Type;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static DWORD Close(Type h) { return ErrorOf(::CloseHandle(h)); }
};
struct Find {
    typedef HANDLE Type;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static DWORD Close(Type h) { return ErrorOf(::FindClose(h)); }
};
struct Key {
    typedef HKEY Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return static_cast<DWORD>(::RegCloseKey(h)); }
};
struct Module {
    typedef HMODULE Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return ErrorOf(::FreeLibrary(h)); }
};
struct View {
    typedef void* Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type p) { return ErrorOf(::UnmapViewOfFile(p)); }
};
struct Desktop {
    typedef HDESK Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return ErrorOf(::CloseDesktop(h)); }
};
struct HeapBlock {
    typedef void* Type;
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type p) { return ErrorOf(::HeapFree(::GetProcessHeap(), 0, p)); }
};

}  // namespace WyHandleTraits

typedef UniqueAny<WyHandleTraits::Handle> UniqueHandle;     // events, threads, processes, tokens
typedef UniqueAny<WyHandleTraits::File> UniqueFile;         // CreateFileW results
typedef UniqueAny<WyHandleTraits::Find> UniqueFind;         // FindFirstFileW results
typedef UniqueAny<WyHandleTraits::Key> UniqueKey;           // registry keys
typedef UniqueAny<WyHandleTraits::Module> UniqueModule;     // LoadLibrary results
typedef UniqueAny<WyHandleTraits::View> UniqueView;         // MapViewOfFile results
typedef UniqueAny<WyHandleTraits::Desktop> UniqueDesktop;   // CreateDesktopW results
typedef UniqueAny<WyHandleTraits::HeapBlock> UniqueHeapBlock;  // process-heap blocks
