// TraceAtomBase.cpp: what every atom shares: talking to the manager, the "os" selector, the
// filter list, the clean-history row and the cleaning loop.
#include "TraceAtoms/TraceAtomBase.h"

#include <tinyxml2.h>

#include <algorithm>

#include "Common/CleanHistorySink.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "NoThrow.h"
#include "TraceAtoms/CleanHistoryRow.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/ItemExclusions.h"
#include "TraceAtoms/TraceFilter.h"
#include "TraceAtoms/TraceText.h"

namespace {

// Gives atoms their shared machinery: reading common attributes, holding traces, judging values by
// named filters and running the cleaning loop. A derived Scan passes its finds to AddTrace, which
// lists them here and reports them to the manager; Clean later walks that same list and calls the
// derived CleanTrace for each selected trace. The manager pointer may be null, in which case work
// goes on without pauses, stops or reports. Filter names are stored at parse time and looked up in
// the rules' table only when a value is checked.
const DWORD kProgressIntervalMs = 50;  // progress text changes at most this often

// "os" values other than "all", with the answer of the Vista-or-later question they want.
struct OsRule {
    const wchar_t* name;
    BOOL bVistaOrLater;
};
const OsRule kOsRules[] = {{L"xp", FALSE}, {L"vista", TRUE}};

// A missing library function counts as "no", so "xp" atoms then match and "vista" ones do not.
BOOL IsVistaOrLater() {
    auto fn = WyCommonLib::WyIsVistaSystemFn();
    return fn && fn() ? TRUE : FALSE;
}

}  // namespace

// The count starts at zero: the first CTraceAtomPtr makes it one, and the last to let go deletes
// the atom.
CTraceAtomBase::CTraceAtomBase()
    : m_nRef(0), m_pCallBack(nullptr), m_nType(0), m_strOs(L"all"), m_dwProgressTick(0) {
    m_szProgress[0] = L'\0';
}

CTraceAtomBase::~CTraceAtomBase() { ClearTraces(); }

BOOL CTraceAtomBase::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return NoThrow(FALSE, [&]() -> BOOL {
        m_strName = itemName;
        if (!atom) return TRUE;
        const char* os = atom->Attribute("os");
        // An absent or empty "os" leaves the constructor's "all" in place.
        if (os && *os && !Utf8ToWide(os, &m_strOs)) return FALSE;
        const char* filter = atom->Attribute("filter");
        if (filter && *filter) {
            std::wstring list;
            if (!Utf8ToWide(filter, &list) || !ParseFilterList(list.c_str())) return FALSE;
        }
        return TRUE;
    });
}

BOOL CTraceAtomBase::Clean(const TraceStatMap& itemTotals) {
    // No totals to keep: leave the item alone.
    if (!NoThrow([&] { m_mapStat = itemTotals; })) return FALSE;
    for (size_t i = 0; i < m_vecTrace.size(); ++i) {
        if (!CheckContinue()) break;
        CTraceData* trace = m_vecTrace[i].get();
        // A trace no call can remove (a name Windows cannot use, a refused folder) stays.
        if (!trace || !trace->m_bCheck || IsNeverRemovable(*trace)) continue;
        if (m_pCallBack) {
            CTraceDataPtr held(trace);  // the manager may drop its own reference meanwhile
            m_pCallBack->OnCleanTraceData(held);
        }
        m_bRecordClean = TRUE;
        CleanTrace(trace);
        // What this clean removed, not what it left (no longer what the scan saw, or gone
        // before it came).
        if (m_bRecordClean && trace->m_bCleaned) SaveCleanHistory(trace);
        ReportStat(FALSE);
    }
    if (m_pCallBack) m_pCallBack->SetItemCleanResult(m_strName, m_mapStat);
    return TRUE;
}

BOOL CTraceAtomBase::CheckContinue() {
    if (!m_pCallBack) return TRUE;
    if (m_pCallBack->IsStopped()) return FALSE;
    m_pCallBack->WaitIfPaused();
    // Asked again: a stop may have been what ended the pause.
    return !m_pCallBack->IsStopped();
}

void CTraceAtomBase::ClearTraces() { m_vecTrace.clear(); }

void CTraceAtomBase::KeepTraces(const std::set<const CTraceData*>& listed) {
    // Compares addresses only and never reads through the listed pointers, so stale ones among
    // them do no harm.
    auto unlisted = [&listed](const CTraceDataPtr& trace) { return !listed.count(trace.get()); };
    m_vecTrace.erase(std::remove_if(m_vecTrace.begin(), m_vecTrace.end(), unlisted),
                     m_vecTrace.end());
}

BOOL CTraceAtomBase::AddTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    CTraceDataPtr held(trace);
    if (IsExcluded(*trace)) return TRUE;  // never offered, and no failure either
    if (!NoThrow([&] { m_vecTrace.push_back(held); })) return FALSE;
    if (!m_pCallBack) return TRUE;
    return m_pCallBack->AddTraceData(m_strName, held);
}

