// AbsentItems.cpp: WyAbsentItems.
#include "AbsentItems.h"

#include <set>

#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyAbsentItems {

std::vector<std::wstring> SetAside(std::vector<ItemResult>* results,
                                   std::vector<WyHostRules::TreeEntry>* items) {
    std::vector<std::wstring> absent;
    for (const ItemResult& result : *results)
        if (WyTraceFormat::Get(result.totals, TraceField::kAbsent) != 0)
            absent.push_back(result.node->m_strName);
    if (absent.empty()) return absent;
    std::vector<ItemResult> offered;
    for (ItemResult& result : *results)
        if (WyTraceFormat::Get(result.totals, TraceField::kAbsent) == 0)
            offered.push_back(std::move(result));
    results->swap(offered);
    const std::set<std::wstring> names(absent.begin(), absent.end());
    std::vector<WyHostRules::TreeEntry> kept;
    for (const WyHostRules::TreeEntry& entry : *items)
        if (!names.count(entry.node->m_strName)) kept.push_back(entry);
    items->swap(kept);
    return absent;
}

std::wstring ShortList(const std::vector<std::wstring>& names, size_t shown) {
    std::wstring text;
    for (size_t i = 0; i < names.size() && i < shown; ++i) text += (i ? L", " : L"") + names[i];
    if (names.size() > shown) text += L" and " + std::to_wstring(names.size() - shown) + L" more";
    return text;
}

}  // namespace WyAbsentItems
