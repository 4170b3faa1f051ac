// RegBackupFile.cpp: CRegBackupFile (see RegBackupFile.h).
//
// File: the 8 bytes "WYRB" and version 1, then records. A record: its body's byte count, the
// body (view, type, path bytes, name bytes, data bytes, then path, name and data), and an
// FNV-1a checksum of the body.
#include "RegBackupFile.h"

#include <shlobj.h>

#include <cstring>

#include "FinalPath.h"
#include "PathUtils.h"
#include "RegistryLink.h"
#include "RegistryPath.h"
#include "RegistryValue.h"

namespace {

const char kMagic[4] = {'W', 'Y', 'R', 'B'};
const DWORD kVersion = 1;
const DWORD kHeaderBytes = 8;
// Five DWORDs, 20 bytes: the smallest body possible, with empty path, name and data.
const DWORD kFixedBodyBytes = 5 * sizeof(DWORD);
// Upper limit of 16 MB for one body when reading; a larger count is treated as damage and ends the
// reading.
const DWORD kMaxRecordBytes = 16u << 20;

// The multiplication wraps at 32 bits by design. Encode and ReadAll must use the same function, or
// every stored record would be taken for damaged.
DWORD Checksum(const BYTE* data, size_t bytes) {
    DWORD hash = 2166136261u;
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

void PutDword(std::string* out, DWORD value) {
    out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Copies instead of casting the pointer, because data of odd length leaves the following fields
// and records unaligned.
DWORD GetDword(const BYTE* at) {
    DWORD value = 0;
    memcpy(&value, at, sizeof(value));
    return value;
}

// Sizes are in bytes and strings are stored without a terminator. A path of 10 characters, a name
// of 3 and 4 data bytes give a body of 20 + 20 + 6 + 4 = 50 bytes, and a record of 58 with the
// count and checksum around it. Decode depends on this exact field order.
std::string Encode(const WyRegBackupEntry& entry) {
    const DWORD pathBytes = static_cast<DWORD>(entry.strPath.size() * sizeof(wchar_t));
    const DWORD nameBytes = static_cast<DWORD>(entry.strName.size() * sizeof(wchar_t));
    const DWORD dataBytes = static_cast<DWORD>(entry.vecData.size());
    std::string body;
    PutDword(&body, entry.dwView);
    PutDword(&body, entry.dwType);
    PutDword(&body, pathBytes);
    PutDword(&body, nameBytes);
    PutDword(&body, dataBytes);
    body.append(reinterpret_cast<const char*>(entry.strPath.data()), pathBytes);
    body.append(reinterpret_cast<const char*>(entry.strName.data()), nameBytes);
    body.append(reinterpret_cast<const char*>(entry.vecData.data()), dataBytes);
    std::string record;
    PutDword(&record, static_cast<DWORD>(body.size()));
    record += body;
    PutDword(&record, Checksum(reinterpret_cast<const BYTE*>(body.data()), body.size()));
    return record;
}

// One record's body into entry; false when its sizes do not add up.
bool Decode(const BYTE* body, DWORD bytes, WyRegBackupEntry* entry) {
    // Must come first: the size fields read next lie within these 20 bytes.
    if (bytes < kFixedBodyBytes) return false;
    const DWORD pathBytes = GetDword(body + 8), nameBytes = GetDword(body + 12),
                dataBytes = GetDword(body + 16);
    // The sum is taken in 64 bits so that huge sizes cannot wrap round to the right total. Odd
    // path or name sizes are refused because a UTF-16 character takes 2 bytes.
    if (static_cast<ULONGLONG>(kFixedBodyBytes) + pathBytes + nameBytes + dataBytes != bytes ||
        pathBytes % 2 || nameBytes % 2)
        return false;
    const BYTE* at = body + kFixedBodyBytes;
    entry->dwView = GetDword(body);
    entry->dwType = GetDword(body + 4);
    entry->strPath.assign(reinterpret_cast<const wchar_t*>(at), pathBytes / 2);
    at += pathBytes;
    entry->strName.assign(reinterpret_cast<const wchar_t*>(at), nameBytes / 2);
    at += nameBytes;
    entry->vecData.assign(at, at + dataBytes);
    return true;
}

// *missing separates a file that does not exist from one that cannot be read; ReadAll treats the
// first as an empty backup and the second as an error.
bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>* bytes, bool* missing) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    const DWORD error = file ? ERROR_SUCCESS : GetLastError();
    *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    LARGE_INTEGER size;
    // The 256 MB limit also keeps the size within DWORD and size_t for the casts below.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (256 << 20)) return false;
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return bytes->empty() ||
           (ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read,
                     nullptr) && read == bytes->size());
}

}  // namespace

bool CRegBackupFile::GetPath(std::wstring* path) {
    wchar_t folder[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) ||
        !folder[0])
        return false;
    *path = std::wstring(folder) + L"\\Halvorn\\Sweepkit\\LastRegClean.bak";
    return true;
}

