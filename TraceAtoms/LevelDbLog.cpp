// LevelDbLog.cpp: CLevelDbLog. The formats are LevelDB's own: a log is a run of 32 KiB blocks
// of records (4-byte masked CRC-32C of type and data, 2-byte length, 1-byte type: full, first,
// middle, last), each record a write batch (8-byte sequence, 4-byte count, then per entry a
// tag, a varint length and the key, and for a value its varint length and bytes); the
// MANIFEST, named by CURRENT, is a log of version edits (tagged fields) that give the last
// sequence and the first log to replay.
#include "TraceAtoms/LevelDbLog.h"

#include <algorithm>
#include <new>

#include "FinalPath.h"
#include "TraceAtoms/DocumentFile.h"
#include "TraceAtoms/ReplaceCopy.h"

namespace {

using Result = CLevelDbLog::Result;

const size_t kBlockSize = 32768;
const size_t kHeaderSize = 7;
enum RecordType { kZeroType = 0, kFullType = 1, kFirstType = 2, kMiddleType = 3, kLastType = 4 };
enum EntryTag { kTypeDeletion = 0, kTypeValue = 1 };
// Version edit fields.
enum EditTag {
    kComparator = 1, kLogNumber = 2, kNextFileNumber = 3, kLastSequence = 4,
    kCompactPointer = 5, kDeletedFile = 6, kNewFile = 7, kPrevLogNumber = 9,
};
const unsigned kMaskDelta = 0xa282ead8u;
const DWORD kMostFileBytes = 64u << 20;  // a browser's log or manifest is far smaller

unsigned Crc32c(const unsigned char* data, size_t size) {
    static unsigned table[256];
    static bool made = false;
    if (!made) {
        for (unsigned i = 0; i < 256; ++i) {
            unsigned crc = i;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1)));
            table[i] = crc;
        }
        made = true;
    }
    unsigned crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

