// TraceAotomIEHistoryUrl.cpp: CTraceAotomIEHistoryUrl (see TraceAotomIEHistoryUrl.h).
#include "TraceAtoms/TraceAotomIEHistoryUrl.h"

#include <tinyxml2.h>
#include <wininet.h>

#include <cstring>
#include <list>
#include <new>

#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/EnumRegValueNames.h"
#include "WyTraceVocabulary.h"

namespace {

// Turns the browser's typed addresses and its visited-page cache entries into traces, and removes
// them one by one on request. Scan drops the old traces, reads the registry values, then walks the
// URL cache; both sources end in AddAddressTrace, which stores the address together with the name
// needed to delete it later. CleanTrace tells the two sources apart by which name field a trace
// carries. A scan must come before a clean, because it settles which registry view m_bTypedUrlsX64
// points to.
const char kTypeName[] = "iehistoryurl";
const wchar_t kTypedUrlsKey[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\TypedUrls";
const REGSAM kTypedUrlsAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS;
// The documented pattern; Wine matches it with case and knows only the capitalised one.
const wchar_t* const kHistoryPatterns[] = {L"visited:", L"Visited:"};
const wchar_t kAddressMark[] = L"http";
const wchar_t kProgressLabel[] = L"iehistoryurl";
const DWORD kFirstEntryBytes = 2048;
const DWORD kEntrySlack = 2;  // bytes beyond what the cache asks for

struct CacheFindTraits {
    typedef HANDLE Type;
    // A failed cache search returns null, not INVALID_HANDLE_VALUE as a file search does.
    static Type Invalid() { return nullptr; }
    static DWORD Close(Type h) { return WyHandleTraits::ErrorOf(::FindCloseUrlCache(h)); }
};
typedef UniqueAny<CacheFindTraits> UniqueCacheFind;

// One cache entry record, its size field set to the buffer's size.
class CCacheEntryBuffer {
public:
    CCacheEntryBuffer() { Resize(kFirstEntryBytes); }
    // Zeroes the whole record and may move it, so pointers taken from an earlier Entry(), its
    // strings included, are dead afterwards.
    bool Resize(DWORD bytes) {
        try {
            m_vecByte.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            m_vecByte.clear();
            return false;
        }
        Entry()->dwStructSize = bytes;
        return true;
    }
    // Keeps the grown size: once one long entry has forced a larger buffer, later ones fit without
    // a second call.
    bool Clear() { return Resize(Size()); }
    INTERNET_CACHE_ENTRY_INFOW* Entry() {
        return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(m_vecByte.data());
    }
    DWORD Size() const { return static_cast<DWORD>(m_vecByte.size()); }

private:
    std::vector<BYTE> m_vecByte;
};

// A call that fills the buffer, tried again once in a buffer of the size the cache asked for.
template <typename Call>
bool ReadEntry(CCacheEntryBuffer* buffer, Call call) {
    // The size goes in as the buffer's capacity and comes back as the bytes needed. If a 2048-byte
    // buffer is refused with 3000, the second try runs with 3002.
    DWORD size = buffer->Size();
    if (call(buffer->Entry(), &size)) return true;
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || !buffer->Resize(size + kEntrySlack))
        return false;
    size = buffer->Size();
    return call(buffer->Entry(), &size) != FALSE;
}

// The first history entry: the documented pattern, then Wine's on "no more items".
UniqueCacheFind FindFirstHistoryEntry(CCacheEntryBuffer* buffer) {
    for (const wchar_t* pattern : kHistoryPatterns) {
        // Set from inside the lambda, since ReadEntry passes on only success or failure and the
        // handle would be lost.
        HANDLE found = nullptr;
        const bool read = buffer->Clear() && ReadEntry(buffer, [&](INTERNET_CACHE_ENTRY_INFOW* e,
                                                                   DWORD* size) {
            found = ::FindFirstUrlCacheEntryW(pattern, e, size);
            return found != nullptr;
        });
        if (read) return UniqueCacheFind(found);
        // Only an empty result moves on to the next pattern; another error ends the search with an
        // empty handle.
        if (::GetLastError() != ERROR_NO_MORE_ITEMS) break;
    }
    return UniqueCacheFind();
}

// Looks the key up without inserting it; a missing field reads as empty text.
std::wstring TextField(const CTraceData& trace, const wchar_t* key) {
    auto it = trace.m_mapString.find(key);
    return it == trace.m_mapString.end() ? std::wstring() : it->second;
}

}  // namespace

CTraceAotomIEHistoryUrl::CTraceAotomIEHistoryUrl() : m_bTypedUrlsX64(FALSE) {
    m_nType = TRACE_IEHISTORYURL;
}

CTraceAotomIEHistoryUrl::~CTraceAotomIEHistoryUrl() {}

BOOL CTraceAotomIEHistoryUrl::Parse(const std::wstring& itemName,
                                    const tinyxml2::XMLElement* atom) {
    // The base accepts a null atom, so it is refused here before its attributes are read.
    if (!CTraceAtomBase::Parse(itemName, atom) || !atom) return FALSE;
    const char* type = atom->Attribute("type");
    return type && std::strcmp(type, kTypeName) == 0;
}

