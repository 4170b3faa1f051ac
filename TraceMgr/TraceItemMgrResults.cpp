// TraceItemMgrResults.cpp: what the host reads after a pass (traces, selections, totals,
// progress), and the statistics a pass derives: the timing record's count and size and the
// data-report rows.
#include <cwchar>

#include "CritSecLock.h"
#include "Common/TraceReportSink.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "TraceMgr/TraceItemMgr.h"
#include "NoThrow.h"
#include "WyTraceVocabulary.h"

namespace {

using TraceField::kFileCount;
using TraceField::kFileSize;
using TraceField::kRegCount;
using TraceField::kTraceCount;

enum RowKind { kGroupRow = 1, kItemRow = 2 };

std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                          bytes, nullptr, nullptr);
    return out;
}

// Reads the four statistics of one item's totals, adding those it lacks with 0.
void ReadRowCounts(TraceStatMap& totals, DataReportRow* row) {
    row->filesize = totals[kFileSize];
    row->filecount = totals[kFileCount];
    row->regcount = totals[kRegCount];
    row->tracecount = totals[kTraceCount];
    row->total = row->tracecount + row->regcount + row->filecount;
}

void AddRowCounts(const DataReportRow& from, DataReportRow* into) {
    into->filesize += from.filesize;
    into->filecount += from.filecount;
    into->regcount += from.regcount;
    into->tracecount += from.tracecount;
    into->total += from.total;
}

DataReportRow MakeRow(RowKind kind, const TraceNode& node) {
    DataReportRow row = {};
    row.kind = kind;
    row.name = ToAnsi(node.m_strName);
    row.title = ToAnsi(node.m_strTitle);
    row.recommend = kind == kItemRow ? node.m_bRecommend : FALSE;
    return row;
}

}  // namespace

// Count and size of the timing record over a set of item totals: the count is summed as
// unsigned 32-bit values, wrapping as the record's field does.
void CTraceItemMgr::SumRunTotals(std::map<std::wstring, TraceStatMap>& totals,
                                 RunTimingRecord* record) {
    for (auto& entry : totals) {
        TraceStatMap& stat = entry.second;
        record->size += stat[kFileSize];
        record->count += static_cast<DWORD>(stat[kFileCount]) +
                         static_cast<DWORD>(stat[kRegCount]) +
                         static_cast<DWORD>(stat[kTraceCount]);
    }
}

