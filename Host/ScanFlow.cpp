// ScanFlow.cpp: WyScanFlow.
#include "ScanFlow.h"

#include "AbsentItems.h"
#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "ItemChoice.h"
#include "KeepList.h"
#include "RecentGuard.h"
#include "ScanSession.h"

namespace WyScanFlow {

std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<std::wstring> names;
    for (const auto& entry : items) names.push_back(entry.node->m_strName);
    return names;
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
    out->heldBack = WyRecentGuard::HeldBackNotice();
    // Read before anything is scanned: a clean must not go on without the user's keep rules.
    std::vector<CKeepPattern> keeps;
    if (!WyKeepList::Load(&keeps, &error)) {
        CHostOutput::Err().Line(L"wytrace: " + error + L"; nothing was scanned or removed");
        return kExitFailed;
    }

    CScanSession session(mgr);
    if (!session.Run(CScanSession::kScan, Names(out->items))) {
        CHostOutput::Err().Line(L"wytrace: the scan could not start");
        return kExitFailed;
    }
    out->stopped = session.Stopped();
    out->results = WyTraceResults::Collect(mgr, out->items);
    out->absent = WyAbsentItems::SetAside(&out->results, &out->items);
    ApplyKeeps(mgr, keeps, &out->results);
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
                if (!rules[i].Matches(item.node->m_strName, entry.index, *entry.trace)) continue;
                ++covered[i];
                Keep(mgr, item, &entry);
            }
        }
    }
    return covered;
}

void PrintNotices(const ScanOutcome& scan) {
    CHostOutput& out = CHostOutput::Out();
    if (!scan.heldBack.empty()) out.Line(scan.heldBack);
    if (!scan.absent.empty())
        out.Line(L"Not offered, their programs are not on this machine: " +
                 WyAbsentItems::ShortList(scan.absent) + L" (wytrace list --all shows them).");
    if (scan.leftOut.empty()) return;
    out.Line(L"Not recommended, left out: " + WyAbsentItems::ShortList(scan.leftOut) +
             L" (name them or add --all).");
}

}  // namespace WyScanFlow
