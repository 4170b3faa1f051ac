// Wildcard.cpp: WyWildcard, the host's names for the shared matcher of base/WildcardText.h.
#include "Wildcard.h"

#include "WildcardText.h"

namespace WyWildcard {

bool HasWildcard(const std::wstring& pattern) { return WyWildcardText::HasWildcard(pattern); }

std::wstring Fold(const std::wstring& text) { return WyWildcardText::Fold(text); }

bool Matches(const std::wstring& pattern, const std::wstring& text) {
    return WyWildcardText::Matches(pattern, text);
}

}  // namespace WyWildcard
