// RegistryValue.h: registry values by their counted names. A value's name may hold any
// character, a NUL too, and up to 16,383 of them; the Win32 value calls end a name at its first
// NUL, so a name with one would name another value. Whoever lists, reads, deletes or writes a
// value by the name a listing gave goes through here, where the native calls take the name with
// its length. Also what tells a key and a value again later: the key's name as the kernel gives
// it, and a value's type with a hash of its data.
//
// Contract: results are Win32 error codes; out-parameters are untouched on failure. The keys
// are opened handles (never a predefined root such as HKEY_CURRENT_USER).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace WyRegistryValue {

const size_t kMaxNameChars = 16383;  // the registry's longest value name

namespace detail {

typedef LONG NtStatus;

struct CountedName {
    USHORT Length, MaximumLength;
    const wchar_t* Buffer;
};

// KEY_VALUE_FULL_INFORMATION and KEY_VALUE_PARTIAL_INFORMATION, KEY_NAME_INFORMATION.
struct FullInfo {
    ULONG TitleIndex, Type, DataOffset, DataLength, NameLength;
    wchar_t Name[1];
};
struct PartialInfo {
    ULONG TitleIndex, Type, DataLength;
    BYTE Data[1];
};
struct KeyNameInfo {
    ULONG NameLength;
    wchar_t Name[1];
};
const ULONG kFullInformation = 1, kPartialInformation = 2, kKeyNameInformation = 3;
const NtStatus kBufferOverflow = static_cast<NtStatus>(0x80000005);
const NtStatus kBufferTooSmall = static_cast<NtStatus>(0xC0000023);

// The native calls, resolved once from ntdll.
struct Native {
    NtStatus(NTAPI* enumerateValue)(HANDLE, ULONG, ULONG, void*, ULONG, ULONG*);
    NtStatus(NTAPI* queryValue)(HANDLE, const CountedName*, ULONG, void*, ULONG, ULONG*);
    NtStatus(NTAPI* deleteValue)(HANDLE, const CountedName*);
    NtStatus(NTAPI* setValue)(HANDLE, const CountedName*, ULONG, ULONG, const void*, ULONG);
    NtStatus(NTAPI* queryKey)(HANDLE, ULONG, void*, ULONG, ULONG*);
    ULONG(NTAPI* toError)(NtStatus);

    static const Native& Get() {
        static const Native native = Resolve();
        return native;
    }

private:
    template <typename Fn>
    static void Find(HMODULE ntdll, const char* name, Fn* fn) {
        *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name)));
    }
    static Native Resolve() {
        Native native = {};
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        if (!ntdll) return native;
        Find(ntdll, "NtEnumerateValueKey", &native.enumerateValue);
        Find(ntdll, "NtQueryValueKey", &native.queryValue);
        Find(ntdll, "NtDeleteValueKey", &native.deleteValue);
        Find(ntdll, "NtSetValueKey", &native.setValue);
        Find(ntdll, "NtQueryKey", &native.queryKey);
        Find(ntdll, "RtlNtStatusToDosError", &native.toError);
        return native;
    }
};

inline LONG ToError(NtStatus status) {
    if (status == 0) return ERROR_SUCCESS;
    if (status == kBufferOverflow || status == kBufferTooSmall) return ERROR_MORE_DATA;
    const Native& native = Native::Get();
    return native.toError ? static_cast<LONG>(native.toError(status)) : ERROR_GEN_FAILURE;
}

// false for a name the registry cannot hold.
inline bool Count(const wchar_t* name, size_t chars, CountedName* counted) {
    if (chars > kMaxNameChars || (chars && !name)) return false;
    counted->Length = counted->MaximumLength = static_cast<USHORT>(chars * sizeof(wchar_t));
    counted->Buffer = chars ? name : L"";
    return true;
}

// A buffer of ULONGs, so that the native records in it are aligned.
inline void* Bytes(std::vector<ULONG>* buffer, ULONG bytes) {
    buffer->resize((bytes + sizeof(ULONG) - 1) / sizeof(ULONG));
    return buffer->data();
}

// Calls read(buffer, its bytes, &needed) until the buffer holds the whole record, growing it
// as the call asks; the call's result as a Win32 error.
template <typename Read>
LONG ReadGrowing(std::vector<ULONG>* buffer, Read read) {
    for (;;) {
        const ULONG bytes = static_cast<ULONG>(buffer->size() * sizeof(ULONG));
        ULONG needed = 0;
        const LONG rc = ToError(read(buffer->data(), bytes, &needed));
        if (rc != ERROR_MORE_DATA || needed <= bytes) return rc;
        Bytes(buffer, needed);
    }
}

}  // namespace detail