unsigned Fixed32(const std::string& bytes, size_t at) {
    unsigned value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void PutFixed(std::string* out, unsigned long long value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutVarint(std::string* out, unsigned long long value) {
    while (value >= 0x80) {
        out->push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out->push_back(static_cast<char>(value));
}

bool GetVarint(const std::string& bytes, size_t* at, unsigned long long* value) {
    *value = 0;
    for (int shift = 0; shift <= 63 && *at < bytes.size(); shift += 7) {
        const unsigned char byte = static_cast<unsigned char>(bytes[(*at)++]);
        *value |= static_cast<unsigned long long>(byte & 0x7F) << shift;
        if (byte < 0x80) return true;
    }
    return false;
}

bool GetSlice(const std::string& bytes, size_t* at, std::string* slice) {
    unsigned long long length = 0;
    if (!GetVarint(bytes, at, &length) || length > bytes.size() - *at) return false;
    if (slice) *slice = bytes.substr(*at, static_cast<size_t>(length));
    *at += static_cast<size_t>(length);
    return true;
}

// The bytes of the valid records, end of the last one: where a log stops being readable.
size_t ValidEnd(const std::string& bytes, std::vector<std::string>* records) {
    size_t end = 0, at = 0;
    std::string pending;
    while (at + kHeaderSize <= bytes.size()) {
        const size_t blockEnd = (at / kBlockSize + 1) * kBlockSize;
        if (blockEnd - at < kHeaderSize) {
            at = blockEnd;  // the writer's padding
            continue;
        }
        const unsigned length = static_cast<unsigned char>(bytes[at + 4]) |
                                static_cast<unsigned char>(bytes[at + 5]) << 8;
        const unsigned char type = static_cast<unsigned char>(bytes[at + 6]);
        if (type == kZeroType && length == 0) {
            at = blockEnd;  // preallocated space: the rest of the block is empty
            continue;
        }
        if (at + kHeaderSize + length > std::min(blockEnd, bytes.size())) break;
        const std::string body = bytes.substr(at + 6, 1 + length);  // the type, then the data
        if (CLevelDbLog::MaskedCrc(body) != Fixed32(bytes, at)) break;
        const std::string data = body.substr(1);
        if (type == kFullType) {
            records->push_back(data);
        } else if (type == kFirstType) {
            pending = data;
        } else if (type == kMiddleType) {
            pending += data;
        } else if (type == kLastType) {
            records->push_back(pending + data);
            pending.clear();
        } else {
            break;
        }
        at += kHeaderSize + length;
        end = at;
    }
    return end;
}

// The number of a file named "<digits><suffix>"; false for any other name.
bool NumberOf(const std::wstring& name, const wchar_t* suffix, unsigned long long* number) {
    const size_t length = wcslen(suffix);
    if (name.size() <= length || name.compare(name.size() - length, length, suffix) != 0) return false;
    *number = 0;
    for (size_t i = 0; i + length < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return false;
        *number = *number * 10 + (name[i] - L'0');
    }
    return true;
}

}  // namespace

unsigned CLevelDbLog::MaskedCrc(const std::string& bytes) {
    const unsigned crc = Crc32c(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return ((crc >> 15) | (crc << 17)) + kMaskDelta;
}

std::vector<std::string> CLevelDbLog::Records(const std::string& bytes) {
    std::vector<std::string> records;
    ValidEnd(bytes, &records);
    return records;
}

std::string CLevelDbLog::AppendBytes(unsigned long long size, const std::string& record) {
    std::string out;
    size_t offset = static_cast<size_t>(size % kBlockSize);
    size_t done = 0;
    bool begin = true;
    do {
        if (kBlockSize - offset < kHeaderSize) {
            out.append(kBlockSize - offset, '\0');
            offset = 0;
        }
        const size_t room = kBlockSize - offset - kHeaderSize;
        const size_t length = std::min(room, record.size() - done);
        const bool end = done + length == record.size();
        const char type = begin && end ? kFullType : begin ? kFirstType : end ? kLastType : kMiddleType;
        const std::string body = std::string(1, type) + record.substr(done, length);
        PutFixed(&out, MaskedCrc(body), 4);
        PutFixed(&out, length, 2);
        out += body;
        offset += kHeaderSize + length;
        done += length;
        begin = false;
    } while (done < record.size());
    return out;
}

Result CLevelDbLog::Open(const std::wstring& folder, const std::wstring& final) {
    m_strFolder = folder;
    m_strFinal = final;
    const std::wstring lock = folder + L"\\LOCK";
    m_lock.reset(WyFinalPath::OpenNoFollow(lock, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
    if (!m_lock) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Result::kMissing;
        return error == ERROR_SHARING_VIOLATION ? Result::kInUse : Result::kFailed;
    }
    if (WyFinalPath::IsLinkOrUnknown(m_lock.get()) ||
        !WyFinalPath::IsSame(WyFinalPath::Of(m_lock.get()), final + L"\\LOCK")) {
        m_lock.reset();
        return Result::kElsewhere;
    }
    // The browser locks the whole file while it has the database open.
    OVERLAPPED whole = {};
    if (!::LockFileEx(m_lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      MAXDWORD, MAXDWORD, &whole)) {
        m_lock.reset();
        return Result::kInUse;
    }
    try {
        if (!ReadManifest() || !ReadLogs()) return Result::kFailed;
    } catch (const std::bad_alloc&) {
        return Result::kFailed;
    }
    return Result::kOk;
}

bool CLevelDbLog::ReadFile(const std::wstring& name, std::string* bytes) const {
    UniqueFile file(WyFinalPath::OpenNoFollow(m_strFolder + L"\\" + name, GENERIC_READ, OPEN_EXISTING));
    LARGE_INTEGER size = {};
    if (!file || WyFinalPath::IsLinkOrUnknown(file.get()) ||
        !WyFinalPath::IsSame(WyFinalPath::Of(file.get()), m_strFinal + L"\\" + name) ||
        !::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMostFileBytes) {
        return false;
    }
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return bytes->empty() || (::ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()),
                                         &read, nullptr) &&
                              read == bytes->size());
}

bool CLevelDbLog::ReadManifest() {
    std::string current;
    if (!ReadFile(L"CURRENT", &current)) return false;
    while (!current.empty() && (current.back() == '\n' || current.back() == '\r')) current.pop_back();
    const std::wstring name(current.begin(), current.end());
    // A manifest of the database's own folder: "MANIFEST-" and its number, nothing else.
    unsigned long long number = 0;
    if (name.compare(0, 9, L"MANIFEST-") != 0 || !NumberOf(name.substr(9) + L".", L".", &number))
        return false;
    std::string manifest;
    if (!ReadFile(name, &manifest)) return false;
    unsigned long long prevLog = 0;
    for (const std::string& edit : Records(manifest)) {
        size_t at = 0;
        while (at < edit.size()) {
            unsigned long long tag = 0, value = 0, level = 0;
            if (!GetVarint(edit, &at, &tag)) return false;
            switch (tag) {
            case kComparator: if (!GetSlice(edit, &at, nullptr)) return false; break;
            case kLogNumber: if (!GetVarint(edit, &at, &m_nLogNumber)) return false; break;
            case kPrevLogNumber: if (!GetVarint(edit, &at, &prevLog)) return false; break;
            case kNextFileNumber: if (!GetVarint(edit, &at, &value)) return false; break;
            case kLastSequence:
                if (!GetVarint(edit, &at, &value)) return false;
                m_nLastSequence = std::max(m_nLastSequence, value);
                break;
            case kCompactPointer:
                if (!GetVarint(edit, &at, &level) || !GetSlice(edit, &at, nullptr)) return false;
                break;
            case kDeletedFile:
                if (!GetVarint(edit, &at, &level) || !GetVarint(edit, &at, &value)) return false;
                break;
            case kNewFile:
                if (!GetVarint(edit, &at, &level) || !GetVarint(edit, &at, &value) ||
                    !GetVarint(edit, &at, &value) || !GetSlice(edit, &at, nullptr) ||
                    !GetSlice(edit, &at, nullptr))
                    return false;
                break;
            default: return false;  // a manifest this reader does not know: leave it
            }
        }
    }
    if (prevLog && prevLog < m_nLogNumber) m_nLogNumber = prevLog;
    return true;
}

bool CLevelDbLog::ReadLogs() {
    std::vector<std::pair<unsigned long long, std::wstring>> logs;
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((m_strFolder + L"\\*.log").c_str(), &data));
    if (find) {
        do {
            unsigned long long number = 0;
            if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                NumberOf(data.cFileName, L".log", &number) && number >= m_nLogNumber)
                logs.emplace_back(number, data.cFileName);
        } while (::FindNextFileW(find.get(), &data));
    }
    if (logs.empty()) return false;  // nowhere to write that the database would replay
    std::sort(logs.begin(), logs.end());
    for (const auto& log : logs) {
        std::string bytes;
        if (!ReadFile(log.second, &bytes)) return false;
        for (const std::string& batch : Records(bytes)) {
            if (batch.size() < 12) continue;
            unsigned long long sequence = 0;
            for (int i = 7; i >= 0; --i) sequence = sequence << 8 | static_cast<unsigned char>(batch[i]);
            const unsigned count = Fixed32(batch, 8);
            if (count) m_nLastSequence = std::max(m_nLastSequence, sequence + count - 1);
            size_t at = 12;
            for (unsigned i = 0; i < count && at < batch.size(); ++i) {
                const unsigned char tag = static_cast<unsigned char>(batch[at++]);
                std::string key;
                if (!GetSlice(batch, &at, &key)) break;
                if (tag == kTypeValue && !GetSlice(batch, &at, nullptr)) break;
                m_mapKeys[key] = tag == kTypeValue;
            }
        }
    }
    for (const auto& log : logs) m_vecLogs.push_back(log.second);
    m_strCurrentLog = logs.back().second;
    return true;
}

