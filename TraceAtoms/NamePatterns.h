// NamePatterns.h: CNamePatterns, the "pattern" attribute of the file walk: a list of file-name
// patterns separated by ";" ("*.log;CURRENT;LOCK;MANIFEST-*"), "*" and "?" as wildcards,
// matched without regard to case. An empty list takes every name.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CNamePatterns {
public:
    // Replaces the list; FALSE (the list left empty) when the text holds no pattern at all.
    BOOL Parse(const std::wstring& text);
    bool IsEmpty() const { return m_vecPattern.empty(); }
    // TRUE when the list is empty or one of its patterns matches the whole name.
    bool Matches(const std::wstring& name) const;
    // The patterns, folded, in the order written ("*.*" already turned into "*").
    const std::vector<std::wstring>& Patterns() const { return m_vecPattern; }

private:
    std::vector<std::wstring> m_vecPattern;  // folded; "*" alone takes every name
    bool m_bAll = false;                     // one of them is "*"
};