void CTraceItemMgr::SumScanTotals(RunTimingRecord* record) {
    CCritSecLock lock(m_store.m_csScanStat);
    SumRunTotals(m_store.m_mapScanStat, record);
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::ClearItemStore() {
    return NoThrow(TRUE, [this] {
        m_store.Clear();
        // A running pass owns the atoms; its clean keeps only what the store still lists.
        if (!IsPassRunning()) DropAtomTraces();
        return TRUE;
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::GetItemResult(const std::wstring& name, TraceStatMap* out,
                                                    BOOL scanTotals) {
    return NoThrow(TRUE, [&] {
        if (!out) return TRUE;
        if (scanTotals) {
            if (!m_store.CopyScanTotals(name, out)) out->clear();
        } else {
            m_store.SumVisibleTraces(name, out);  // an unknown item leaves *out as it was
        }
        return TRUE;
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::GetTraceData(const std::wstring& name, int index,
                                                   CTraceDataPtr* out) {
    return NoThrow(FALSE, [&] { return out ? m_store.GetTrace(name, index, out) : FALSE; });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::SetTraceDataChecked(const std::wstring& name, int index,
                                                          BOOL checked) {
    return NoThrow(FALSE, [&] { return m_store.SetTraceChecked(name, index, checked); });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::SetItemChecked(const std::wstring& name, BOOL checked) {
    return NoThrow(FALSE, [&] { return m_store.SetAllChecked(name, checked); });
}

int STDMETHODCALLTYPE CTraceItemMgr::GetItemCheckState(const std::wstring& name) {
    return NoThrow(static_cast<int>(kTraceUnchecked),
                   [&] { return m_store.GetCheckState(name); });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::GetItemCleanResult(const std::wstring& name,
                                                         TraceStatMap* out) {
    return NoThrow(FALSE, [&]() -> BOOL {
        if (!out) return FALSE;
        CCritSecLock lock(m_csCleanStat);
        auto found = m_mapCleanStat.find(name);
        if (found == m_mapCleanStat.end()) return FALSE;
        *out = found->second;
        return TRUE;
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::GetTotalResult(TraceStatMap* out) {
    return NoThrow(TRUE, [&] {
        if (!out) return TRUE;
        out->clear();
        for (const auto& name : m_setItemName) {
            TraceStatMap item;
            m_store.SumVisibleTraces(name, &item);
            AddStatTotals(*out, item);
        }
        return TRUE;
    });
}

BOOL STDMETHODCALLTYPE CTraceItemMgr::GetCurrentPath(wchar_t* buffer, UINT chars) {
    return NoThrow(FALSE, [&] { return CopyCurrentPath(buffer, chars); });
}

BOOL CTraceItemMgr::CopyCurrentPath(wchar_t* buffer, UINT chars) {
    if (!buffer || chars == 0) return FALSE;
    // The worker may move on at any moment: read each pointer once. Atoms live as long as the
    // manager, so a pointer read here stays valid even after the worker has cleared it.
    TraceItemAtoms* item = m_pCurItem;
    if (!item) return FALSE;
    CTraceAtomBase* atom = item->m_pCurrent;
    if (!atom) return FALSE;

    constexpr size_t capacity = sizeof(CTraceAtomBase::m_szProgress) / sizeof(wchar_t);
    wchar_t snapshot[capacity];
    std::wmemcpy(snapshot, atom->m_szProgress, capacity);
    snapshot[capacity - 1] = L'\0';
    const size_t length = std::wcslen(snapshot);
    if (length + 1 > chars) return FALSE;
    std::wmemcpy(buffer, snapshot, length + 1);
    return TRUE;
}

void STDMETHODCALLTYPE CTraceItemMgr::SetReportSource(unsigned short source) {
    NoThrow([&] { TraceReports::Sink().SetSource(source); });
}

// One item's row from its scan totals; false when the item has none.
bool CTraceItemMgr::MakeItemRow(const TraceNode& node, DataReportRow* row) {
    CCritSecLock lock(m_store.m_csScanStat);
    auto found = m_store.m_mapScanStat.find(node.m_strName);
    if (found == m_store.m_mapScanStat.end()) return false;
    *row = MakeRow(kItemRow, node);
    ReadRowCounts(found->second, row);
    return true;
}

// Walks a group's subtree: every item with totals adds to the group's row and, when it found
// something, sends its own row at once.
void CTraceItemMgr::ReportGroupItems(const TraceNode& group, DataReportRow* groupRow) {
    for (const auto& child : group.m_mapChild) {
        const TraceNode& node = *child.second;
        if (node.m_bGroup) {
            ReportGroupItems(node, groupRow);
            continue;
        }
        DataReportRow row;
        if (!MakeItemRow(node, &row)) continue;
        row.mode = groupRow->mode;
        AddRowCounts(row, groupRow);
        if (row.total != 0) TraceReports::Sink().AddRow(row);
    }
}

void CTraceItemMgr::ReportStatistics(PassMode mode) {
    if (mode != PassMode::kScan && mode != PassMode::kClean) return;
    // From a clean on, the scan totals are the clean totals of the work list.
    if (mode == PassMode::kClean) m_store.ReplaceScanTotals(m_mapCleanStat);

    ITraceReportSink& sink = TraceReports::Sink();
    const unsigned short rowMode = static_cast<unsigned short>(mode);
    sink.SetMode(rowMode);

    TraceNode* root = nullptr;
    if (!GetRootNode(&root) || !root) return;
    for (const auto& child : root->m_mapChild) {
        const TraceNode& node = *child.second;
        if (node.m_bGroup) {
            DataReportRow groupRow = MakeRow(kGroupRow, node);
            groupRow.mode = rowMode;
            ReportGroupItems(node, &groupRow);
            if (groupRow.total != 0) sink.AddRow(groupRow);
        } else {
            DataReportRow row;
            if (!MakeItemRow(node, &row)) continue;
            row.mode = rowMode;
            if (row.total != 0) sink.AddRow(row);
        }
    }
}
