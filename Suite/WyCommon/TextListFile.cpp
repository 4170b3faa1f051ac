// TextListFile.cpp: the library's UTF-16LE list files (see TextListFile.h).
#include "TextListFile.h"

#include <cstdint>
#include <cwchar>
#include <unordered_set>
#include <vector>

#include "FinalPath.h"
#include "PathUtils.h"
#include "ProductFolders.h"

namespace {

// Appends lines to a list file or reads its text back, under a mutex named after a hash of the
// path. ComposePath builds the path that is then given to the constructor; Append and Read
// canonicalise it and open the file afresh on each call, so no file handle is kept between calls.
// Append asks LeadBytes what must come before the line and hands everything to WriteAll in one
// buffer, while Read skips the mark and copies through ReadAt. Failing to get the lock stops
// Append but not Read.
const DWORD kLockTimeoutMs = 10000;
const char kByteOrderMark[] = "\xFF\xFE";
const char kLineBreak[] = "\r\0\n\0";  // CR LF in UTF-16LE: 4 bytes
const size_t kLineBreakBytes = 4;

// Loops because ReadFile may deliver less than asked. Reaching the end of the file still returns
// true, with *got below bytes, so callers must compare *got themselves.
bool ReadAt(HANDLE file, LONGLONG offset, void* buffer, DWORD bytes, DWORD* got) {
    LARGE_INTEGER position;
    position.QuadPart = offset;
    *got = 0;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
    char* cursor = static_cast<char*>(buffer);
    while (*got < bytes) {
        DWORD chunk = 0;
        if (!ReadFile(file, cursor + *got, bytes - *got, &chunk, nullptr)) return false;
        if (chunk == 0) break;
        *got += chunk;
    }
    return true;
}

// Writes bytes from the file's start (FILE_BEGIN) or its end (FILE_END).
bool WriteAll(HANDLE file, const std::string& bytes, DWORD from = FILE_END) {
    LARGE_INTEGER zero = {};
    if (!SetFilePointerEx(file, zero, nullptr, from)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

// The non-empty lines of a text, split at CR and LF.
std::vector<std::wstring> SplitLines(const wchar_t* text, size_t length) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != L'\r' && text[i] != L'\n') continue;
        if (i > start) lines.emplace_back(text + start, i - start);
        start = i + 1;
    }
    return lines;
}

// Makes bytes the whole file: written from its start, then cut there.
bool Rewrite(HANDLE file, const std::string& bytes) {
    return WriteAll(file, bytes, FILE_BEGIN) && SetEndOfFile(file) != FALSE;
}

// 64-bit FNV-1a over the code units: a short, stable mutex name for a path of any length.
uint64_t HashText(const std::wstring& text) {
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t ch : text) {
        // Mixes in a whole 16-bit unit per step, not single bytes. Processes sharing a file must
        // compute the same hash, or they would lock different mutexes.
        hash ^= static_cast<uint16_t>(ch);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

bool CTextListFile::IsSafeFileName(const wchar_t* fileName) {
    if (!fileName || !*fileName) return false;
    if (wcsstr(fileName, L"..") || wcschr(fileName, L':')) return false;
    // A name of separators alone is refused, as it names no file; separators between other
    // characters pass, so "a\b" is accepted.
    return wcsspn(fileName, L"\\/") < wcslen(fileName);
}

bool CTextListFile::ComposePath(wchar_t* work, DWORD workChars, const wchar_t* fileName,
                                BOOL inCommonDir) {
    if (!work || workChars == 0 || !IsSafeFileName(fileName)) return false;
    std::wstring folder;
    bool known = inCommonDir ? WyProduct::GetTextFileDir(&folder)
                             : WyProduct::GetInstallDir(&folder);
    if (!known) return false;
    std::wstring full = folder;
    if (fileName[0] != L'\\' && fileName[0] != L'/') full += L'\\';
    full += fileName;
    // Tested before work is touched: a path of 20 characters needs workChars of at least 21.
    if (full.size() + 1 > workChars) return false;
    wmemcpy(work, full.c_str(), full.size() + 1);
    return true;
}

CTextListFile::CTextListFile(const std::wstring& path) : m_strPath(path) {
    m_mutex.Open(MutexName());
}

std::wstring CTextListFile::MutexName() const {
    std::wstring key;
    // If the path cannot be canonicalised, its text as given still yields a usable name.
    if (!WyPath::Canonicalize(m_strPath.c_str(), &key)) key = m_strPath;
    // Case-folded like the file system, so two spellings of one file share one mutex.
    std::wstring folded(key.size(), L'\0');
    // An empty key is skipped because LCMapStringEx rejects a zero length. If the mapping fails,
    // the unfolded key is hashed.
    if (!key.empty() &&
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.c_str(),
                      static_cast<int>(key.size()), &folded[0], static_cast<int>(folded.size()),
                      nullptr, nullptr, 0) == static_cast<int>(key.size()))
        key.swap(folded);
    wchar_t name[64];
    // The prefix and 16 hex digits make 40 characters, well within the array. "Global\" shares the
    // mutex across sessions.
    swprintf(name, 64, L"Global\\WyCommonTextFile.%016llx",
             static_cast<unsigned long long>(HashText(key)));
    return name;
}

