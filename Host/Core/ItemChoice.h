// ItemChoice.h: which items a scan or a clean takes. Nothing named: the recommended items, or
// every item with --all. A name may be an item, a group (its items) or a wildcard over item and
// group names; a group or a wildcard brings only its recommended items unless --all is given,
// while an item named exactly is always taken.
#pragma once

#include <string>
#include <vector>

#include "HostRules.h"

namespace WyItemChoice {

struct Choice {
    std::vector<WyHostRules::TreeEntry> items;  // each once, in the order named
    std::vector<std::wstring> leftOut;           // not recommended, brought by a group or wildcard
};

// false with *error for a name that matches nothing ("did you mean" the near names).
bool Select(const TraceNode& root, const std::vector<std::wstring>& names, bool all,
            Choice* out, std::wstring* error);
// Exactly these item names; false with *error for one the rules do not have.
bool SelectExact(const TraceNode& root, const std::vector<std::wstring>& names, Choice* out,
                 std::wstring* error);

}  // namespace WyItemChoice