std::vector<std::string> CLevelDbLog::LoggedKeys() const {
    std::vector<std::string> keys;
    for (const auto& key : m_mapKeys)
        if (key.second) keys.push_back(key.first);
    return keys;
}

// A batch with every value written for one of the keys turned into a deletion of the key: the
// same entries, counts and sequence numbers, without the values' bytes. *changed tells.
static std::string WithoutValues(const std::string& batch, const std::vector<std::string>& keys,
                          bool* changed) {
    if (batch.size() < 12) return batch;
    const unsigned count = Fixed32(batch, 8);
    std::string out = batch.substr(0, 12);
    size_t at = 12;
    for (unsigned i = 0; i < count; ++i) {
        const size_t start = at;
        if (at >= batch.size()) return batch;
        const unsigned char tag = static_cast<unsigned char>(batch[at++]);
        std::string key;
        if (!GetSlice(batch, &at, &key)) return batch;
        if (tag == kTypeValue && !GetSlice(batch, &at, nullptr)) return batch;
        if (tag == kTypeValue && std::find(keys.begin(), keys.end(), key) != keys.end()) {
            out.push_back(static_cast<char>(kTypeDeletion));
            PutVarint(&out, key.size());
            out += key;
            *changed = true;
        } else {
            out += batch.substr(start, at - start);
        }
    }
    return out + batch.substr(at);
}

Result CLevelDbLog::RewriteLog(const std::wstring& name, const std::vector<std::string>& keys,
                               const std::string& extra) {
    // Read, and put back, through one handle of the log as itself where the scan saw it.
    CDocumentFile log;
    std::string bytes;
    DocumentStamp stamp;
    if (!log.Open(m_strFolder + L"\\" + name) || !log.IsAt(m_strFinal + L"\\" + name) ||
        !log.ReadAll(&bytes, kMostFileBytes) || !log.Stamp(&stamp))
        return Result::kElsewhere;
    bool changed = !extra.empty();
    std::string out;
    for (const std::string& record : Records(bytes))
        out += AppendBytes(out.size(), WithoutValues(record, keys, &changed));
    if (!changed) return Result::kOk;
    if (!extra.empty()) out += AppendBytes(out.size(), extra);
    CReplaceCopy copy(log.FinalPath());
    const BOOL written = copy.Write(out, log);
    log.Close();  // a rename does not replace an open file under Wine
    return written && copy.Commit(stamp) ? Result::kOk : Result::kFailed;
}

Result CLevelDbLog::Delete(const std::vector<std::string>& keys) {
    if (keys.empty()) return Result::kOk;
    if (!m_lock || m_strCurrentLog.empty()) return Result::kFailed;
    try {
        std::string deletions;
        PutFixed(&deletions, m_nLastSequence + 1, 8);
        PutFixed(&deletions, keys.size(), 4);
        for (const std::string& key : keys) {
            deletions.push_back(static_cast<char>(kTypeDeletion));
            PutVarint(&deletions, key.size());
            deletions += key;
        }
        for (const std::wstring& log : m_vecLogs) {
            const Result result = RewriteLog(log, keys, log == m_strCurrentLog ? deletions : std::string());
            if (result != Result::kOk) return result;
        }
        m_nLastSequence += keys.size();
        for (const std::string& key : keys) m_mapKeys[key] = false;
    } catch (const std::bad_alloc&) {
        return Result::kFailed;
    }
    return Result::kOk;
}
