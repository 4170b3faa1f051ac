// ScanFlow.cpp: WyScanFlow.
#include "ScanFlow.h"

#include <set>

#include "AbsentItems.h"
#include "ItemNotes.h"
#include "KeepList.h"
#include "OlderThan.h"
#include "RecentGuard.h"
#include "RunningPrograms.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyScanFlow {

namespace {

std::set<std::wstring> ItemNames(const TraceNode& root) {
    std::set<std::wstring> names;
    for (const WyHostRules::TreeEntry& entry : WyHostRules::Items(root))
        names.insert(entry.node->m_strName);
    return names;
}

void AddNotes(ScanOutcome* out, bool notRecommended) {
    for (ItemResult& item : out->results) {
        item.notes = WyItemNotes::OfTotals(item.totals, out->heldBackUntil);
        for (const TraceEntry& entry : item.traces) {
            const std::wstring out = WyItemNotes::LeftOut(*entry.trace);
            if (!out.empty()) item.notes.push_back(out);
        }
        if (notRecommended && !item.node->m_bRecommend && !item.traces.empty())
            item.notes.push_back(WyItemNotes::NotRecommended());
    }
}

}  // namespace

std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<std::wstring> names;
    for (const auto& entry : items) names.push_back(entry.node->m_strName);
    return names;
}

bool Prepare(const TraceNode& root, ScanOutcome* out, std::wstring* error) {
    std::vector<WyKeepList::Line> lines;
    if (!WyKeepList::Read(&lines, error)) return false;
    out->keeps = WyKeepList::Rules(lines);
    const std::set<std::wstring> names = ItemNames(root);
    for (const std::wstring& warning : WyKeepList::Warnings(lines, &names))
        out->notices.push_back(L"warning: " + warning);
    for (const std::wstring& program : WyRunningPrograms::Notices(out->rulesPath, out->items))
        out->notices.push_back(program);
    out->heldBackUntil = WyRecentGuard::HeldBackUntil();  // before the scan moves it on
    return true;
}

void Conclude(ITraceItemMgr* mgr, bool stopped, bool notRecommended, ScanOutcome* out) {
    out->stopped = stopped;
    out->results = WyTraceResults::Collect(mgr, out->items);
    out->absent = WyAbsentItems::SetAside(&out->results, &out->items);
    ApplyKeeps(mgr, out->keeps, &out->results);
    AddNotes(out, notRecommended);
}

void Keep(ITraceItemMgr* mgr, const ItemResult& item, TraceEntry* entry) {
    entry->kept = true;
    if (mgr) mgr->SetTraceDataChecked(item.node->m_strName, entry->index, FALSE);
}

std::vector<size_t> ApplyKeeps(ITraceItemMgr* mgr, const std::vector<CKeepPattern>& rules,
                               std::vector<ItemResult>* results) {
    std::vector<size_t> covered(rules.size(), 0);
    for (ItemResult& item : *results) {
        for (TraceEntry& entry : item.traces) {
            for (size_t i = 0; i < rules.size(); ++i) {
                if (!rules[i].Matches(item.node->m_strName, *entry.trace)) continue;
                ++covered[i];
                Keep(mgr, item, &entry);
            }
        }
    }
    return covered;
}

void ApplyOlderThan(ITraceItemMgr* mgr, long long seconds, ScanOutcome* scan) {
    if (seconds <= 0) return;
    std::vector<size_t> perItem;
    WyOlderThan::Apply(mgr, scan->olderThan, seconds, &scan->results, &perItem);
    for (size_t i = 0; i < perItem.size(); ++i)
        if (perItem[i])
            scan->results[i].notes.push_back(WyItemNotes::NewerThan(perItem[i], scan->olderThan));
}

std::wstring HeldBackSentence(const ScanOutcome& scan) {
    unsigned long long held = 0;
    for (const ItemResult& item : scan.results)
        held += WyTraceFormat::Get(item.totals, TraceField::kHeldBack);
    return held ? WyRecentGuard::HeldBackNotice(scan.heldBackUntil) : std::wstring();
}

std::wstring LeftOutSentence(const ScanOutcome& scan) {
    if (scan.leftOut.empty()) return std::wstring();
    return L"Not recommended, left out: " + WyAbsentItems::ShortList(scan.leftOut) +
           L" (name them or add --all).";
}

std::wstring AbsentSentence(const ScanOutcome& scan) {
    if (scan.absent.empty()) return std::wstring();
    return L"Not offered, their programs are not on this machine: " +
           WyAbsentItems::ShortList(scan.absent) + L" (wytrace list --all shows them).";
}

}  // namespace WyScanFlow