// One value read by its counted name at a time, through a buffer kept from read to read; the
// record read stays valid until the next Read.
class CValueReader {
public:
    CValueReader() : m_info(nullptr) { detail::Bytes(&m_buffer, 256); }
    CValueReader(const CValueReader&) = delete;
    CValueReader& operator=(const CValueReader&) = delete;

    LONG Read(HKEY key, const wchar_t* name, size_t chars) {
        const detail::Native& native = detail::Native::Get();
        detail::CountedName counted;
        m_info = nullptr;
        if (!native.queryValue) return ERROR_PROC_NOT_FOUND;
        if (!detail::Count(name, chars, &counted)) return ERROR_INVALID_PARAMETER;
        const LONG rc = detail::ReadGrowing(&m_buffer, [&](void* at, ULONG bytes, ULONG* needed) {
            return native.queryValue(key, &counted, detail::kPartialInformation, at, bytes, needed);
        });
        if (rc == ERROR_SUCCESS)
            m_info = reinterpret_cast<const detail::PartialInfo*>(m_buffer.data());
        return rc;
    }
    LONG Read(HKEY key, const std::wstring& name) { return Read(key, name.data(), name.size()); }

    DWORD Type() const { return m_info->Type; }
    const BYTE* Data() const { return m_info->Data; }
    DWORD DataBytes() const { return m_info->DataLength; }

private:
    std::vector<ULONG> m_buffer;        // grows to the largest value read
    const detail::PartialInfo* m_info;  // the record of the last successful Read
};

// The value's type and bytes into *type and *data.
inline LONG Query(HKEY key, const std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
    CValueReader reader;
    const LONG rc = reader.Read(key, name);
    if (rc != ERROR_SUCCESS) return rc;
    *type = reader.Type();
    data->assign(reader.Data(), reader.Data() + reader.DataBytes());
    return ERROR_SUCCESS;
}

// ERROR_SUCCESS when the value is there; its data is not read.
inline LONG Exists(HKEY key, const std::wstring& name) {
    const detail::Native& native = detail::Native::Get();
    detail::CountedName counted;
    if (!native.queryValue) return ERROR_PROC_NOT_FOUND;
    if (!detail::Count(name.data(), name.size(), &counted)) return ERROR_INVALID_PARAMETER;
    ULONG header[4], needed = 0;  // the partial record without its data
    const LONG rc = detail::ToError(native.queryValue(
        key, &counted, detail::kPartialInformation, header, sizeof(header), &needed));
    return rc == ERROR_MORE_DATA ? ERROR_SUCCESS : rc;
}

// Deletes exactly the named value (key needs KEY_SET_VALUE).
inline LONG Delete(HKEY key, const wchar_t* name, size_t chars) {
    const detail::Native& native = detail::Native::Get();
    detail::CountedName counted;
    if (!native.deleteValue) return ERROR_PROC_NOT_FOUND;
    if (!detail::Count(name, chars, &counted)) return ERROR_INVALID_PARAMETER;
    return detail::ToError(native.deleteValue(key, &counted));
}

inline LONG Delete(HKEY key, const std::wstring& name) {
    return Delete(key, name.data(), name.size());
}

inline LONG Set(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD bytes) {
    const detail::Native& native = detail::Native::Get();
    detail::CountedName counted;
    if (!native.setValue) return ERROR_PROC_NOT_FOUND;
    if (!detail::Count(name.data(), name.size(), &counted)) return ERROR_INVALID_PARAMETER;
    return detail::ToError(native.setValue(key, &counted, 0, type, data, bytes));
}

// The key's name as the kernel gives it ("\REGISTRY\USER\S-1-5-...\Software\..."): what the key
// is, whatever path (or link) led to it, and in which view.
inline LONG KernelName(HKEY key, std::wstring* name) {
    const detail::Native& native = detail::Native::Get();
    if (!native.queryKey) return ERROR_PROC_NOT_FOUND;
    std::vector<ULONG> buffer;
    detail::Bytes(&buffer, 512);
    const LONG rc = detail::ReadGrowing(&buffer, [&](void* at, ULONG bytes, ULONG* needed) {
        return native.queryKey(key, detail::kKeyNameInformation, at, bytes, needed);
    });
    if (rc != ERROR_SUCCESS) return rc;
    const detail::KeyNameInfo* info = reinterpret_cast<const detail::KeyNameInfo*>(buffer.data());
    name->assign(info->Name, info->NameLength / sizeof(wchar_t));
    return ERROR_SUCCESS;
}

