// InUseNotice.h: what the host says of an item whose documents another program holds (a
// running browser holds its profile): the scan could not read them, so they are neither empty
// nor cleaned.
#pragma once

#include <string>
#include <vector>

#include "TraceResults.h"

namespace WyInUse {

// How many of the item's documents or profiles were in use.
unsigned long long Count(const ItemResult& item);
bool Any(const std::vector<ItemResult>& items);
// "Chrome history: in use by another program (close it to clean)".
std::wstring Line(const ItemResult& item);
// The line of each item in use, on stdout.
void Print(const std::vector<ItemResult>& items);

}  // namespace WyInUse
