// ImportRefusals.cpp: CImportRefusals.
#include "ImportRefusals.h"

#include <windows.h>

#include <vector>

#include "PathSegments.h"
#include "WildcardText.h"

namespace {

const wchar_t kFolderTag[] = L"<?(folder)";

bool Same(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}


bool IsDrive(const std::wstring& segment) {
    return segment.size() == 2 && segment[1] == L':' &&
           ((segment[0] >= L'A' && segment[0] <= L'Z') ||
            (segment[0] >= L'a' && segment[0] <= L'z'));
}

bool IsFolderWord(const std::wstring& segment, const wchar_t* name) {
    return Same(segment, std::wstring(kFolderTag) + name + L">");
}

// What a folder (segments, no wildcard in them) is, when it is one of the folders the importer
// guards; empty otherwise.
enum class Kind { kNone, kWhole, kGuarded, kSystem };
struct Judged {
    Kind kind;
    std::wstring what;
};

// A drive root, the Users folder or a profile: nothing below them is any one program's.
Judged Whole(const std::vector<std::wstring>& s) {
    if (s.size() == 1 && (IsDrive(s[0]) || IsFolderWord(s[0], L"SystemDrive")))
        return {Kind::kWhole, L"the drive root"};
    if (s.size() == 4 && s[0].empty() && s[1].empty()) return {Kind::kWhole, L"a share's root"};
    if (s.size() == 2 && (IsDrive(s[0]) || IsFolderWord(s[0], L"SystemDrive")) &&
        Same(s[1], L"Users"))
        return {Kind::kWhole, L"the Users folder, every user's profile"};
    if (s.size() == 1 && (IsFolderWord(s[0], L"UserProfile") || IsFolderWord(s[0], L"Public")))
        return {Kind::kWhole, L"the user's whole profile"};
    return {Kind::kNone, L""};
}

// Folders the engine never cleans themselves (a named folder below them it does).
Judged Guarded(const std::vector<std::wstring>& s) {
    static const wchar_t* const kWords[] = {L"WinDir", L"ProgramFiles", L"ProgramFiles64",
                                            L"CommonAppData", L"Documents", L"Desktop",
                                            L"Pictures", L"Music", L"Video", L"Downloads"};
    static const wchar_t* const kWindowsParts[] = {L"System32", L"SysWOW64", L"WinSxS"};
    static const wchar_t* const kDriveFolders[] = {L"Windows", L"Program Files",
                                                   L"Program Files (x86)", L"ProgramData"};
    if (s.size() == 1)
        for (const wchar_t* word : kWords)
            if (IsFolderWord(s[0], word)) return {Kind::kGuarded, L"%" + std::wstring(word) + L"%"};
    if (s.size() == 2 && IsFolderWord(s[0], L"WinDir"))
        for (const wchar_t* part : kWindowsParts)
            if (Same(s[1], part)) return {Kind::kGuarded, L"%WinDir%\\" + std::wstring(part)};
    if (s.size() == 2 && IsDrive(s[0]))
        for (const wchar_t* folder : kDriveFolders)
            if (Same(s[1], folder)) return {Kind::kGuarded, s[0] + L"\\" + folder};
    if (s.size() == 3 && IsDrive(s[0]) && Same(s[1], L"Windows"))
        for (const wchar_t* part : kWindowsParts)
            if (Same(s[2], part)) return {Kind::kGuarded, s[0] + L"\\Windows\\" + part};
    return {Kind::kNone, L""};
}

// Any known folder itself: everything in one of them is no one program's.
Judged System(const std::vector<std::wstring>& s) {
    if (s.size() == 1 && s[0].compare(0, wcslen(kFolderTag), kFolderTag) == 0)
        return {Kind::kSystem, CImportRefusals::Shown(s[0])};
    return {Kind::kNone, L""};
}

bool TakesEverything(const std::wstring& patterns) {
    for (size_t start = 0; start <= patterns.size();) {
        size_t end = patterns.find(L';', start);
        if (end == std::wstring::npos) end = patterns.size();
        std::wstring pattern = patterns.substr(start, end - start);
        const size_t first = pattern.find_first_not_of(L" \t");
        pattern = first == std::wstring::npos ? L"" : pattern.substr(first);
        while (!pattern.empty() && (pattern.back() == L' ' || pattern.back() == L'\t'))
            pattern.pop_back();
        if (pattern == L"*" || pattern == L"*.*") return true;
        start = end + 1;
    }
    return false;
}

// A wildcard outside the folder words (whose "<?" is no wildcard).
bool IsWild(const std::wstring& segment) {
    std::wstring rest = segment;
    for (size_t at = rest.find(kFolderTag); at != std::wstring::npos; at = rest.find(kFolderTag)) {
        const size_t close = rest.find(L'>', at);
        if (close == std::wstring::npos) break;
        rest.erase(at, close - at + 1);
    }
    return WyWildcardText::HasWildcard(rest);
}

bool Climbs(const std::vector<std::wstring>& segments) {
    for (const std::wstring& segment : segments)
        if (segment == L".." || segment == L".") return true;
    return false;
}

}  // namespace

