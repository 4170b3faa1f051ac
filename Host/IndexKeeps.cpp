// IndexKeeps.cpp: WyIndexKeeps.
#include "IndexKeeps.h"

#include "FinalPath.h"
#include "LastScan.h"
#include "ScanFlow.h"
#include "TraceIdentity.h"

namespace WyIndexKeeps {

namespace {

// The key of the trace each index rule names in the last scan (empty for a wildcard rule).
bool ResolveIndexes(const std::vector<CKeepPattern>& rules, const std::wstring& rulesPath,
                    std::vector<std::wstring>* keys, std::wstring* error) {
    keys->assign(rules.size(), std::wstring());
    WyTraceListing::Listing last;
    bool loaded = false;
    for (size_t i = 0; i < rules.size(); ++i) {
        const CKeepPattern& rule = rules[i];
        if (!rule.IsIndex()) continue;
        const std::wstring lead = L"--keep " + rule.Text() + L": ";
        if (!loaded && !WyLastScan::Load(&last, error)) {
            *error = lead + *error;
            return false;
        }
        loaded = true;
        if (!WyFinalPath::IsSame(last.rules, rulesPath)) {
            *error = lead + L"the last scan was made with other rules (" + last.rules +
                     L"); scan with these first";
            return false;
        }
        auto item = last.traces.find(rule.Item());
        if (item == last.traces.end()) {
            *error = lead + L"the last scan did not scan " + rule.Item();
            return false;
        }
        for (const WyTraceListing::ListedTrace& trace : item->second)
            if (trace.index == rule.Index()) (*keys)[i] = trace.key;
        if ((*keys)[i].empty()) {
            *error = lead + L"the last scan listed no trace " + rule.Text();
            return false;
        }
    }
    return true;
}

}  // namespace

bool Apply(ITraceItemMgr* mgr, const std::vector<CKeepPattern>& rules,
           const std::wstring& rulesPath, std::vector<ItemResult>* results,
           std::vector<size_t>* covered, std::wstring* error) {
    std::vector<std::wstring> keys;
    if (!ResolveIndexes(rules, rulesPath, &keys, error)) return false;
    *covered = WyScanFlow::ApplyKeeps(mgr, rules, results);
    for (ItemResult& item : *results) {
        for (TraceEntry& entry : item.traces) {
            const std::wstring key = WyTraceIdentity::Key(item.node->m_strName, *entry.trace);
            for (size_t i = 0; i < keys.size(); ++i) {
                if (keys[i].empty() || keys[i] != key) continue;
                ++(*covered)[i];
                WyScanFlow::Keep(mgr, item, &entry);
            }
        }
    }
    return true;
}

}  // namespace WyIndexKeeps
