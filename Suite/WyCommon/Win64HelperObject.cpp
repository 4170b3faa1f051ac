// Win64HelperObject.cpp: the library's 64-bit helper object (see Win64HelperObject.h).
#include "Win64HelperObject.h"

#include <cwchar>
#include <string>
#include <vector>

#include "RegistryAccess.h"
#include "RegistryLink.h"
#include "UniqueHandle.h"

namespace {

// Answers how WoW64 redirection affects this process and forwards registry calls with the 64-bit
// view flag added where it is needed. Initialize must come first: it sets m_bWow64, which the
// redirection, folder and registry methods consult, and until then they behave as in a process
// outside WoW64. The Reg64 methods that open, create or delete take their view from
// GetNativeViewFlag. CheckKey ignores that flag and opens both views explicitly, then compares the
// names the kernel gives the two keys.
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, PBOOL);
typedef BOOL(WINAPI* Wow64DisableFn)(PVOID*);
typedef BOOL(WINAPI* Wow64RevertFn)(PVOID);
typedef LONG(NTAPI* NtQueryKeyFn)(HANDLE, int, PVOID, ULONG, PULONG);

const int kKeyNameInformation = 3;

// kernel32 is loaded in every Win32 process, so its handle needs no loading or freeing. The result
// is null when the export is missing, and callers test it before the call.
template <typename Fn>
Fn Kernel32Export(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

// The kernel's full name of an open key ("\REGISTRY\MACHINE\SOFTWARE\WOW6432NODE\..."), which
// tells the two views of a key apart where their paths look alike.
bool KernelKeyName(HKEY key, std::wstring* name) {
    // Looked up once, on the first call, and kept for the life of the module.
    static NtQueryKeyFn ntQueryKey = reinterpret_cast<NtQueryKeyFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    if (!ntQueryKey) return false;
    std::vector<BYTE> buffer(1024);
    ULONG needed = 0;
    LONG status = ntQueryKey(key, kKeyNameInformation, buffer.data(),
                             static_cast<ULONG>(buffer.size()), &needed);
    // A name too long for the first buffer is asked for once more at the reported size; any other
    // failure falls through to the status test below.
    if (status != 0 && needed > buffer.size()) {
        buffer.resize(needed);
        status = ntQueryKey(key, kKeyNameInformation, buffer.data(),
                            static_cast<ULONG>(buffer.size()), &needed);
    }
    if (status != 0) return false;
    // KEY_NAME_INFORMATION: a byte count, then the name without a terminator.
    ULONG bytes = 0;
    memcpy(&bytes, buffer.data(), sizeof(bytes));
    // Keeps the copy inside the buffer: with 1024 bytes, the name may take at most 1020 after the
    // count.
    if (bytes > buffer.size() - sizeof(ULONG)) return false;
    name->assign(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)),
                 bytes / sizeof(wchar_t));
    return true;
}

// The first count segments of a "a\b\c" path.
std::wstring Prefix(const std::vector<std::wstring>& segments, size_t count) {
    // A count of 0 gives an empty path, which opens the root itself.
    std::wstring path;
    for (size_t i = 0; i < count; ++i) {
        if (i) path += L'\\';
        path += segments[i];
    }
    return path;
}

// Empty segments are dropped, so "\a\\b\" gives "a" and "b" and stray backslashes do not add
// levels.
std::vector<std::wstring> Segments(const wchar_t* path) {
    std::vector<std::wstring> segments;
    std::wstring current;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p != L'\\') {
            current += *p;
        } else if (!current.empty()) {
            segments.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) segments.push_back(current);
    return segments;
}

// The kernel name of the deepest ancestor of subKey (itself included) that exists in both
// views, one name per view. False when even the root cannot be named.
bool DeepestCommonNames(HKEY root, const wchar_t* subKey, std::wstring* name32,
                        std::wstring* name64) {
    const std::vector<std::wstring> segments = Segments(subKey);
    // The decrement happens in the test, so two segments give the counts 2, 1 and 0, and the loop
    // ends after the root without the unsigned counter being used below zero.
    for (size_t count = segments.size() + 1; count-- > 0;) {
        const std::wstring path = Prefix(segments, count);
        UniqueKey key32, key64;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                          key32.put()) != ERROR_SUCCESS ||
            RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                          key64.put()) != ERROR_SUCCESS)
            continue;
        // The first level open in both views decides. If its name cannot be read, no higher level
        // is tried.
        return KernelKeyName(key32.get(), name32) && KernelKeyName(key64.get(), name64);
    }
    return false;
}

