// ItemChoice.cpp: WyItemChoice.
#include "ItemChoice.h"

#include <algorithm>
#include <map>
#include <set>

#include "Wildcard.h"

namespace WyItemChoice {

namespace {

const size_t kMaxNear = 5;

// Edit distance, case folded.
size_t Distance(const std::wstring& a, const std::wstring& b) {
    const std::wstring x = WyWildcard::Fold(a), y = WyWildcard::Fold(b);
    std::vector<size_t> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] != y[j - 1])});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// An item's entry, or a group's items, or every item and group a wildcard covers.
std::vector<WyHostRules::TreeEntry> Matching(const std::vector<WyHostRules::TreeEntry>& tree,
                                             const std::wstring& name) {
    std::vector<WyHostRules::TreeEntry> out;
    const bool wild = WyWildcard::HasWildcard(name);
    for (const WyHostRules::TreeEntry& entry : tree) {
        if (entry.node->m_bGroup) continue;
        bool covered = wild ? WyWildcard::Matches(name, entry.node->m_strName)
                            : entry.node->m_strName == name;
        // Below a group of that name (groupPath holds the enclosing groups' names).
        size_t start = 0;
        while (!covered && start <= entry.groupPath.size()) {
            size_t end = entry.groupPath.find(L'/', start);
            if (end == std::wstring::npos) end = entry.groupPath.size();
            const std::wstring group = entry.groupPath.substr(start, end - start);
            covered = !group.empty() && (wild ? WyWildcard::Matches(name, group) : group == name);
            start = end + 1;
        }
        if (covered) out.push_back(entry);
    }
    return out;
}

// Item and group names close to name (by spelling, or holding it), best first.
std::vector<std::wstring> NearNames(const TraceNode& root, const std::wstring& name) {
    std::vector<std::pair<size_t, std::wstring>> scored;
    const std::wstring folded = WyWildcard::Fold(name);
    const size_t reach = std::max<size_t>(2, name.size() / 3);
    for (const WyHostRules::TreeEntry& entry : WyHostRules::Walk(root)) {
        const std::wstring& candidate = entry.node->m_strName;
        const size_t distance = Distance(name, candidate);
        const bool holds = folded.size() >= 2 &&
                           WyWildcard::Fold(candidate).find(folded) != std::wstring::npos;
        if (distance <= reach || holds) scored.emplace_back(holds ? 0 : distance, candidate);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> nearby;
    for (const auto& entry : scored)
        if (nearby.size() < kMaxNear && std::find(nearby.begin(), nearby.end(), entry.second) == nearby.end())
            nearby.push_back(entry.second);
    return nearby;
}

std::wstring DidYouMean(const TraceNode& root, const std::wstring& name) {
    std::wstring text = L"no item or group named " + name + L" in the rules";
    const std::vector<std::wstring> nearby = NearNames(root, name);
    for (size_t i = 0; i < nearby.size(); ++i)
        text += (i == 0 ? L"; did you mean " : L", ") + nearby[i];
    return nearby.empty() ? text + L" (wytrace list shows them)" : text + L"?";
}

}  // namespace

bool Select(const TraceNode& root, const std::vector<std::wstring>& names, bool all,
            Choice* out, std::wstring* error) {
    const std::vector<WyHostRules::TreeEntry> tree = WyHostRules::Walk(root);
    std::vector<std::wstring> wanted = names.empty() ? std::vector<std::wstring>{L"*"} : names;
    std::set<std::wstring> taken, leftOut;
    for (const std::wstring& name : wanted) {
        const std::vector<WyHostRules::TreeEntry> found = Matching(tree, name);
        if (found.empty() && !names.empty()) {
            *error = DidYouMean(root, name);
            return false;
        }
        const bool exactItem = found.size() == 1 && found[0].node->m_strName == name;
        for (const WyHostRules::TreeEntry& entry : found) {
            const std::wstring& item = entry.node->m_strName;
            if (!all && !exactItem && !entry.node->m_bRecommend) {
                leftOut.insert(item);
                continue;
            }
            if (taken.insert(item).second) out->items.push_back(entry);
        }
    }
    for (const std::wstring& item : leftOut)
        if (!taken.count(item)) out->leftOut.push_back(item);
    return true;
}

bool SelectExact(const TraceNode& root, const std::vector<std::wstring>& names, Choice* out,
                 std::wstring* error) {
    // By name, so that a plan of thousands of items is chosen in one pass over the tree.
    std::map<std::wstring, WyHostRules::TreeEntry> items;
    for (const WyHostRules::TreeEntry& entry : WyHostRules::Items(root))
        items.emplace(entry.node->m_strName, entry);
    for (const std::wstring& name : names) {
        auto found = items.find(name);
        if (found == items.end()) {
            *error = DidYouMean(root, name);
            return false;
        }
        out->items.push_back(found->second);
    }
    return true;
}

}  // namespace WyItemChoice
