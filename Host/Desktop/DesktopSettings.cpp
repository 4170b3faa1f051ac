// DesktopSettings.cpp: CDesktopSettings.
#include "DesktopSettings.h"

#include "ProductRegistry.h"
#include "UniqueHandle.h"

namespace {

UniqueKey OpenKey(bool write) {
    UniqueKey key;
    const LONG rc = write
                        ? ::RegCreateKeyExW(HKEY_CURRENT_USER, WyRegistry::kDesktopKey, 0, nullptr,
                                            0, KEY_SET_VALUE, nullptr, key.put(), nullptr)
                        : ::RegOpenKeyExW(HKEY_CURRENT_USER, WyRegistry::kDesktopKey, 0,
                                          KEY_QUERY_VALUE, key.put());
    if (rc != ERROR_SUCCESS) key.reset();
    return key;
}

std::set<std::wstring> ReadNames(HKEY key, const wchar_t* value) {
    std::set<std::wstring> names;
    DWORD bytes = 0;
    if (::RegGetValueW(key, nullptr, value, RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
        return names;
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
    bytes = static_cast<DWORD>((buffer.size() - 2) * sizeof(wchar_t));
    if (::RegGetValueW(key, nullptr, value, RRF_RT_REG_MULTI_SZ, nullptr, buffer.data(), &bytes) !=
        ERROR_SUCCESS)
        return names;
    for (const wchar_t* name = buffer.data(); *name; name += wcslen(name) + 1) names.insert(name);
    return names;
}

void WriteNames(HKEY key, const wchar_t* value, const std::vector<std::wstring>& names) {
    std::wstring block;
    for (const std::wstring& name : names)
        if (!name.empty()) block += name + L'\0';
    block += L'\0';
    ::RegSetValueExW(key, value, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(block.data()),
                     static_cast<DWORD>(block.size() * sizeof(wchar_t)));
}

}  // namespace

bool CDesktopSettings::LoadPlacement(WINDOWPLACEMENT* placement) const {
    UniqueKey key = OpenKey(false);
    if (!key) return false;
    WINDOWPLACEMENT stored = {};
    DWORD bytes = sizeof(stored);
    if (::RegGetValueW(key.get(), nullptr, WyRegistry::kWindowPlacement, RRF_RT_REG_BINARY, nullptr,
                       &stored, &bytes) != ERROR_SUCCESS ||
        bytes != sizeof(stored) || stored.length != sizeof(stored))
        return false;
    const RECT& box = stored.rcNormalPosition;
    if (box.right - box.left < 100 || box.bottom - box.top < 100) return false;
    *placement = stored;
    return true;
}

void CDesktopSettings::SavePlacement(const WINDOWPLACEMENT& placement) const {
    UniqueKey key = OpenKey(true);
    if (!key) return;
    ::RegSetValueExW(key.get(), WyRegistry::kWindowPlacement, 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(&placement), sizeof(placement));
}

void CDesktopSettings::LoadTicks(std::set<std::wstring>* ticked,
                                 std::set<std::wstring>* unticked) const {
    UniqueKey key = OpenKey(false);
    if (!key) return;
    *ticked = ReadNames(key.get(), WyRegistry::kTickedItems);
    *unticked = ReadNames(key.get(), WyRegistry::kUntickedItems);
}

void CDesktopSettings::SaveTicks(const std::vector<std::wstring>& ticked,
                                 const std::vector<std::wstring>& unticked) const {
    UniqueKey key = OpenKey(true);
    if (!key) return;
    WriteNames(key.get(), WyRegistry::kTickedItems, ticked);
    WriteNames(key.get(), WyRegistry::kUntickedItems, unticked);
}
