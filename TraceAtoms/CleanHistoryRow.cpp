// CleanHistoryRow.cpp: the clean-history row written for one handled trace: its kind, where it
// was (joined from its text fields) and, for files, its size.
#include "TraceAtoms/CleanHistoryRow.h"

#include <new>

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
};

using namespace TraceField;

const HistoryRule kRules[] = {
    {TRACE_FILE, "File", {{L"", kFilePath}}, true},
    {TRACE_REG, "Reg", {{L"", kRegPath}}, false},
    {TRACE_INI, "Ini", {{L"", kFilePath}, {L"|", kAppName}}, false},
    {TRACE_SQLITE, "Sqlite", {{L"", kFilePath}, {L"|", kTableName}}, false},
    // No separator between the node path and the attribute name.
    {TRACE_XML, "Xml", {{L"", kFilePath}, {L"|", kNodePath}, {L"", kAttribute}}, false},
    {TRACE_CLIPBRD, "Clipbrd", {{L"", kExist}}, false},
    {TRACE_IEAUTOCOMPLETE, "IEAutoCompleteForm", {{L"", kExist}}, false},
    {TRACE_IEHISTORYURL, "IEUrl", {{L"", kUrl}}, false},
};

const HistoryRule* FindRule(int type) {
    for (const HistoryRule& rule : kRules) {
        if (rule.nType == type) return &rule;
    }
    return nullptr;
}

// A field the atom did not set reads as empty.
const std::wstring& TextField(const CTraceData& trace, const wchar_t* key) {
    static const std::wstring kEmpty;
    auto it = trace.m_mapString.find(key);
    return it == trace.m_mapString.end() ? kEmpty : it->second;
}

long long NumberField(const CTraceData& trace, const wchar_t* key) {
    auto it = trace.m_mapNumber.find(key);
    return it == trace.m_mapNumber.end() ? 0 : static_cast<long long>(it->second);
}

}  // namespace

BOOL MakeCleanHistoryRow(const CTraceData& trace, CleanHistoryRow* row) {
    const HistoryRule* rule = FindRule(trace.m_nType);
    if (!rule || !row) return FALSE;
    // A trace the clean left in place says why, and was not removed: it has no row.
    if (trace.m_mapString.count(kLeftReason)) return FALSE;
    try {
        CleanHistoryRow made;
        made.strType = rule->pszType;
        for (const PathPart& part : rule->parts) {
            if (!part.field) break;
            made.strPath += part.lead;
            made.strPath += TextField(trace, part.field);
        }
        made.llFileSize = rule->bFileSize ? NumberField(trace, kFileSize) : 0;
        *row = std::move(made);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}
