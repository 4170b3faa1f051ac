// RegistryBackup.cpp: CRegistryBackup.
#include "RegistryBackup.h"

#include "RegistryValue.h"
#include "RegistryValueLookup.h"
#include "TraceFormat.h"

namespace {

struct TypeName {
    DWORD type;
    const wchar_t* name;
};
const TypeName kTypeNames[] = {
    {REG_NONE, L"REG_NONE"},           {REG_SZ, L"REG_SZ"},
    {REG_EXPAND_SZ, L"REG_EXPAND_SZ"}, {REG_BINARY, L"REG_BINARY"},
    {REG_DWORD, L"REG_DWORD"},         {REG_DWORD_BIG_ENDIAN, L"REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, L"REG_LINK"},           {REG_MULTI_SZ, L"REG_MULTI_SZ"},
    {REG_QWORD, L"REG_QWORD"},
};

}  // namespace

CRegistryBackup::CRegistryBackup()
    : m_list(m_library.Get<decltype(WyRegBackupList)>("WyRegBackupList")),
      m_restore(m_library.Get<decltype(WyRegBackupRestore)>("WyRegBackupRestore")),
      m_where(m_library.Get<decltype(WyRegBackupPath)>("WyRegBackupPath")) {}

bool CRegistryBackup::Path(std::wstring* path) const {
    return m_where && m_where(path);
}

bool CRegistryBackup::List(std::vector<WyRegBackupEntry>* entries) const {
    return m_list && m_list(entries);
}

DWORD CRegistryBackup::Restore(const WyRegBackupEntry& entry, DWORD* error) const {
    *error = 0;
    return m_restore ? m_restore(&entry, error) : kWyRegRestoreFailed;
}

size_t CRegistryBackup::AbsentCount(const std::vector<WyRegBackupEntry>& entries) const {
    // Looked for as the restore writes: by the counted name, never through a link key.
    size_t absent = 0;
    for (const WyRegBackupEntry& entry : entries) {
        if (WyRegistryValueLookup::Look(entry.strPath, entry.strName,
                                        entry.dwView & KEY_WOW64_64KEY) !=
            WyRegistryValueLookup::Found::kThere)
            ++absent;
    }
    return absent;
}

std::wstring CRegistryBackup::TypeText(DWORD type) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type) return entry.name;
    return L"type " + std::to_wstring(type);
}

const wchar_t* CRegistryBackup::ViewText(DWORD view) {
    return (view & KEY_WOW64_64KEY) ? L"64-bit" : L"default";
}

const wchar_t* CRegistryBackup::ResultText(DWORD result) {
    switch (result) {
        case kWyRegRestored: return L"restored";
        case kWyRegPresentNow: return L"left: written again since the clean";
        default: return L"failed";
    }
}

std::wstring CRegistryBackup::NameText(const std::wstring& name) {
    // Control characters escaped: a name holding a NUL is shown whole, never as another's.
    return name.empty() ? L"(default)" : WyRegistryValue::VisibleName(name);
}

std::wstring CRegistryBackup::ValueText(const WyRegBackupEntry& entry) {
    return entry.strPath + L" : " + NameText(entry.strName);
}

std::wstring CRegistryBackup::OutcomeLine(const WyRegBackupEntry& entry, DWORD result,
                                          DWORD error) {
    std::wstring line = L"  " + ValueText(entry) + L": " + ResultText(result);
    if (result == kWyRegRestoreFailed) line += L" (error " + std::to_wstring(error) + L")";
    return line;
}

std::wstring CRegistryBackup::Question(size_t absent, size_t total) {
    std::wstring question = L"Write back the " +
                            WyTraceFormat::Plural(absent, L"registry value", L"registry values") +
                            L" absent now";
    if (absent < total)
        question += L" (" +
                    WyTraceFormat::Plural(total - absent, L"other exists", L"others exist") +
                    L" again and stays as it is)";
    return question + L"?";
}