// Two kernel names of one key: the registry does not tell names apart by case.
inline bool SameKeyName(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The values of an open key (KEY_QUERY_VALUE) one index at a time, each with its counted
// name, type and data, in one native call a value. The record read stays valid until the next
// Read.
class CValueLister {
public:
    explicit CValueLister(HKEY key) : m_key(key), m_info(nullptr) {
        detail::Bytes(&m_buffer, 4096);
    }
    CValueLister(const CValueLister&) = delete;
    CValueLister& operator=(const CValueLister&) = delete;

    // ERROR_SUCCESS, ERROR_NO_MORE_ITEMS at the end, or the error that ends the listing.
    LONG Read(DWORD index) {
        const detail::Native& native = detail::Native::Get();
        m_info = nullptr;
        if (!native.enumerateValue) return ERROR_PROC_NOT_FOUND;
        const LONG rc = detail::ReadGrowing(&m_buffer, [&](void* at, ULONG bytes, ULONG* needed) {
            return native.enumerateValue(m_key, index, detail::kFullInformation, at, bytes, needed);
        });
        if (rc == ERROR_SUCCESS)
            m_info = reinterpret_cast<const detail::FullInfo*>(m_buffer.data());
        return rc;
    }

    const wchar_t* Name() const { return m_info->Name; }
    size_t NameChars() const { return m_info->NameLength / sizeof(wchar_t); }
    DWORD Type() const { return m_info->Type; }
    const BYTE* Data() const {
        return reinterpret_cast<const BYTE*>(m_info) + m_info->DataOffset;
    }
    DWORD DataBytes() const { return m_info->DataLength; }

private:
    HKEY m_key;                      // not owned
    std::vector<ULONG> m_buffer;     // grows to the largest record read
    const detail::FullInfo* m_info;  // the record of the last successful Read
};

// "type:hash" of a value: its type in decimal, then the 64-bit FNV-1a hash of its bytes in 16
// lowercase hex digits ("1:af63bd4c8601b7df"). Equal texts: the same value as far as a clean
// needs to know.
namespace detail {

const size_t kHashChars = 32;  // room for the longest "type:hash"

// Writes "type:hash" to the end of text and returns where it begins. By hand: it is made for
// every value a scan lists and every value a clean checks.
inline const wchar_t* FormatHash(DWORD type, const BYTE* data, size_t bytes,
                                 wchar_t (&text)[kHashChars]) {
    unsigned long long hash = 14695981039346656037ull;
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    wchar_t* at = text + kHashChars;
    for (int digit = 0; digit < 16; ++digit, hash >>= 4) *--at = L"0123456789abcdef"[hash & 15];
    *--at = L':';
    do {
        *--at = static_cast<wchar_t>(L'0' + type % 10);
        type /= 10;
    } while (type);
    return at;
}

}  // namespace detail

inline std::wstring DataHash(DWORD type, const BYTE* data, size_t bytes) {
    wchar_t text[detail::kHashChars];
    const wchar_t* at = detail::FormatHash(type, data, bytes, text);
    return std::wstring(at, static_cast<size_t>(text + detail::kHashChars - at));
}

// Whether hash is the "type:hash" of the value.
inline bool HasDataHash(const std::wstring& hash, DWORD type, const BYTE* data, size_t bytes) {
    wchar_t text[detail::kHashChars];
    const wchar_t* at = detail::FormatHash(type, data, bytes, text);
    const size_t chars = static_cast<size_t>(text + detail::kHashChars - at);
    return hash.size() == chars && hash.compare(0, chars, at, chars) == 0;
}

inline std::wstring DataHash(DWORD type, const std::vector<BYTE>& data) {
    return DataHash(type, data.data(), data.size());
}

// A value name as text a person can read: each control character (a NUL, a line break, ...)
// as \xHH, so that "Plain\0Hidden" shows as "Plain\x00Hidden" and never as "Plain".
inline std::wstring VisibleName(const std::wstring& name) {
    std::wstring text;
    text.reserve(name.size());
    for (wchar_t c : name) {
        if (c >= 0x20 && c != 0x7F) {
            text += c;
            continue;
        }
        wchar_t escape[8];
        swprintf(escape, 8, L"\\x%02x", static_cast<unsigned>(c));
        text += escape;
    }
    return text;
}

}  // namespace WyRegistryValue
