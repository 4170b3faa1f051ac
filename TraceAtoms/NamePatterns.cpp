// NamePatterns.cpp: CNamePatterns.
#include "TraceAtoms/NamePatterns.h"

#include "WildcardText.h"

namespace {

const wchar_t kSpaces[] = L" \t";

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(kSpaces);
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

}  // namespace

BOOL CNamePatterns::Parse(const std::wstring& text) {
    std::vector<std::wstring> patterns;
    bool all = false;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L';', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring pattern = WyWildcardText::Fold(Trimmed(text.substr(start, end - start)));
        // As Windows lists them, "*.*" takes names without a dot too.
        if (pattern == L"*.*") pattern = L"*";
        if (!pattern.empty()) {
            all = all || pattern == L"*";
            patterns.push_back(pattern);
        }
        start = end + 1;
    }
    m_vecPattern.swap(patterns);
    m_bAll = all;
    return m_vecPattern.empty() ? FALSE : TRUE;
}

bool CNamePatterns::Matches(const std::wstring& name) const {
    if (m_vecPattern.empty() || m_bAll) return true;
    const std::wstring folded = WyWildcardText::Fold(name);
    for (const std::wstring& pattern : m_vecPattern)
        if (WyWildcardText::MatchesFolded(pattern, folded)) return true;
    return false;
}
