// ScanFlow.cpp: WyScanFlow.
#include "ScanFlow.h"

#include <map>
#include <set>

#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "ScanSession.h"

namespace WyScanFlow {

namespace {

// The named items in the order named (each once), or every item; false on an unknown name.
bool SelectItems(const TraceNode& root, const std::vector<std::wstring>& names,
                 std::vector<WyHostRules::TreeEntry>* out) {
    std::vector<WyHostRules::TreeEntry> all = WyHostRules::Items(root);
    if (names.empty()) {
        *out = all;
        return true;
    }
    std::map<std::wstring, WyHostRules::TreeEntry> byName;
    for (const auto& entry : all) byName.emplace(entry.node->m_strName, entry);
    std::set<std::wstring> taken;
    for (const std::wstring& name : names) {
        if (!taken.insert(name).second) continue;  // named again: it runs once
        auto found = byName.find(name);
        if (found == byName.end()) {
            CHostOutput::Err().Line(L"wytrace: no item named " + name + L" in the rules");
            return false;
        }
        out->push_back(found->second);
    }
    return true;
}

}  // namespace

std::vector<std::wstring> Names(const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<std::wstring> names;
    for (const auto& entry : items) names.push_back(entry.node->m_strName);
    return names;
}

int LoadAndScan(CEngineHandle& engine, const CHostArgs& args, ScanOutcome* out) {
    if (!engine.OpenOrReport()) return kExitFailed;
    ITraceItemMgr* mgr = engine.Mgr();
    if (!WyHostRules::Load(mgr, args, &out->rulesPath)) return kExitFailed;
    TraceNode* root = nullptr;
    mgr->GetRootNode(&root);
    if (!root || !SelectItems(*root, args.m_vecItems, &out->items)) return kExitUsage;

    CScanSession session(mgr);
    if (!session.Run(CScanSession::kScan, Names(out->items))) {
        CHostOutput::Err().Line(L"wytrace: the scan could not start");
        return kExitFailed;
    }
    out->stopped = session.Stopped();
    out->results = WyTraceResults::Collect(mgr, out->items);
    return kExitOk;
}

}  // namespace WyScanFlow