bool CTraceAtomBase::IsExcluded(const CTraceData& trace) const {
    return m_pExclusions && NoThrow(true, [&] { return m_pExclusions->ExcludesTrace(trace); });
}

void CTraceAtomBase::ReportStat(BOOL force) {
    if (!m_pCallBack) return;
    if (!force && !m_pCallBack->CanNotify(m_strName)) return;
    m_pCallBack->SetItemCleanResult(m_strName, m_mapStat);
}

BOOL CTraceAtomBase::IsProgressDue() {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x00000030 is 64
    // ms, which is due.
    return ::GetTickCount() - m_dwProgressTick > kProgressIntervalMs;
}

void CTraceAtomBase::SetProgress(const wchar_t* text) {
    // Leaves room for the terminator: of 261 characters at most 260 are text. Longer text is cut,
    // and null gives an empty string.
    const size_t last = sizeof(m_szProgress) / sizeof(m_szProgress[0]) - 1;
    size_t n = 0;
    for (; text && text[n] && n < last; ++n) m_szProgress[n] = text[n];
    m_szProgress[n] = L'\0';
    m_dwProgressTick = ::GetTickCount();
}

BOOL CTraceAtomBase::IsOsMatch() {
    if (m_strOs == L"all") return TRUE;  // the common library is not asked
    const BOOL vistaOrLater = IsVistaOrLater();
    for (const OsRule& rule : kOsRules) {
        if (m_strOs == rule.name) return rule.bVistaOrLater == vistaOrLater;
    }
    // An "os" value outside the table matches no system.
    return FALSE;
}

BOOL CTraceAtomBase::ParseFilterList(const wchar_t* list) {
    if (!list || !*list) return FALSE;
    // Dropped before the names go in, so that even a list that was only partly added is resolved
    // afresh. Names add to those already held, and duplicates collapse in the set.
    m_bFiltersResolved = false;
    return NoThrow([&] {
        ForEachListName(list, [this](std::wstring name) { m_setFilter.insert(std::move(name)); });
    });
}

const std::vector<const TraceFilter*>& CTraceAtomBase::ResolvedFilters() {
    const unsigned long version = TraceFiltersVersion();
    // The pointers lead into the table and hold only for the version they were taken from. The
    // size test also notices names put into the public m_setFilter directly.
    if (m_bFiltersResolved && version == m_nFilterVersion &&
        m_vecFilterRef.size() == m_setFilter.size())
        return m_vecFilterRef;
    const TraceFilterMap& table = TraceFilters();
    std::vector<const TraceFilter*> resolved;
    resolved.reserve(m_setFilter.size());
    for (const std::wstring& name : m_setFilter) {
        auto it = table.find(name);
        // Unknown names keep their place as null, which lets CheckFilter fail on them and keeps
        // the two sizes equal.
        resolved.push_back(it == table.end() ? nullptr : &it->second);
    }
    // Swapped in only when complete, so running out of memory midway leaves the old list intact.
    m_vecFilterRef.swap(resolved);
    m_nFilterVersion = version;
    m_bFiltersResolved = true;
    return m_vecFilterRef;
}

// The return value says whether a judgement was possible, *pass what it was; on FALSE *pass is not
// set. With an including filter for "a" and an excluding one for "b" on the same column, "a"
// passes, "b" fails, and "c" fails too because the including one did not match. With the excluding
// filter alone, "c" passes.
BOOL CTraceAtomBase::CheckFilter(const wchar_t* column, const wchar_t* value, BOOL* pass) {
    if (!column || !*column || !value || !pass) return FALSE;
    if (m_setFilter.empty()) {
        *pass = TRUE;
        return TRUE;
    }
    return NoThrow(FALSE, [&]() -> BOOL {
        bool sawInclude = false;  // an including filter judged this column
        for (const TraceFilter* filter : ResolvedFilters()) {
            if (!filter) return FALSE;  // a name the rules never declared
            if (filter->m_strColumn != column) continue;
            BOOL matched = FALSE;
            if (!MatchFilter(*filter, value, &matched)) return FALSE;
            if (filter->m_bInclude) sawInclude = true;
            if (matched) {
                *pass = filter->m_bInclude;  // the first matching filter decides
                return TRUE;
            }
        }
        // No filter matched: an including one on this column keeps the value out.
        *pass = !sawInclude;
        return TRUE;
    });
}

void CTraceAtomBase::CountNotOffered(const wchar_t* statistic) {
    if (m_pCallBack) m_pCallBack->AddItemCount(m_strName, statistic, 1);
}

void CTraceAtomBase::SaveCleanHistory(CTraceData* trace) {
    if (!trace) return;
    CleanHistoryRow row;
    // A trace that yields no row is left out of the history without affecting the clean.
    if (!MakeCleanHistoryRow(*trace, &row)) return;
    CleanHistory::Sink().AddCleanRecord(row.strType, row.strPath, row.llFileSize);
}