BOOL CTraceAotomIEHistoryUrl::Scan() {
    if (!CheckContinue()) return FALSE;
    ClearTraces();
    // Both results are taken before they are combined: joining the calls themselves with || would
    // skip the cache whenever the typed addresses could be read.
    const BOOL typed = ScanTypedUrls();
    const BOOL visited = WalkUrlCache(&CTraceAotomIEHistoryUrl::OnScanEntry);
    return typed || visited;
}

BOOL CTraceAotomIEHistoryUrl::ScanTypedUrls() {
    if (!CheckContinue()) return FALSE;
    auto openKey = WyCommonLib::WyRegSmartOpenKeyFn();
    auto getValue = WyCommonLib::WyRegSmartGetValueFn();
    if (!openKey || !getValue) return FALSE;
    UniqueKey key;
    m_bTypedUrlsX64 = FALSE;
    if (!openKey(kTypedUrlsKey, kTypedUrlsAccess, key.put()) || !key) {
        if (!openKey(kTypedUrlsKey, kTypedUrlsAccess | KEY_WOW64_64KEY, key.put()) || !key)
            return FALSE;
        m_bTypedUrlsX64 = TRUE;
    }
    try {
        std::list<std::wstring> names;
        EnumRegValueNames(key.get(), &names);
        for (const std::wstring& name : names) {
            if (!CheckContinue()) return FALSE;
            // The library's value calls end a name at its first NUL, so such a name would be
            // read and removed as another value's.
            if (name.find(L'\0') != std::wstring::npos) continue;
            std::wstring text;
            if (getValue(kTypedUrlsKey, name.c_str(), &text, m_bTypedUrlsX64) && !text.empty())
                AddAddressTrace(TraceField::kValueName, name, text);
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CTraceAotomIEHistoryUrl::WalkUrlCache(EntryAction action) {
    if (!CheckContinue() || !action) return FALSE;
    CCacheEntryBuffer buffer;
    // The find handle must live through the whole loop, since each further read continues from it.
    UniqueCacheFind find = FindFirstHistoryEntry(&buffer);
    if (!find) return FALSE;
    (this->*action)(buffer.Entry()->lpszSourceUrlName);
    auto next = [&](INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
        return ::FindNextUrlCacheEntryW(find.get(), entry, size);
    };
    // Clearing wipes the previous entry's name, so an action has to copy what it wants to keep.
    // The loop ends on a stop, on lack of memory or when no entry can be read; the walk still
    // counts as done.
    while (CheckContinue() && buffer.Clear() && ReadEntry(&buffer, next))
        (this->*action)(buffer.Entry()->lpszSourceUrlName);
    return TRUE;
}

void CTraceAotomIEHistoryUrl::OnScanEntry(const wchar_t* entryName) {
    if (!entryName) return;
    // Cuts the prefix off: "Visited: user@https:x" gives "https:x". An entry without "http" in it,
    // such as a local file's, is passed over.
    const wchar_t* address = std::wcsstr(entryName, kAddressMark);
    if (!address) return;
    try {
        // The full entry name is kept beside the address because the cache deletes by full name
        // only.
        AddAddressTrace(TraceField::kEntryName, entryName, address);
    } catch (const std::bad_alloc&) {
    }
}

void CTraceAotomIEHistoryUrl::AddAddressTrace(const wchar_t* nameField, const std::wstring& name,
                                              const std::wstring& url) {
    if (!m_pCallBack) return;
    CTraceData* trace = NewCountedTrace(m_nType, {{TraceField::kUrl, url}, {nameField, name}});
    if (trace) AddTrace(trace);
}

BOOL CTraceAotomIEHistoryUrl::CleanTrace(CTraceData* trace) {
    if (IsProgressDue()) SetProgress(kProgressLabel);
    if (!trace) return FALSE;
    // If copying the texts runs out of memory, nothing more is removed, yet the trace is still
    // marked and counted below.
    try {
        const std::wstring url = TextField(*trace, TraceField::kUrl);
        auto typed = trace->m_mapString.find(TraceField::kValueName);
        auto visited = trace->m_mapString.find(TraceField::kEntryName);
        if (typed != trace->m_mapString.end()) RemoveTypedUrl(typed->second, url);
        if (visited != trace->m_mapString.end()) ::DeleteUrlCacheEntryW(visited->second.c_str());
    } catch (const std::bad_alloc&) {
    }
    MarkCountedTraceCleaned(trace, &m_mapStat);
    return FALSE;
}

// The browser moves its typed addresses along the values as new ones are typed: a value whose
// text is no longer the address that was shown is left alone.
void CTraceAotomIEHistoryUrl::RemoveTypedUrl(const std::wstring& valueName,
                                             const std::wstring& url) {
    auto getValue = WyCommonLib::WyRegSmartGetValueFn();
    auto deleteValue = WyCommonLib::WyRegValueDelFn();
    if (!getValue || !deleteValue) return;
    std::wstring now;
    // Suppose "url1" was shown with address A and a newly typed B has since pushed A to "url2":
    // "url1" now reads B, so nothing is deleted.
    if (!getValue(kTypedUrlsKey, valueName.c_str(), &now, m_bTypedUrlsX64) || now != url) return;
    // The delete function takes a pointer; a copy keeps the member unchanged for the traces still
    // to be cleaned.
    BOOL x64 = m_bTypedUrlsX64;
    deleteValue(kTypedUrlsKey, valueName.c_str(), &x64);
}
