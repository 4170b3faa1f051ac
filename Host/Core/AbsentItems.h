// AbsentItems.h: the items a scan found absent (their program is not on this machine, the
// engine marks their totals "absent"), set aside from what a scan or a clean offers, and long
// name lists said briefly.
#pragma once

#include <string>
#include <vector>

#include "HostRules.h"
#include "TraceResults.h"

namespace WyAbsentItems {

// Takes the absent items out of results and items (kept in the same order); their names.
std::vector<std::wstring> SetAside(std::vector<ItemResult>* results,
                                   std::vector<WyHostRules::TreeEntry>* items);
// "a, b, c" for a few names; the first ones and "and N more" for many.
std::wstring ShortList(const std::vector<std::wstring>& names, size_t shown = 10);

}  // namespace WyAbsentItems
