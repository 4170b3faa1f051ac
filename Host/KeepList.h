// KeepList.h: the user's persistent keep list, one ITEM:GLOB rule a line (UTF-8) in
// %APPDATA%\Halvorn\Sweepkit\wytrace-keep.txt. Every clean leaves what it names in place.
#pragma once

#include <string>
#include <vector>

#include "KeepPattern.h"

namespace WyKeepList {

std::wstring Path();
// The rules in the file, in order, in *rules; a line that is not a rule is passed over. A
// missing file is an empty list. false with *error when the file is there but cannot be read:
// a clean must not go on as if the user had kept nothing.
bool Load(std::vector<CKeepPattern>* rules, std::wstring* error);
// Rewrites the file with the rules' texts; false with *error when it cannot be written.
bool Save(const std::vector<CKeepPattern>& rules, std::wstring* error);

}  // namespace WyKeepList