bool IsPrefixOf(const std::wstring& folder, const wchar_t* path) {
    if (folder.empty()) return false;
    const size_t n = folder.size();
    if (_wcsnicmp(folder.c_str(), path, n) != 0) return false;
    // The match must end at a whole path component: "C:\Windows\System32\x" matches
    // "C:\Windows\System32", but "C:\Windows\System32x" does not. The comparison above has already
    // shown that path has n characters, so path[n] can be read.
    return path[n] == L'\0' || path[n] == L'\\';
}

}  // namespace

CWin64HelperObject::CWin64HelperObject() : m_bInitialized(FALSE), m_bWow64(FALSE) {}

BOOL CWin64HelperObject::Initialize() {
    auto isWow64 = Kernel32Export<IsWow64ProcessFn>("IsWow64Process");
    BOOL wow64 = FALSE;
    // Evaluated left to right, so wow64 is read only after the call has filled it. A missing
    // export or a failed call counts as not WoW64.
    m_bWow64 = isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
    m_bInitialized = TRUE;
    return TRUE;
}

BOOL CWin64HelperObject::IsInitialized() { return m_bInitialized; }

BOOL CWin64HelperObject::IsWin64System() {
    // A native 64-bit process is not under WoW64, so the processor test is what recognises an x64
    // system there.
    return m_bWow64 || GetProcessorArchitecture() == PROCESSOR_ARCHITECTURE_AMD64;
}

BOOL CWin64HelperObject::IsWoW64Process() { return m_bWow64; }

BOOL CWin64HelperObject::DisableFsRedirection(PVOID* oldValue) {
    auto disable = Kernel32Export<Wow64DisableFn>("Wow64DisableWow64FsRedirection");
    // The value stored in *oldValue must later go to RevertFsRedirection on the same thread,
    // because redirection is switched per thread.
    return m_bWow64 && disable && oldValue && disable(oldValue);
}

BOOL CWin64HelperObject::RevertFsRedirection(PVOID oldValue) {
    auto revert = Kernel32Export<Wow64RevertFn>("Wow64RevertWow64FsRedirection");
    return m_bWow64 && revert && revert(oldValue);
}

DWORD CWin64HelperObject::GetNativeSystemFolder(wchar_t* buffer, DWORD chars) {
    if (!buffer || chars == 0) return 0;
    // Sysnative reaches the 64-bit System32 from a redirected process.
    const UINT length = GetWindowsDirectoryW(buffer, chars);
    const wchar_t* tail = m_bWow64 ? L"\\Sysnative" : L"\\System32";
    // GetWindowsDirectoryW returns the size it needs when the buffer is too small, so this test
    // catches that case too. "C:\Windows" with either tail needs 21 characters including the
    // terminator.
    if (length == 0 || length + wcslen(tail) + 1 > chars) return 0;
    wcscat(buffer, tail);
    return static_cast<DWORD>(wcslen(buffer));
}

DWORD CWin64HelperObject::GetNativeProgramFilesFolder(wchar_t* buffer, DWORD chars) {
    if (!buffer || chars == 0) return 0;
    // In a 32-bit process ProgramFiles names the x86 folder, while ProgramW6432 names the 64-bit
    // one.
    const wchar_t* name = m_bWow64 ? L"ProgramW6432" : L"ProgramFiles";
    const DWORD length = GetEnvironmentVariableW(name, buffer, chars);
    // A result of chars or more is the size required, not a length, and is turned into 0 like a
    // missing variable.
    return length < chars ? length : 0;
}

// Outside WoW64 no flag is added, and the process keeps its default view.
DWORD CWin64HelperObject::GetNativeViewFlag() { return m_bWow64 ? KEY_WOW64_64KEY : 0; }

BOOL CWin64HelperObject::IsPathRedirected(const wchar_t* path) {
    if (!m_bWow64 || !path) return FALSE;
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    // Compares text only, ignoring case, so the path must be spelt out from the Windows folder
    // with backslashes.
    return IsPrefixOf(std::wstring(windows) + L"\\System32", path);
}

DWORD CWin64HelperObject::GetProcessorArchitecture() {
    SYSTEM_INFO info = {};
    // Under WoW64, GetSystemInfo would report an x86 processor; this call reports the real one.
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture;
}

