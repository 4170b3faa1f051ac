// WyRegistryHandle.h: IWyRegistryHandle and its one implementation CWyRegistryHandle, an owning
// wrapper of one open registry key for short reads and writes.
//
// Contract: every operation returns the Win32 registry code (0 on success), 13 where a typed
// query finds another type, 87 for a refused argument. A failed Open or Create leaves the held
// key open and held. Nothing throws or logs.
#pragma once

#include <windows.h>

namespace WyRegisterUtils {

class IWyRegistryHandle {
public:
    virtual LONG SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) = 0;
    virtual LONG SetValue(const wchar_t* text, const wchar_t* name, bool multi,
                          int chars = -1) = 0;
    virtual LONG SetValue(DWORD value, const wchar_t* name) = 0;
    virtual LONG SetBinaryValue(const wchar_t* name, const void* data, DWORD bytes) = 0;
    virtual LONG SetDWORDValue(const wchar_t* name, DWORD value) = 0;
    virtual LONG SetQWORDValue(const wchar_t* name, ULONGLONG value) = 0;
    virtual LONG SetStringValue(const wchar_t* name, const wchar_t* text, DWORD type = REG_SZ) = 0;
    virtual LONG SetMultiStringValue(const wchar_t* name, const wchar_t* list) = 0;
    virtual LONG QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes) = 0;
    virtual LONG QueryValue(wchar_t* data, const wchar_t* name, DWORD* bytes) = 0;
    virtual LONG QueryValue(DWORD& value, const wchar_t* name) = 0;
    virtual LONG QueryBinaryValue(const wchar_t* name, void* data, DWORD* bytes) = 0;
    virtual LONG QueryDWORDValue(const wchar_t* name, DWORD& value) = 0;
    virtual LONG QueryQWORDValue(const wchar_t* name, ULONGLONG& value) = 0;
    // *chars in: the buffer's size in characters; out: the characters read, terminator included.
    virtual LONG QueryStringValue(const wchar_t* name, wchar_t* text, ULONG* chars) = 0;
    virtual LONG QueryMultiStringValue(const wchar_t* name, wchar_t* list, ULONG* chars) = 0;
    virtual LONG GetKeySecurity(SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd,
                                DWORD* bytes) = 0;
    virtual LONG SetKeySecurity(SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) = 0;
    virtual LONG SetKeyValue(const wchar_t* subKey, const wchar_t* text,
                             const wchar_t* name = nullptr) = 0;
    virtual LONG Create(HKEY parent, const wchar_t* subKey, wchar_t* className = nullptr,
                        DWORD options = REG_OPTION_NON_VOLATILE,
                        REGSAM access = KEY_READ | KEY_WRITE, LPSECURITY_ATTRIBUTES sa = nullptr,
                        DWORD* disposition = nullptr) = 0;
    virtual LONG Open(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ | KEY_WRITE) = 0;
    virtual LONG Close() = 0;
    virtual LONG Flush() = 0;
    virtual HKEY Detach() = 0;
    virtual void Attach(HKEY key) = 0;
    virtual LONG EnumKey(DWORD index, wchar_t* name, DWORD* chars, FILETIME* lastWrite = nullptr) = 0;
    virtual LONG NotifyChangeKeyValue(BOOL watchSubtree, DWORD filter, HANDLE event,
                                      BOOL async = TRUE) = 0;
    virtual LONG EnumValue(DWORD index, wchar_t* name, DWORD* chars, DWORD* type, BYTE* data,
                           DWORD* bytes) = 0;
    // An empty or null name is refused: it would name the held key itself.
    virtual LONG DeleteSubKey(const wchar_t* subKey) = 0;
    // Deletes subKey and its tree, deepest first. A link key is deleted itself, never followed.
    virtual LONG RecurseDeleteKey(const wchar_t* subKey) = 0;
    virtual LONG DeleteValue(const wchar_t* name) = 0;
    virtual LONG QueryInfoKey(wchar_t* className, DWORD* classChars, DWORD* subKeys,
                              DWORD* maxSubKeyChars, DWORD* maxClassChars, DWORD* values,
                              DWORD* maxValueNameChars, DWORD* maxValueBytes,
                              DWORD* securityBytes, FILETIME* lastWrite) = 0;
    virtual HKEY GetHandle() = 0;
    virtual ~IWyRegistryHandle() {}
    // Deletes the value whose name has exactly chars characters, a NUL among them too, as
    // EnumValue gives a name and its length (the other forms end a name at its first NUL).
    virtual LONG DeleteValue(const wchar_t* name, DWORD chars) = 0;
};