bool CRegBackupFile::Start() {
    std::wstring path;
    if (!GetPath(&path)) return false;
    WyPath::CreateFolderTree(path.substr(0, path.rfind(L'\\')).c_str());
    // Opened without emptying it and checked, then emptied through the same handle: a link's
    // target is not the backup to replace. (No delete access: readers share only reading.)
    m_file.reset(WyFinalPath::OpenFileItself(path, GENERIC_WRITE, FILE_SHARE_READ));
    if (!m_file) return false;
    if (!SetEndOfFile(m_file.get())) {  // at the start of the file it was just opened at
        m_file.Close();
        return false;
    }
    std::string header(kMagic, sizeof(kMagic));
    PutDword(&header, kVersion);
    DWORD written = 0;
    if (WriteFile(m_file.get(), header.data(), kHeaderBytes, &written, nullptr) &&
        written == kHeaderBytes) {
        m_dwFlushed = GetTickCount();
        return true;
    }
    m_file.Close();
    return false;
}

bool CRegBackupFile::Append(const WyRegBackupEntry& entry) {
    if (!m_file) return false;
    const std::string record = Encode(entry);
    DWORD written = 0;
    if (!WriteFile(m_file.get(), record.data(), static_cast<DWORD>(record.size()), &written,
                   nullptr) ||
        written != record.size())
        return false;
    // One flush a record would cost more than the removal it backs up.
    if (GetTickCount() - m_dwFlushed < kFlushMs) return true;
    m_dwFlushed = GetTickCount();
    return FlushFileBuffers(m_file.get()) != FALSE;
}

void CRegBackupFile::Finish() {
    if (m_file) FlushFileBuffers(m_file.get());
    m_file.Close();
    m_readKey.Close();
    m_strReadPath.clear();
}

// True means the list can be used, even if it is empty or ends early at a damaged record. False
// means that the file could not be read or that its header is wrong.
bool CRegBackupFile::ReadAll(std::vector<WyRegBackupEntry>* entries) {
    entries->clear();
    std::wstring path;
    std::vector<BYTE> bytes;
    bool missing = false;
    if (!GetPath(&path)) return false;
    // With no file there was no backup yet, which is a success with no entries.
    if (!ReadWholeFile(path, &bytes, &missing)) return missing;
    if (bytes.size() < kHeaderBytes || memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0 ||
        GetDword(bytes.data() + 4) != kVersion)
        return false;
    for (size_t at = kHeaderBytes; at + sizeof(DWORD) <= bytes.size();) {
        const DWORD body = GetDword(bytes.data() + at);
        // The 8 extra bytes are the count and the checksum: a body of 50 at offset 8 needs a file
        // of at least 66 bytes. Testing the limit first keeps this sum from overflowing.
        if (body > kMaxRecordBytes || at + 2 * sizeof(DWORD) + body > bytes.size()) break;
        const BYTE* start = bytes.data() + at + sizeof(DWORD);
        WyRegBackupEntry entry;
        // The checksum is compared before Decode interprets the body. After a bad record the start
        // of the next one cannot be relied on, so reading stops instead of skipping it.
        if (GetDword(start + body) != Checksum(start, body) || !Decode(start, body, &entry))
            break;
        entries->push_back(entry);
        at += 2 * sizeof(DWORD) + body;
    }
    return true;
}

namespace {

// The key of a backed-up value's path, opened (or, with create, created) from its root name by
// name, each key as itself: a link key on the way would lead to another key's values.
UniqueKey OpenValueKey(const std::wstring& path, REGSAM access, bool create) {
    HKEY root = nullptr;
    std::wstring subKey;
    // A bare root is never read or written here: no clean removes a value there.
    if (!WyRegistryPath::Split(path.c_str(), &root, &subKey) || subKey.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return UniqueKey();
    }
    return create ? WyRegistryLink::CreatePathItself(root, subKey, access)
                  : WyRegistryLink::OpenPathItself(root, subKey, access);
}

}  // namespace

bool CRegBackupFile::ReadValue(const std::wstring& path, const std::wstring& name, DWORD view,
                               WyRegBackupEntry* entry) {
    if (!m_readKey || m_strReadPath != path || m_dwReadView != view) {
        m_strReadPath.clear();
        m_readKey = OpenValueKey(path, KEY_QUERY_VALUE | view, false);
        if (!m_readKey) return false;
        m_strReadPath = path;
        m_dwReadView = view;
    }
    DWORD type = REG_NONE;
    if (WyRegistryValue::Query(m_readKey.get(), name, &type, &entry->vecData) != ERROR_SUCCESS)
        return false;
    entry->strPath = path;
    entry->strName = name;
    entry->dwView = view;
    entry->dwType = type;
    return true;
}

DWORD CRegBackupFile::Restore(const WyRegBackupEntry& entry, DWORD* error) {
    const UniqueKey key = OpenValueKey(
        entry.strPath, KEY_QUERY_VALUE | KEY_SET_VALUE | (entry.dwView & KEY_WOW64_64KEY), true);
    DWORD rc = key ? ERROR_SUCCESS : GetLastError();
    if (key) {
        if (WyRegistryValue::Exists(key.get(), entry.strName) == ERROR_SUCCESS)
            return kWyRegPresentNow;
        rc = static_cast<DWORD>(WyRegistryValue::Set(key.get(), entry.strName, entry.dwType,
                                                     entry.vecData.data(),
                                                     static_cast<DWORD>(entry.vecData.size())));
    }
    if (error) *error = rc;
    return rc == ERROR_SUCCESS ? kWyRegRestored : kWyRegRestoreFailed;
}