std::wstring CImportRefusals::Shown(const std::wstring& path) {
    std::wstring shown = path;
    for (size_t at = shown.find(kFolderTag); at != std::wstring::npos;
         at = shown.find(kFolderTag)) {
        const size_t close = shown.find(L'>', at);
        if (close == std::wstring::npos) break;
        shown = shown.substr(0, at) + L"%" +
                shown.substr(at + wcslen(kFolderTag), close - at - wcslen(kFolderTag)) + L"%" +
                shown.substr(close + 1);
    }
    return shown;
}

std::wstring CImportRefusals::LookedAtPath(const std::wstring& path) {
    return Climbs(WyPathSegments::Split(path))
               ? L"a path that climbs with \"..\" is not carried over"
               : std::wstring();
}

std::wstring CImportRefusals::FileRule(const std::wstring& folder, const std::wstring& patterns) {
    const std::vector<std::wstring> all = WyPathSegments::Split(folder);
    if (Climbs(all)) return L"a path that climbs with \"..\" is not carried over";
    size_t wild = 0;
    while (wild < all.size() && !IsWild(all[wild])) ++wild;
    const std::vector<std::wstring> fixed(all.begin(), all.begin() + wild);
    if (fixed.empty()) return L"a wildcard in its drive would walk every drive";
    const Judged whole = Whole(fixed);
    if (whole.kind != Kind::kNone)
        return wild < all.size() ? L"its wildcards would walk " + whole.what
                                 : L"its folder would be " + whole.what;
    const Judged guarded = Guarded(fixed);
    if (guarded.kind != Kind::kNone)
        return wild < all.size() ? L"its wildcards would walk " + guarded.what +
                                       L", which the engine never walks"
                                 : L"its folder is " + guarded.what +
                                       L" itself, which the engine never cleans";
    if (wild < all.size()) return std::wstring();  // each match is judged again at scan time
    const Judged system = System(fixed);
    if (system.kind != Kind::kNone && TakesEverything(patterns))
        return L"the pattern * would take everything in " + system.what;
    return std::wstring();
}

std::wstring CImportRefusals::RegistryRule(const std::wstring& key, const std::wstring& value) {
    std::vector<std::wstring> s = WyPathSegments::Split(key);
    if (s.size() <= 1) return L"a whole registry root is not carried over";
    const std::vector<std::wstring> below(s.begin() + 1, s.end());
    if (below.size() == 1)
        return L"the key " + key + L" is a top key of its root, which holds the system's own";
    if (!value.empty()) return std::wstring();
    static const wchar_t* const kWide[] = {
        L"Software\\Microsoft", L"Software\\Classes", L"Software\\Policies",
        L"Software\\Wow6432Node", L"Software\\Microsoft\\Windows",
        L"Software\\Microsoft\\Windows\\CurrentVersion",
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
        L"Software\\Microsoft\\Windows NT", L"Software\\Microsoft\\Windows NT\\CurrentVersion",
        L"Software\\Wow6432Node\\Microsoft", L"SYSTEM\\CurrentControlSet",
        L"SYSTEM\\CurrentControlSet\\Services", L"SYSTEM\\CurrentControlSet\\Control"};
    std::wstring rest;
    for (const std::wstring& segment : below) rest += (rest.empty() ? L"" : L"\\") + segment;
    for (const wchar_t* wide : kWide)
        if (Same(rest, wide)) return L"the key " + key + L" holds the settings of the whole system";
    return std::wstring();
}