bool CTextListFile::LeadBytes(HANDLE file, std::string* bytes) const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return false;
    if (size.QuadPart == 0) {
        bytes->assign(kByteOrderMark, 2);
        return true;
    }
    // With 5 bytes stored, the pad makes 6 and completes the torn character; the line break then
    // brings it to 10, so the new text starts on an even offset.
    if (size.QuadPart % 2) {
        bytes->assign(1, '\0');
        bytes->append(kLineBreak, kLineBreakBytes);
        return true;
    }
    if (size.QuadPart <= 2) return true;  // only the mark
    char tail[kLineBreakBytes] = {};
    DWORD got = 0;
    // The size is even and above 2 here, so it is at least 4 and the offset cannot be negative.
    if (!ReadAt(file, size.QuadPart - kLineBreakBytes, tail, kLineBreakBytes, &got)) return false;
    if (got != kLineBreakBytes || memcmp(tail, kLineBreak, kLineBreakBytes) != 0)
        bytes->assign(kLineBreak, kLineBreakBytes);
    return true;
}

bool CTextListFile::Append(const wchar_t* text) {
    if (!text || !*text) return false;
    std::wstring full;
    if (!WyPath::Canonicalize(m_strPath.c_str(), &full)) return false;
    size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos || !WyPath::CreateFolderTree(full.substr(0, slash).c_str()))
        return false;

    // Declared before the file, so the file object is destroyed first and the lock last.
    CNamedMutex::Scoped lock(m_mutex, kLockTimeoutMs);
    if (!lock.owns()) return false;
    const std::wstring working = WyPath::ToLongForm(full);
    // A link: what it leads to takes no line, and no file is made where it points.
    UniqueFile file(WyFinalPath::OpenFileItself(working, GENERIC_READ | GENERIC_WRITE));
    if (!file) return false;
    std::string bytes;
    if (!LeadBytes(file.get(), &bytes)) return false;
    bytes.append(reinterpret_cast<const char*>(text), wcslen(text) * sizeof(wchar_t));
    bytes.append(kLineBreak, kLineBreakBytes);
    return WriteAll(file.get(), bytes);
}

bool CTextListFile::RemoveLines(const wchar_t* text) {
    if (!text) return false;
    const std::vector<std::wstring> listed = SplitLines(text, wcslen(text));
    const std::unordered_set<std::wstring> unwanted(listed.begin(), listed.end());
    if (unwanted.empty()) return true;
    std::wstring full;
    if (!WyPath::Canonicalize(m_strPath.c_str(), &full)) return false;

    CNamedMutex::Scoped lock(m_mutex, kLockTimeoutMs);
    if (!lock.owns()) return false;
    const std::wstring working = WyPath::ToLongForm(full);
    UniqueFile file(WyFinalPath::OpenNoFollow(working, GENERIC_READ | GENERIC_WRITE,
                                              OPEN_EXISTING));
    if (!file) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (!WyFinalPath::FileIsItself(file.get(), working)) return false;  // a link: left alone
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
    std::wstring stored(static_cast<size_t>(size.QuadPart / 2), L'\0');
    DWORD got = 0;
    if (!stored.empty() &&
        (!ReadAt(file.get(), 0, &stored[0], static_cast<DWORD>(stored.size() * 2), &got) ||
         got != stored.size() * 2))
        return false;
    const size_t start = !stored.empty() && stored[0] == 0xFEFF ? 1 : 0;
    std::string bytes(kByteOrderMark, 2);
    bool removed = false;
    for (const std::wstring& line : SplitLines(stored.c_str() + start, stored.size() - start)) {
        if (unwanted.count(line)) {
            removed = true;
            continue;
        }
        bytes.append(reinterpret_cast<const char*>(line.data()), line.size() * sizeof(wchar_t));
        bytes.append(kLineBreak, kLineBreakBytes);
    }
    return !removed || Rewrite(file.get(), bytes);
}

// Returns the full length even when the copy is cut: with 10 characters stored and outChars 5, it
// copies 4 and returns 10.
DWORD CTextListFile::Read(wchar_t* out, DWORD outChars) {
    const bool copy = out && outChars > 0;
    if (copy) out[0] = L'\0';
    std::wstring full;
    if (!WyPath::Canonicalize(m_strPath.c_str(), &full)) return 0;

    // A reader that cannot get the lock still reads: at worst it sees a line being written.
    CNamedMutex::Scoped lock(m_mutex, kLockTimeoutMs);
    UniqueFile file(CreateFileW(WyPath::ToLongForm(full).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) return 0;
    unsigned char mark[2] = {};
    DWORD got = 0;
    if (!ReadAt(file.get(), 0, mark, 2, &got)) return 0;
    const LONGLONG start = (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) ? 2 : 0;
    // The length must fit a DWORD and leave room for the caller's terminator.
    const LONGLONG chars = (size.QuadPart - start) / 2;
    const DWORD length = chars >= MAXDWORD ? MAXDWORD - 1 : static_cast<DWORD>(chars);
    if (!copy) return length;

    const DWORD wanted = length < outChars - 1 ? length : outChars - 1;
    // Byte counts stay below 4 GiB: larger requests are read in pieces.
    DWORD done = 0;
    while (done < wanted) {
        // The cap is in characters; doubled to bytes it is 512 MiB, which fits the DWORD count.
        DWORD piece = wanted - done > 0x10000000 ? 0x10000000 : wanted - done;
        if (!ReadAt(file.get(), start + LONGLONG(done) * 2, out + done, piece * 2, &got)) {
            out[0] = L'\0';
            return 0;
        }
        done += got / 2;
        // A short piece means the file ended earlier than its measured size, so the text stops at
        // what was read.
        if (got < piece * 2) break;
    }
    out[done] = L'\0';
    return length;
}
