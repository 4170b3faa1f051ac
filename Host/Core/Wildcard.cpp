// Wildcard.cpp: WyWildcard.
#include "Wildcard.h"

#include <windows.h>

namespace WyWildcard {

bool HasWildcard(const std::wstring& pattern) {
    return pattern.find_first_of(L"*?") != std::wstring::npos;
}

std::wstring Fold(const std::wstring& text) {
    std::wstring folded(text);
    if (!folded.empty()) ::CharLowerBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    return folded;
}

// Greedy walk with one back-track point: the last "*" seen.
bool Matches(const std::wstring& pattern, const std::wstring& text) {
    const std::wstring p = Fold(pattern), t = Fold(text);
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

}  // namespace WyWildcard
