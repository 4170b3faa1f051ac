// RegistryTestKit.cpp: scratch keys for the registry tests (see RegistryTestKit.h).
#include "support/RegistryTestKit.h"

#include <vector>

namespace RegTest {

namespace {

typedef LONG(NTAPI* NtQueryKeyFn)(HANDLE, int, PVOID, ULONG, PULONG);
typedef LONG(NTAPI* NtDeleteKeyFn)(HANDLE);

FARPROC Ntdll(const char* name) { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name); }

}  // namespace

ViewScratchKey::ViewScratchKey(const wchar_t* tag, REGSAM view)
    : ViewScratchKey(L"Software\\WyTraceTests\\" + WyTest::UniqueName(tag), view) {}

ViewScratchKey::ViewScratchKey(const ViewScratchKey& other, REGSAM view)
    : ViewScratchKey(other.m_subKey, view) {}

ViewScratchKey::ViewScratchKey(const std::wstring& subKey, REGSAM view)
    : m_subKey(subKey), m_view(view), m_key(nullptr) {
    HKEY stale = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_subKey.c_str(), 0, KEY_ALL_ACCESS | view, &stale) ==
        ERROR_SUCCESS) {
        RegDeleteTreeW(stale, nullptr);
        RegCloseKey(stale);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, m_subKey.c_str(), view, 0);
    }
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view,
                    nullptr, &m_key, nullptr);
}

ViewScratchKey::~ViewScratchKey() {
    if (m_key) {
        RegDeleteTreeW(m_key, nullptr);
        RegCloseKey(m_key);
    }
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, m_subKey.c_str(), m_view, 0);
}

bool CreateKey(HKEY parent, const std::wstring& subKey, REGSAM view) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool SetString(HKEY parent, const std::wstring& subKey, const wchar_t* name,
               const std::wstring& text, REGSAM view) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool ValueExists(HKEY parent, const std::wstring& subKey, const wchar_t* name, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subKey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return false;
    LONG rc = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool KeyExists(HKEY parent, const std::wstring& subKey, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subKey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool CreateLinkKey(HKEY parent, const std::wstring& subKey, const std::wstring& target) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr,
                        REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The link's target is stored without a terminator.
    LONG rc = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                             reinterpret_cast<const BYTE*>(target.c_str()),
                             static_cast<DWORD>(target.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool DeleteLinkKey(HKEY parent, const std::wstring& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subKey.c_str(), REG_OPTION_OPEN_LINK, DELETE | KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return false;
    auto ntDeleteKey = reinterpret_cast<NtDeleteKeyFn>(reinterpret_cast<void*>(Ntdll("NtDeleteKey")));
    LONG status = ntDeleteKey ? ntDeleteKey(key) : -1;
    RegCloseKey(key);
    return status == 0;
}

namespace {

bool SetDacl(HKEY parent, const std::wstring& subKey, PACL dacl) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subKey.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
    LONG rc = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

bool DenyAll(HKEY parent, const std::wstring& subKey) {
    ACL empty;
    InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
    return SetDacl(parent, subKey, &empty);
}

bool AllowAll(HKEY parent, const std::wstring& subKey) {
    return SetDacl(parent, subKey, nullptr);
}

std::wstring KernelPathOfUserKey(const std::wstring& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return L"";
    auto ntQueryKey = reinterpret_cast<NtQueryKeyFn>(reinterpret_cast<void*>(Ntdll("NtQueryKey")));
    std::vector<BYTE> buffer(2048);
    ULONG needed = 0;
    LONG status = ntQueryKey ? ntQueryKey(key, 3, buffer.data(), 2048, &needed) : -1;
    RegCloseKey(key);
    if (status != 0) return L"";
    ULONG bytes = *reinterpret_cast<ULONG*>(buffer.data());
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + 4), bytes / 2);
}

}  // namespace RegTest
