// TraceAtomBase.h: CTraceAtomBase, the base of every atom. An atom reads its attributes from one
// <atom> element, finds its traces (Scan), keeps them and hands them to the manager, and removes
// the selected ones (Clean). Atoms never throw.
#pragma once

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TraceAtoms/ITraceMgrCallBack.h"
#include "WyTraceClear.h"

namespace tinyxml2 {
class XMLElement;
}
struct TraceFilter;
class CItemExclusions;

enum TraceAtomType {
    TRACE_FILE = 1,
    TRACE_REG = 2,
    TRACE_INI = 3,
    TRACE_SQLITE = 4,
    TRACE_XML = 5,
    TRACE_CLIPBRD = 6,
    TRACE_IEAUTOCOMPLETE = 7,
    TRACE_IEHISTORYURL = 8,
    // Beside the types above: the browser profiles' atoms.
    TRACE_CHROMIUM = 9,
    TRACE_FIREFOX = 10,
};

class CTraceAtomBase : public INvUnknown {
public:
    CTraceAtomBase();
    ~CTraceAtomBase() override;
    CTraceAtomBase(const CTraceAtomBase&) = delete;
    CTraceAtomBase& operator=(const CTraceAtomBase&) = delete;

    virtual BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom);
    virtual BOOL Scan() = 0;
    virtual BOOL Clean(const TraceStatMap& itemTotals);
    // Handles one selected trace: removes what it names where that is still what was shown,
    // marks it cleaned either way and takes its counts off m_mapStat. No caller reads the
    // result: the atoms return FALSE.
    virtual BOOL CleanTrace(CTraceData* trace) = 0;

    BOOL CheckContinue();
    void ClearTraces();
    // Drops the traces that are not in listed (the ones the manager still shows the host).
    void KeepTraces(const std::set<const CTraceData*>& listed);
    BOOL AddTrace(CTraceData* trace);
    // TRUE when the item's exclusions cover the trace (or could not tell).
    bool IsExcluded(const CTraceData& trace) const;
    void ReportStat(BOOL force);
    BOOL IsProgressDue();
    void SetProgress(const wchar_t* text);
    BOOL IsOsMatch();
    BOOL ParseFilterList(const wchar_t* list);
    BOOL CheckFilter(const wchar_t* column, const wchar_t* value, BOOL* pass);
    void SaveCleanHistory(CTraceData* trace);
    // One more of what the scan saw and did not offer (TraceField::kHeldBack, kPassedOver,
    // kInUse), on the item's scan totals.
    void CountNotOffered(const wchar_t* statistic);

    LONG m_nRef;                          // interlocked; see CTraceAtomPtr
    ITraceMgrCallBack* m_pCallBack;       // not owned; null until the manager sets it
    std::vector<CTraceDataPtr> m_vecTrace;  // traces of the last Scan
    int m_nType;                          // TraceAtomType
    std::wstring m_strName;               // owning item; every report is keyed by it
    std::set<std::wstring> m_setFilter;   // names of the filters that apply
    wchar_t m_szProgress[261];            // what the atom works on, for GetCurrentPath
    std::wstring m_strOs;                 // "all", "xp" or "vista"
    DWORD m_dwProgressTick;               // GetTickCount of the last SetProgress
    TraceStatMap m_mapStat;               // running totals while cleaning
    // The item's <exclude> rules, shared by its atoms; null when it has none. AddTrace never
    // keeps a trace they cover.
    std::shared_ptr<const CItemExclusions> m_pExclusions;
    // Whether the trace CleanTrace has just handled belongs in the clean history: TRUE before
    // each call; an atom sets FALSE when this clean did not remove it (gone already, perhaps
    // removed by another run, or left in place), so the history holds only what it removed.
    BOOL m_bRecordClean = TRUE;

private:
    // The filters of m_setFilter, in its order, as the table held them when last resolved
    // (null: a name the table lacks); resolved again whenever the table has changed since.
    const std::vector<const TraceFilter*>& ResolvedFilters();
    std::vector<const TraceFilter*> m_vecFilterRef;
    unsigned long m_nFilterVersion = 0;
    bool m_bFiltersResolved = false;
};

// Counted reference to an atom. Interlocked like a trace's, so that no holder has to know
// which thread holds the others.
class CTraceAtomPtr {
public:
    CTraceAtomPtr() : m_p(nullptr) {}
    explicit CTraceAtomPtr(CTraceAtomBase* p) : m_p(p) {
        if (m_p) ::InterlockedIncrement(&m_p->m_nRef);
    }
    CTraceAtomPtr(const CTraceAtomPtr& other) : CTraceAtomPtr(other.m_p) {}
    CTraceAtomPtr(CTraceAtomPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~CTraceAtomPtr() { reset(); }
    CTraceAtomPtr& operator=(CTraceAtomPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }

    CTraceAtomBase* get() const { return m_p; }
    CTraceAtomBase* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() {
        if (m_p && ::InterlockedDecrement(&m_p->m_nRef) == 0) delete m_p;
        m_p = nullptr;
    }

private:
    CTraceAtomBase* m_p;
};
