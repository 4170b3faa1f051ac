// TraceAotomIEHistoryUrl.h: CTraceAotomIEHistoryUrl, the "iehistoryurl" atom: the addresses
// typed into the browser's address bar and the visited-page entries of the URL cache, one trace
// each ("url" from its "http" on, "tracecount" 1). A typed address names its value
// ("valuename"), a visited page its full cache entry ("entryname"); cleaning a trace removes
// exactly that value or entry, and only while it still holds the address that was shown.
#pragma once

#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomBase.h"

class CTraceAotomIEHistoryUrl : public CTraceAtomBase {
public:
    CTraceAotomIEHistoryUrl();
    ~CTraceAotomIEHistoryUrl() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    BOOL CleanTrace(CTraceData* trace) override;

    // What the cache walk does with each entry's name (which may be null).
    typedef void (CTraceAotomIEHistoryUrl::*EntryAction)(const wchar_t* entryName);

    BOOL ScanTypedUrls();
    BOOL WalkUrlCache(EntryAction action);

private:
    void OnScanEntry(const wchar_t* entryName);
    void AddAddressTrace(const wchar_t* nameField, const std::wstring& name,
                         const std::wstring& url);
    void RemoveTypedUrl(const std::wstring& valueName, const std::wstring& url);

    BOOL m_bTypedUrlsX64;  // the typed-address key was found in the 64-bit view
};
