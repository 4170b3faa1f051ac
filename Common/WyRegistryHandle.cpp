// WyRegistryHandle.cpp: CWyRegistryHandle (see WyRegistryHandle.h).
#include "Common/WyRegistryHandle.h"

#include <cwchar>

#include "RegistryLink.h"
#include "RegistryValue.h"

namespace WyRegisterUtils {

namespace {

const REGSAM kTreeAccess = KEY_READ | KEY_WRITE;  // 0x2001F

// Size in bytes with the terminator counted, as the registry wants it for strings: L"ab" gives 6.
// text must not be null.
DWORD StringBytes(const wchar_t* text) {
    return static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
}

// How many nulls must follow read characters so that they end as a string (1) or a string
// list (2) does.
ULONG MissingTerminators(const wchar_t* text, ULONG read, ULONG wanted) {
    // Counts the nulls already at the end, at most wanted and never past the start of the text. A
    // list read as a, null, b, null has one of its two, so the result is 1; with nothing read the
    // result is wanted.
    ULONG trailing = 0;
    while (trailing < wanted && trailing < read && text[read - 1 - trailing] == L'\0') ++trailing;
    return wanted - trailing;
}

// Ends what the system wrote into the caller's buffer with its terminators, which the system
// leaves out when the value was stored without them.
LONG Terminate(wchar_t* text, ULONG capacity, ULONG* chars, ULONG wanted) {
    const ULONG missing = MissingTerminators(text, *chars, wanted);
    // Room for every missing null is needed before any is written: three characters without a null
    // in a buffer of three give ERROR_MORE_DATA and leave text and *chars as they were.
    if (*chars + missing > capacity) return ERROR_MORE_DATA;
    for (ULONG i = 0; i < missing; ++i) text[(*chars)++] = L'\0';
    return ERROR_SUCCESS;
}

}  // namespace

CWyRegistryHandle::~CWyRegistryHandle() { Close(); }

LONG CWyRegistryHandle::SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    return RegSetValueExW(m_hKey, name, 0, type, static_cast<const BYTE*>(data), bytes);
}

LONG CWyRegistryHandle::SetValue(const wchar_t* text, const wchar_t* name, bool multi,
                                 int chars) {
    // chars counts characters, terminator included, and an explicit count is written as given; -1
    // measures the string up to its first null.
    if (chars == -1) {
        if (multi) return ERROR_INVALID_PARAMETER;  // a list's length cannot be guessed
        chars = static_cast<int>(wcslen(text) + 1);
    }
    return SetValue(name, multi ? REG_MULTI_SZ : REG_SZ, text,
                    static_cast<DWORD>(chars) * sizeof(wchar_t));
}

LONG CWyRegistryHandle::SetValue(DWORD value, const wchar_t* name) {
    return SetDWORDValue(name, value);
}

LONG CWyRegistryHandle::SetBinaryValue(const wchar_t* name, const void* data, DWORD bytes) {
    return SetValue(name, REG_BINARY, data, bytes);
}

LONG CWyRegistryHandle::SetDWORDValue(const wchar_t* name, DWORD value) {
    return SetValue(name, REG_DWORD, &value, sizeof(value));
}

LONG CWyRegistryHandle::SetQWORDValue(const wchar_t* name, ULONGLONG value) {
    return SetValue(name, REG_QWORD, &value, sizeof(value));
}

LONG CWyRegistryHandle::SetStringValue(const wchar_t* name, const wchar_t* text, DWORD type) {
    return SetValue(name, type, text, StringBytes(text));
}

LONG CWyRegistryHandle::SetMultiStringValue(const wchar_t* name, const wchar_t* list) {
    DWORD bytes = 0;
    const wchar_t* item = list;
    // Walks item by item until the empty string that closes the list. For a, null, b, null, null
    // the steps add 4, 4 and 2 bytes, 10 in all; an empty list is 2 bytes. The list must carry
    // that closing null, or the walk runs past its end.
    for (;;) {
        const DWORD itemBytes = StringBytes(item);
        bytes += itemBytes;
        if (!*item) break;  // the closing empty string
        item += itemBytes / sizeof(wchar_t);
    }
    return SetValue(name, REG_MULTI_SZ, list, bytes);
}

LONG CWyRegistryHandle::QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes) {
    return RegQueryValueExW(m_hKey, name, nullptr, type, static_cast<BYTE*>(data), bytes);
}

