// CleanHistoryRow.cpp: the clean-history row written for one handled trace: its kind, where it
// was (joined from its text fields) and, for files, its size.
#include "TraceAtoms/CleanHistoryRow.h"

#include <new>

#include "TraceAtoms/BrowserSite.h"
#include "TraceAtoms/TraceAtomBase.h"
#include "WyTraceVocabulary.h"

namespace {

// One piece of the path: a separator, then a text field of the trace.
struct PathPart {
    const wchar_t* lead;
    const wchar_t* field;
};

struct HistoryRule {
    int nType;
    const char* pszType;
    PathPart parts[3];   // unused parts have a null field
    bool bFileSize;      // the row carries "filesize"; every other kind writes 0
    bool bSiteOnly;      // the path is an address: only its site is kept
};

using namespace TraceField;

const HistoryRule kRules[] = {
    {TRACE_FILE, "File", {{L"", kFilePath}}, true, false},
    {TRACE_REG, "Reg", {{L"", kRegPath}}, false, false},
    {TRACE_INI, "Ini", {{L"", kFilePath}, {L"|", kAppName}}, false, false},
    {TRACE_SQLITE, "Sqlite", {{L"", kFilePath}, {L"|", kTableName}}, false, false},
    // No separator between the node path and the attribute name.
    {TRACE_XML, "Xml", {{L"", kFilePath}, {L"|", kNodePath}, {L"", kAttribute}}, false, false},
    {TRACE_CLIPBRD, "Clipbrd", {{L"", kExist}}, false, false},
    {TRACE_IEAUTOCOMPLETE, "IEAutoCompleteForm", {{L"", kExist}}, false, false},
    {TRACE_IEHISTORYURL, "IEUrl", {{L"", kUrl}}, false, true},
    // A profile's trace: the profile, the kind and what it was of (a site as scheme and host).
    {TRACE_CHROMIUM, "Chromium", {{L"", kProfile}, {L"|", kDataKind}, {L"|", kEntry}}, true,
     false},
    {TRACE_FIREFOX, "Firefox", {{L"", kProfile}, {L"|", kDataKind}, {L"|", kEntry}}, true,
     false},
};

const HistoryRule* FindRule(int type) {
    for (const HistoryRule& rule : kRules) {
        if (rule.nType == type) return &rule;
    }
    return nullptr;
}

// A field the atom did not set reads as empty. A trace holds a handful of fields: they are
// looked through rather than looked up by a key made for it.
const std::wstring& TextField(const CTraceData& trace, const wchar_t* key) {
    static const std::wstring kEmpty;
    for (const auto& field : trace.m_mapString)
        if (field.first == key) return field.second;
    return kEmpty;
}

long long NumberField(const CTraceData& trace, const wchar_t* key) {
    for (const auto& count : trace.m_mapNumber)
        if (count.first == key) return static_cast<long long>(count.second);
    return 0;
}

}  // namespace

std::wstring SiteOfAddress(const std::wstring& address) {
    std::wstring scheme, host;
    if (WyBrowserSite::SplitUrl(address, &scheme, &host))
        return WyBrowserSite::Entry(scheme, host.empty() ? scheme + L":" : host);
    // Typed without a scheme ("www.example.com/page"): the host alone.
    if (WyBrowserSite::SplitUrl(L"http://" + address, &scheme, &host)) return host;
    return std::wstring();
}

BOOL MakeCleanHistoryRow(const CTraceData& trace, CleanHistoryRow* row) {
    const HistoryRule* rule = FindRule(trace.m_nType);
    if (!rule || !row) return FALSE;
    try {
        CleanHistoryRow made;
        made.strType = rule->pszType;
        for (const PathPart& part : rule->parts) {
            if (!part.field) break;
            made.strPath += part.lead;
            made.strPath += TextField(trace, part.field);
        }
        if (rule->bSiteOnly) made.strPath = SiteOfAddress(made.strPath);
        made.llFileSize = rule->bFileSize ? NumberField(trace, kFileSize) : 0;
        *row = std::move(made);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}
