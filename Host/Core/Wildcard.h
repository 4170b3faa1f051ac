// Wildcard.h: "*" and "?" patterns over names and paths, compared without regard to case as
// Windows compares file names.
#pragma once

#include <string>

namespace WyWildcard {

bool HasWildcard(const std::wstring& pattern);
// "*" matches any run (empty included), "?" any one character.
bool Matches(const std::wstring& pattern, const std::wstring& text);
// Letters folded to lower case, for comparisons that ignore case.
std::wstring Fold(const std::wstring& text);

}  // namespace WyWildcard
