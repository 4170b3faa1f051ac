// KeepList.h: the user's persistent keep list, one ITEM:GLOB rule a line (UTF-8) in
// %APPDATA%\Halvorn\Sweepkit\wytrace-keep.txt. Every clean leaves what it names in place.
#pragma once

#include <string>
#include <vector>

#include "KeepPattern.h"

namespace WyKeepList {

std::wstring Path();
// The rules in the file, in order; a line that is not a rule is passed over. A missing file is
// an empty list.
std::vector<CKeepPattern> Load();
// Rewrites the file with the rules' texts; false with *error when it cannot be written.
bool Save(const std::vector<CKeepPattern>& rules, std::wstring* error);

}  // namespace WyKeepList
