// ScanFlow.cpp: WyScanFlow.
#include "ScanFlow.h"

#include "ConsoleStop.h"
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "ItemChoice.h"
#include "ItemNotes.h"
#include "KeepList.h"
#include "OlderThan.h"
#include "RecentGuard.h"
#include "RunningPrograms.h"
#include "ScanSession.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyScanFlow {

namespace {

// Says a note before the scan, on stderr: a JSON document alone goes to stdout.
void Say(ScanOutcome* out, const std::wstring& text) {
    out->notices.push_back(text);
    CHostOutput::Err().Line(L"wytrace: " + text);
}

std::set<std::wstring> ItemNames(const TraceNode& root) {
    std::set<std::wstring> names;
    for (const WyHostRules::TreeEntry& entry : WyHostRules::Items(root)) names.insert(entry.node->m_strName);
    return names;
}

void AddNotes(ScanOutcome* out) {
    for (ItemResult& item : out->results) {
        item.notes = WyItemNotes::OfTotals(item.totals, out->heldBackUntil);
        for (const TraceEntry& entry : item.traces) {
            const std::wstring out = WyItemNotes::LeftOut(*entry.trace);
            if (!out.empty()) item.notes.push_back(out);
        }
        if (!item.node->m_bRecommend && !item.traces.empty())
            item.notes.push_back(WyItemNotes::NotRecommended());
    }
}

}  // namespace

std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<std::wstring> names;
    for (const auto& entry : items) names.push_back(entry.node->m_strName);
    return names;
}

int TakeRunLock(CRunLock& lock, CRunLock::Pass pass, const CHostArgs& args) {
    CConsoleStop stop;
    const CRunLock::Result taken = lock.Take(pass, !args.m_bNoWait, stop.Event(),
                                             [](const std::wstring& text) {
                                                 CHostOutput::Err().Line(L"wytrace: " + text);
                                             });
    switch (taken) {
    case CRunLock::Result::kTaken:
        return kExitOk;
    case CRunLock::Result::kBusy:
        CHostOutput::Err().Line(L"wytrace: " + CRunLock::Holder() +
                                L"; --no-wait: nothing was scanned or removed");
        return kExitFailed;
    case CRunLock::Result::kStopped:
        CHostOutput::Err().Line(L"wytrace: stopped while waiting; nothing was scanned or removed");
        return kExitStopped;
    default:
        CHostOutput::Err().Line(L"wytrace: cannot take the lock that keeps one clean at a time (error " +
                                std::to_wstring(lock.Error()) + L")");
        return kExitFailed;
    }
}

int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out,
                const std::vector<std::wstring>* exactItems) {
    if (!engine.OpenOrReport()) return kExitFailed;
    ITraceItemMgr* mgr = engine.Mgr();
    if (!WyHostRules::Load(mgr, args, &out->rulesPath)) return kExitFailed;
    TraceNode* root = nullptr;
    mgr->GetRootNode(&root);
    if (!root) return kExitFailed;
    WyItemChoice::Choice choice;
    std::wstring error;
    const bool chosen = exactItems ? WyItemChoice::SelectExact(*root, *exactItems, &choice, &error)
                                   : WyItemChoice::Select(*root, args.m_vecItems, args.m_bAll,
                                                          &choice, &error);
    if (!chosen) {
        CHostOutput::Err().Line(L"wytrace: " + error);
        return kExitUsage;
    }
    out->items = choice.items;
    out->leftOut = choice.leftOut;
    // Read before anything is scanned: a clean must not go on without the user's keep rules.
    std::vector<WyKeepList::Line> lines;
    if (!WyKeepList::Read(&lines, &error)) {
        CHostOutput::Err().Line(L"wytrace: " + error + L"; nothing was scanned or removed");
        return kExitFailed;
    }
    const std::set<std::wstring> names = ItemNames(*root);
    for (const std::wstring& warning : WyKeepList::Warnings(lines, &names))
        Say(out, L"warning: " + warning);
    for (const std::wstring& program : WyRunningPrograms::Notices(out->rulesPath, out->items))
        Say(out, program);
    out->heldBackUntil = WyRecentGuard::HeldBackUntil();  // before the scan moves it on

    CScanSession session(mgr);
    if (!session.Run(CScanSession::kScan, Names(out->items))) {
        CHostOutput::Err().Line(L"wytrace: the scan could not start");
        return kExitFailed;
    }
    out->stopped = session.Stopped();
    out->results = WyTraceResults::Collect(mgr, out->items);
    ApplyKeeps(mgr, WyKeepList::Rules(lines), &out->results);
    AddNotes(out);
    return kExitOk;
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
        if (perItem[i]) scan->results[i].notes.push_back(WyItemNotes::NewerThan(perItem[i], scan->olderThan));
}

std::wstring HeldBackSentence(const ScanOutcome& scan) {
    unsigned long long held = 0;
    for (const ItemResult& item : scan.results) held += WyTraceFormat::Get(item.totals, TraceField::kHeldBack);
    return held ? WyRecentGuard::HeldBackNotice(scan.heldBackUntil) : std::wstring();
}

void PrintNotices(const ScanOutcome& scan) {
    CHostOutput& out = CHostOutput::Out();
    const std::wstring held = HeldBackSentence(scan);
    if (!held.empty()) out.Line(held);
    if (scan.leftOut.empty()) return;
    std::wstring names;
    for (const std::wstring& name : scan.leftOut) names += (names.empty() ? L"" : L", ") + name;
    out.Line(L"Not recommended, left out: " + names + L" (name them or add --all).");
}

}  // namespace WyScanFlow
