// LastScan.h: the listing of the user's last scan, kept in the user's data folder
// (wytrace-lastscan.json, in the listing format of TraceListing). Every "scan" records it, so
// that "clean --keep ITEM:INDEX" means the trace that index showed in the listing the user saw,
// found again by its key, however the listing has moved since.
#pragma once

#include <string>
#include <vector>

#include "TraceListing.h"
#include "TraceResults.h"

namespace WyLastScan {

std::wstring Path();
// Records the scan's listing, kept traces included. false with *error.
bool Save(const std::wstring& rules, const std::vector<ItemResult>& results, std::wstring* error);
// The last scan; false with *error when there is none or it cannot be read.
bool Load(WyTraceListing::Listing* listing, std::wstring* error);

}  // namespace WyLastScan