class CWyRegistryHandle : public IWyRegistryHandle {
public:
    CWyRegistryHandle() : m_hKey(nullptr) {}
    ~CWyRegistryHandle() override;
    CWyRegistryHandle(const CWyRegistryHandle&) = delete;
    CWyRegistryHandle& operator=(const CWyRegistryHandle&) = delete;

    using IWyRegistryHandle::SetValue;
    using IWyRegistryHandle::QueryValue;

    LONG SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) override;
    LONG SetValue(const wchar_t* text, const wchar_t* name, bool multi, int chars = -1) override;
    LONG SetValue(DWORD value, const wchar_t* name) override;
    LONG SetBinaryValue(const wchar_t* name, const void* data, DWORD bytes) override;
    LONG SetDWORDValue(const wchar_t* name, DWORD value) override;
    LONG SetQWORDValue(const wchar_t* name, ULONGLONG value) override;
    LONG SetStringValue(const wchar_t* name, const wchar_t* text, DWORD type = REG_SZ) override;
    LONG SetMultiStringValue(const wchar_t* name, const wchar_t* list) override;
    LONG QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes) override;
    LONG QueryValue(wchar_t* data, const wchar_t* name, DWORD* bytes) override;
    LONG QueryValue(DWORD& value, const wchar_t* name) override;
    LONG QueryBinaryValue(const wchar_t* name, void* data, DWORD* bytes) override;
    LONG QueryDWORDValue(const wchar_t* name, DWORD& value) override;
    LONG QueryQWORDValue(const wchar_t* name, ULONGLONG& value) override;
    LONG QueryStringValue(const wchar_t* name, wchar_t* text, ULONG* chars) override;
    LONG QueryMultiStringValue(const wchar_t* name, wchar_t* list, ULONG* chars) override;
    LONG GetKeySecurity(SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd,
                        DWORD* bytes) override;
    LONG SetKeySecurity(SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) override;
    LONG SetKeyValue(const wchar_t* subKey, const wchar_t* text,
                     const wchar_t* name = nullptr) override;
    LONG Create(HKEY parent, const wchar_t* subKey, wchar_t* className = nullptr,
                DWORD options = REG_OPTION_NON_VOLATILE, REGSAM access = KEY_READ | KEY_WRITE,
                LPSECURITY_ATTRIBUTES sa = nullptr, DWORD* disposition = nullptr) override;
    LONG Open(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ | KEY_WRITE) override;
    LONG Close() override;
    LONG Flush() override;
    HKEY Detach() override;
    void Attach(HKEY key) override;
    LONG EnumKey(DWORD index, wchar_t* name, DWORD* chars, FILETIME* lastWrite = nullptr) override;
    LONG NotifyChangeKeyValue(BOOL watchSubtree, DWORD filter, HANDLE event,
                              BOOL async = TRUE) override;
    LONG EnumValue(DWORD index, wchar_t* name, DWORD* chars, DWORD* type, BYTE* data,
                   DWORD* bytes) override;
    LONG DeleteSubKey(const wchar_t* subKey) override;
    LONG RecurseDeleteKey(const wchar_t* subKey) override;
    LONG DeleteValue(const wchar_t* name) override;
    LONG QueryInfoKey(wchar_t* className, DWORD* classChars, DWORD* subKeys,
                      DWORD* maxSubKeyChars, DWORD* maxClassChars, DWORD* values,
                      DWORD* maxValueNameChars, DWORD* maxValueBytes, DWORD* securityBytes,
                      FILETIME* lastWrite) override;
    HKEY GetHandle() override;
    LONG DeleteValue(const wchar_t* name, DWORD chars) override;

private:
    // What a text query accepts and how its text must end.
    struct TextKind {
        DWORD type, alsoType;  // accepted value types
        ULONG terminators;     // nulls that end it: 1 for a string, 2 for a list
        bool lengthOnFailure;  // a failed read still reports its length
    };
    LONG QueryText(const wchar_t* name, wchar_t* text, ULONG* chars, const TextKind& kind);
    LONG HoldNew(LONG rc, HKEY key);

    HKEY m_hKey;  // owned; null when no key is open
};

}  // namespace WyRegisterUtils
