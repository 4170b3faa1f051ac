// PathWords.cpp: CPathWords.
#include "PathWords.h"

#include <windows.h>

#include "RegistryRoots.h"

namespace {

struct Word {
    const wchar_t* word;
    const wchar_t* ours;      // what it becomes
    const wchar_t* winapp2;   // in winapp2.ini, where it differs: the second view as well
};

const Word kWords[] = {
    {L"LocalAppData", L"<?(folder)LocalAppData>", nullptr},
    {L"AppData", L"<?(folder)AppData>", nullptr},
    {L"LocalLowAppData", L"<?(folder)LocalLowAppData>", nullptr},
    {L"LocalAppDataLow", L"<?(folder)LocalLowAppData>", nullptr},
    {L"UserProfile", L"<?(folder)UserProfile>", nullptr},
    {L"CommonAppData", L"<?(folder)CommonAppData>", nullptr},
    {L"ProgramData", L"<?(folder)CommonAppData>", nullptr},
    {L"AllUsersProfile", L"<?(folder)CommonAppData>", nullptr},
    {L"ProgramFiles", L"<?(folder)ProgramFiles>", L"<?(folder)ProgramFiles64>"},
    {L"ProgramFiles(x86)", L"<?(folder)ProgramFiles>", nullptr},
    {L"ProgramW6432", L"<?(folder)ProgramFiles64>", nullptr},
    {L"CommonProgramFiles", L"<?(folder)CommonProgramFiles>", L"<?(folder)CommonProgramFiles64>"},
    {L"CommonProgramFiles(x86)", L"<?(folder)CommonProgramFiles>", nullptr},
    {L"CommonProgramW6432", L"<?(folder)CommonProgramFiles64>", nullptr},
    {L"WinDir", L"<?(folder)WinDir>", nullptr},
    {L"SystemRoot", L"<?(folder)WinDir>", nullptr},
    {L"SystemDrive", L"<?(folder)SystemDrive>", nullptr},
    {L"Documents", L"<?(folder)Documents>", nullptr},
    {L"Pictures", L"<?(folder)Pictures>", nullptr},
    {L"Music", L"<?(folder)Music>", nullptr},
    {L"Video", L"<?(folder)Video>", nullptr},
    {L"Videos", L"<?(folder)Video>", nullptr},
    {L"Desktop", L"<?(folder)Desktop>", nullptr},
    {L"Public", L"<?(folder)Public>", nullptr},
    {L"Temp", L"%TEMP%", nullptr},
    {L"Tmp", L"%TMP%", nullptr},
    {L"UserName", L"%USERNAME%", nullptr},
};

bool SameWord(const std::wstring& a, const wchar_t* b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

const Word* Find(const std::wstring& word) {
    for (const Word& entry : kWords)
        if (SameWord(word, entry.word)) return &entry;
    return nullptr;
}

bool IsNameChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_';
}

// The paths made so far, each with text appended.
void AppendAll(std::vector<std::wstring>* paths, const std::wstring& text) {
    for (std::wstring& path : *paths) path += text;
}

// Each path once with every replacement of a word (two for both program-folder views).
void AppendWord(std::vector<std::wstring>* paths, const Word& word, CPathWords::Format format) {
    if (format != CPathWords::Format::kWinapp2 || !word.winapp2) {
        AppendAll(paths, word.ours);
        return;
    }
    std::vector<std::wstring> both;
    for (const std::wstring& path : *paths) {
        both.push_back(path + word.ours);
        both.push_back(path + word.winapp2);
    }
    paths->swap(both);
}

}  // namespace

bool CPathWords::RegistryKey(const std::wstring& text, std::wstring* key, std::wstring* why) {
    size_t rootChars = 0;
    if (!WyRegistryRoots::Find(text, &rootChars)) {
        *why = L"no registry root the engine knows";
        return false;
    }
    std::wstring canonical = WyRegistryRoots::Canonical(text);
    while (!canonical.empty() && canonical.back() == L'\\') canonical.pop_back();
    if (canonical.find_first_of(L"*?") != std::wstring::npos) {
        *why = L"wildcards in a registry key are not carried over";
        return false;
    }
    *key = canonical;
    return true;
}

bool CPathWords::Translate(const std::wstring& path, Format format,
                           std::vector<std::wstring>* out, std::wstring* why) {
    std::vector<std::wstring> paths(1);
    size_t i = 0;
    if (format == Format::kCleanerMl && !path.empty() && path[0] == L'~' &&
        (path.size() == 1 || path[1] == L'\\' || path[1] == L'/')) {
        AppendAll(&paths, L"<?(folder)UserProfile>");
        i = 1;
    }
    while (i < path.size()) {
        const wchar_t c = path[i];
        std::wstring word;
        size_t next = i + 1;
        if (c == L'%') {
            const size_t close = path.find(L'%', i + 1);
            if (close == std::wstring::npos || close == i + 1) {
                *why = L"a % that opens no word";
                return false;
            }
            word = path.substr(i + 1, close - i - 1);
            next = close + 1;
        } else if (c == L'$' && format == Format::kCleanerMl) {
            if (i + 1 < path.size() && path[i + 1] == L'{') {
                const size_t close = path.find(L'}', i + 2);
                if (close == std::wstring::npos) {
                    *why = L"a ${ without its }";
                    return false;
                }
                word = path.substr(i + 2, close - i - 2);
                next = close + 1;
            } else {
                next = i + 1;
                while (next < path.size() && IsNameChar(path[next])) ++next;
                word = path.substr(i + 1, next - i - 1);
                if (word.empty()) {
                    *why = L"a $ that opens no word";
                    return false;
                }
            }
        } else {
            AppendAll(&paths, std::wstring(1, c == L'/' ? L'\\' : c));
            ++i;
            continue;
        }
        const Word* known = Find(word);
        if (!known) {
            *why = L"the word " + path.substr(i, next - i) + L" has no known folder here";
            return false;
        }
        AppendWord(&paths, *known, format);
        i = next;
    }
    *out = paths;
    return true;
}
