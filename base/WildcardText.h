// WildcardText.h: "*" and "?" patterns over names and paths, compared without regard to case as
// Windows compares file names. The host's item choice and keep rules and the engine's name
// patterns and wildcard folders all match with it.
#pragma once

#include <windows.h>

#include <string>

namespace WyWildcardText {

inline bool HasWildcard(const std::wstring& pattern) {
    return pattern.find_first_of(L"*?") != std::wstring::npos;
}

// Letters folded to lower case, for comparisons that ignore case.
inline std::wstring Fold(const std::wstring& text) {
    std::wstring folded(text);
    if (!folded.empty()) ::CharLowerBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    return folded;
}

// Both texts already folded. "*" matches any run (empty included), "?" any one character.
// Greedy walk with one back-track point: the last "*" seen.
inline bool MatchesFolded(const std::wstring& p, const std::wstring& t) {
    size_t pi = 0, ti = 0, star = std::wstring::npos, resume = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == L'?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == L'*') {
            star = pi++;
            resume = ti;
        } else if (star != std::wstring::npos) {
            pi = star + 1;
            ti = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*') ++pi;
    return pi == p.size();
}

inline bool Matches(const std::wstring& pattern, const std::wstring& text) {
    return MatchesFolded(Fold(pattern), Fold(text));
}

}  // namespace WyWildcardText