BOOL CWin64HelperObject::Uninitialize() {
    m_bInitialized = FALSE;
    return TRUE;
}

LONG CWin64HelperObject::Reg64CreateKey(HKEY parent, const wchar_t* subKey, DWORD options,
                                      REGSAM access, LPSECURITY_ATTRIBUTES sa, HKEY* out,
                                      DWORD* disposition) {
    return RegCreateKeyExW(parent, subKey, 0, nullptr, options, access | GetNativeViewFlag(), sa,
                           out, disposition);
}

LONG CWin64HelperObject::Reg64CloseKey(HKEY key) { return ::RegCloseKey(key); }

LONG CWin64HelperObject::Reg64DeleteKey(HKEY parent, const wchar_t* subKey) {
    // An empty name would delete parent itself.
    if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
    // Through the opened key: deleting by name would follow a link key to its target.
    return WyRegistryAccess::DeleteOneKey(parent, subKey, GetNativeViewFlag());
}

LONG CWin64HelperObject::Reg64DeleteValue(HKEY parent, const wchar_t* subKey,
                                        const wchar_t* name) {
    // Name by name, each key as itself: a link key on the way would lead to another value.
    const UniqueKey key = WyRegistryLink::OpenKeyPathItself(parent, subKey ? subKey : L"",
                                                            KEY_SET_VALUE | GetNativeViewFlag());
    // Unlike DeleteValue in RegistryAccess.cpp, a value that is already gone comes back as
    // ERROR_FILE_NOT_FOUND.
    return key ? RegDeleteValueW(key.get(), name) : static_cast<LONG>(::GetLastError());
}

// Opens the key anew for each index. nameChars and bytes are both input and output, so the caller
// must reset them to the buffer sizes before each call.
LONG CWin64HelperObject::Reg64EnumValue(HKEY parent, const wchar_t* subKey, DWORD index,
                                      wchar_t* name, DWORD* nameChars, DWORD* type, BYTE* data,
                                      DWORD* bytes, DWORD* valueCount) {
    UniqueKey key;
    LONG rc = RegOpenKeyExW(parent, subKey ? subKey : L"", 0,
                            KEY_QUERY_VALUE | GetNativeViewFlag(), key.put());
    if (rc != ERROR_SUCCESS) return rc;
    // Filled before the enumeration, so the count is valid even when index is past the last value.
    if (valueCount) {
        rc = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              valueCount, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) return rc;
    }
    return RegEnumValueW(key.get(), index, name, nameChars, nullptr, type, data, bytes);
}

BOOL CWin64HelperObject::Reg64IsKeyExist(HKEY parent, const wchar_t* subKey) {
    UniqueKey key;
    // A key that exists but may not be opened for reading values also gives FALSE.
    return RegOpenKeyExW(parent, subKey ? subKey : L"", 0, KEY_QUERY_VALUE | GetNativeViewFlag(),
                         key.put()) == ERROR_SUCCESS;
}

LONG CWin64HelperObject::Reg64OpenKey(HKEY parent, const wchar_t* subKey, DWORD options,
                                    REGSAM access, HKEY* out) {
    return RegOpenKeyExW(parent, subKey, options, access | GetNativeViewFlag(), out);
}

LONG CWin64HelperObject::Reg64SetString(HKEY key, const wchar_t* name, const wchar_t* text) {
    if (!text) return ERROR_INVALID_PARAMETER;
    // The stored size includes the terminator: "ab" takes 6 bytes and an empty text 2.
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

// FALSE means the two views are known to be different keys; TRUE also covers every case that
// cannot be decided. For HKEY_LOCAL_MACHINE and "SOFTWARE\X", the 32-bit name contains WOW6432Node
// and the 64-bit one does not, so the result is FALSE. If X exists in only one view, SOFTWARE is
// compared instead.
BOOL CWin64HelperObject::CheckKey(HKEY root, const wchar_t* subKey) {
    if (!m_bWow64 || !root || !subKey) return TRUE;
    try {
        std::wstring name32, name64;
        if (!DeepestCommonNames(root, subKey, &name32, &name64)) return TRUE;
        return _wcsicmp(name32.c_str(), name64.c_str()) == 0;
    } catch (...) {
        return TRUE;  // no memory: no second look
    }
}