LONG CWyRegistryHandle::QueryValue(wchar_t* data, const wchar_t* name, DWORD* bytes) {
    DWORD type = REG_NONE;
    return QueryValue(name, &type, data, bytes);
}

LONG CWyRegistryHandle::QueryValue(DWORD& value, const wchar_t* name) {
    // The 4-byte limit makes a longer value fail with ERROR_MORE_DATA instead of overrunning
    // value. The type found is not checked, unlike in QueryDWORDValue.
    DWORD type = REG_NONE, bytes = sizeof(DWORD);
    return QueryValue(name, &type, &value, &bytes);
}

LONG CWyRegistryHandle::QueryBinaryValue(const wchar_t* name, void* data, DWORD* bytes) {
    DWORD type = REG_NONE;
    const LONG rc = QueryValue(name, &type, data, bytes);
    if (rc != ERROR_SUCCESS) return rc;
    // The type is known only after the read, so on ERROR_INVALID_DATA the buffer already holds the
    // foreign data.
    return type == REG_BINARY ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LONG CWyRegistryHandle::QueryDWORDValue(const wchar_t* name, DWORD& value) {
    DWORD type = REG_NONE, bytes = sizeof(DWORD);
    const LONG rc = QueryValue(name, &type, &value, &bytes);
    if (rc != ERROR_SUCCESS) return rc;
    return type == REG_DWORD ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LONG CWyRegistryHandle::QueryQWORDValue(const wchar_t* name, ULONGLONG& value) {
    DWORD type = REG_NONE, bytes = sizeof(ULONGLONG);
    const LONG rc = QueryValue(name, &type, &value, &bytes);
    if (rc != ERROR_SUCCESS) return rc;
    return type == REG_QWORD ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LONG CWyRegistryHandle::QueryText(const wchar_t* name, wchar_t* text, ULONG* chars,
                                  const TextKind& kind) {
    const ULONG capacity = *chars;
    DWORD bytes = capacity * sizeof(wchar_t);
    DWORD type = REG_NONE;
    *chars = 0;
    const LONG rc = QueryValue(name, &type, text, &bytes);
    // When the buffer is too small the system reports the size needed, and a string query passes
    // it on: 10 stored characters against room for 4 return ERROR_MORE_DATA with *chars at 10. For
    // a list *chars stays 0.
    if (rc == ERROR_SUCCESS || kind.lengthOnFailure) *chars = bytes / sizeof(wchar_t);
    if (rc != ERROR_SUCCESS) return rc;
    if (type != kind.type && type != kind.alsoType) return ERROR_INVALID_DATA;
    // With a null text this is a size query: there is nothing to terminate, and *chars is the
    // stored length, without the nulls that a real read might add.
    return text ? Terminate(text, capacity, chars, kind.terminators) : ERROR_SUCCESS;
}

LONG CWyRegistryHandle::QueryStringValue(const wchar_t* name, wchar_t* text, ULONG* chars) {
    // REG_EXPAND_SZ text is accepted too, but its variables are returned unexpanded.
    static const TextKind kString = {REG_SZ, REG_EXPAND_SZ, 1, true};
    return QueryText(name, text, chars, kString);
}

LONG CWyRegistryHandle::QueryMultiStringValue(const wchar_t* name, wchar_t* list, ULONG* chars) {
    static const TextKind kList = {REG_MULTI_SZ, REG_MULTI_SZ, 2, false};
    return QueryText(name, list, chars, kList);
}

LONG CWyRegistryHandle::GetKeySecurity(SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd,
                                       DWORD* bytes) {
    return RegGetKeySecurity(m_hKey, info, sd, bytes);
}

LONG CWyRegistryHandle::SetKeySecurity(SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) {
    return RegSetKeySecurity(m_hKey, info, sd);
}

LONG CWyRegistryHandle::SetKeyValue(const wchar_t* subKey, const wchar_t* text,
                                    const wchar_t* name) {
    // A handle of its own, so the held key stays as it is; its destructor closes the subkey on
    // each return. The subkey is created when absent, and a null name writes its default value.
    CWyRegistryHandle sub;
    const LONG rc = sub.Create(m_hKey, subKey, nullptr, REG_OPTION_NON_VOLATILE, kTreeAccess);
    if (rc != ERROR_SUCCESS) return rc;
    return sub.SetStringValue(name, text, REG_SZ);
}

LONG CWyRegistryHandle::HoldNew(LONG rc, HKEY key) {
    if (rc != ERROR_SUCCESS) return rc;
    // The old key is closed only once the new one is open, so a failed call loses nothing and
    // parent may be the held key itself. If closing fails, that code is returned although the new
    // key is held.
    const LONG closed = Close();
    m_hKey = key;
    return closed;
}

LONG CWyRegistryHandle::Create(HKEY parent, const wchar_t* subKey, wchar_t* className,
                               DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES sa,
                               DWORD* disposition) {
    HKEY key = nullptr;
    // Starts at 0 so that a failed call does not hand out an uninitialised disposition.
    DWORD created = 0;
    const LONG rc = RegCreateKeyExW(parent, subKey, 0, className, options, access, sa, &key,
                                    &created);
    if (disposition) *disposition = created;
    return HoldNew(rc, key);
}

LONG CWyRegistryHandle::Open(HKEY parent, const wchar_t* subKey, REGSAM access) {
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExW(parent, subKey, 0, access, &key);
    return HoldNew(rc, key);
}

LONG CWyRegistryHandle::Close() {
    if (!m_hKey) return ERROR_SUCCESS;
    const LONG rc = RegCloseKey(m_hKey);
    // Cleared even when RegCloseKey fails, so the handle is not closed twice and a second Close
    // returns success.
    m_hKey = nullptr;
    return rc;
}

LONG CWyRegistryHandle::Flush() { return RegFlushKey(m_hKey); }

// Ownership passes to the caller, who must close the key; the destructor then finds nothing to
// close.
HKEY CWyRegistryHandle::Detach() {
    HKEY key = m_hKey;
    m_hKey = nullptr;
    return key;
}

// Takes ownership: Close or the destructor will close key. Expects that no key is held at the
// call.
void CWyRegistryHandle::Attach(HKEY key) { m_hKey = key; }

LONG CWyRegistryHandle::EnumKey(DWORD index, wchar_t* name, DWORD* chars, FILETIME* lastWrite) {
    FILETIME unused;
    return RegEnumKeyExW(m_hKey, index, name, chars, nullptr, nullptr, nullptr,
                         lastWrite ? lastWrite : &unused);
}

LONG CWyRegistryHandle::NotifyChangeKeyValue(BOOL watchSubtree, DWORD filter, HANDLE event,
                                             BOOL async) {
    return RegNotifyChangeKeyValue(m_hKey, watchSubtree, filter, event, async);
}

LONG CWyRegistryHandle::EnumValue(DWORD index, wchar_t* name, DWORD* chars, DWORD* type,
                                  BYTE* data, DWORD* bytes) {
    return RegEnumValueW(m_hKey, index, name, chars, nullptr, type, data, bytes);
}

LONG CWyRegistryHandle::DeleteSubKey(const wchar_t* subKey) {
    if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
    // Opened as a link where it is one and deleted through that handle: deleting by name
    // would follow a link key to its target and delete that.
    UniqueKey key;
    const LONG rc = WyRegistryLink::OpenAsLink(m_hKey, subKey, DELETE, &key);
    return rc != ERROR_SUCCESS ? rc : WyRegistryLink::DeleteOpenKey(key.get());
}

LONG CWyRegistryHandle::RecurseDeleteKey(const wchar_t* subKey) {
    return WyRegistryLink::DeleteTreeItself(m_hKey, subKey, 0);
}

LONG CWyRegistryHandle::DeleteValue(const wchar_t* name) { return RegDeleteValueW(m_hKey, name); }

LONG CWyRegistryHandle::DeleteValue(const wchar_t* name, DWORD chars) {
    return WyRegistryValue::Delete(m_hKey, name, chars);
}

LONG CWyRegistryHandle::QueryInfoKey(wchar_t* className, DWORD* classChars, DWORD* subKeys,
                                     DWORD* maxSubKeyChars, DWORD* maxClassChars, DWORD* values,
                                     DWORD* maxValueNameChars, DWORD* maxValueBytes,
                                     DWORD* securityBytes, FILETIME* lastWrite) {
    return RegQueryInfoKeyW(m_hKey, className, classChars, nullptr, subKeys, maxSubKeyChars,
                            maxClassChars, values, maxValueNameChars, maxValueBytes,
                            securityBytes, lastWrite);
}

// Lends the handle: ownership stays here, and the value is stale after Close or a successful Open
// or Create.
HKEY CWyRegistryHandle::GetHandle() { return m_hKey; }

}  // namespace WyRegisterUtils
