// ItemDetection.cpp: CItemDetection. A place costs one look (one attribute query, one key
// open) unless it has wildcards, which list only the folders they need.
#include "TraceAtoms/ItemDetection.h"

#include <tinyxml2.h>

#include <cstring>

#include "LongPath.h"
#include "RegistryRoots.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "TraceAtoms/WildcardFolders.h"
#include "UniqueHandle.h"
#include "WildcardText.h"

namespace {

// Any entry of folder whose name matches pattern.
bool HasEntryMatching(const std::wstring& folder, const std::wstring& pattern) {
    const std::wstring folded = WyWildcardText::Fold(pattern);
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW(WyLongPath::Form(folder + L"\\*").c_str(), &data));
    if (!find) return false;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (WyWildcardText::MatchesFolded(folded, WyWildcardText::Fold(name))) return true;
    } while (::FindNextFileW(find.get(), &data));
    return false;
}

}  // namespace

BOOL CItemDetection::Add(const tinyxml2::XMLElement* element) {
    const char* type = element->Attribute("type");
    const char* path = element->Attribute("path");
    Place place;
    if (!type || !path || !*path || !Utf8ToWide(path, &place.path)) return FALSE;
    if (strcmp(type, "file") == 0) place.registry = false;
    else if (strcmp(type, "reg") == 0) place.registry = true;
    else return FALSE;
    m_vecPlace.push_back(place);
    return TRUE;
}

bool CItemDetection::IsPresent() const {
    if (m_vecPlace.empty()) return true;
    for (const Place& place : m_vecPlace) {
        std::wstring expanded;
        BOOL keyFlag = TRUE;
        const TracePathKind kind = place.registry ? TracePathKind::kRegistryKey
                                                  : TracePathKind::kFile;
        if (!ExpandTracePath(expanded, FALSE, place.path, keyFlag, kind)) continue;
        if (place.registry ? KeyIsThere(expanded) : FileIsThere(expanded)) return true;
    }
    return false;
}

bool CItemDetection::FileIsThere(const std::wstring& path) {
    std::wstring plain = path;
    while (plain.size() > 3 && plain.back() == L'\\') plain.pop_back();
    if (!CWildcardFolders::HasWildcard(plain))
        return ::GetFileAttributesW(WyLongPath::Form(plain).c_str()) != INVALID_FILE_ATTRIBUTES;
    const size_t slash = plain.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    const std::wstring folder = plain.substr(0, slash), last = plain.substr(slash + 1);
    bool found = false;
    auto lookIn = [&](const std::wstring& parent) {
        found = WyWildcardText::HasWildcard(last)
                    ? HasEntryMatching(parent, last)
                    : ::GetFileAttributesW(WyLongPath::Form(parent + L"\\" + last).c_str()) !=
                          INVALID_FILE_ATTRIBUTES;
        return !found;
    };
    if (!CWildcardFolders::HasWildcard(folder)) {
        lookIn(folder);
        return found;
    }
    CWildcardFolders::ForEachMatch(folder, lookIn, [] { return true; });
    return found;
}

bool CItemDetection::KeyIsThere(const std::wstring& path) {
    std::wstring subKey;
    const HKEY root = WyRegistryRoots::Split(path, &subKey);
    if (!root) return false;
    while (!subKey.empty() && subKey.back() == L'\\') subKey.pop_back();
    // A 32-bit process sees the 32-bit view first; a 64-bit program's key is in the other.
    // Only read, so one open by the whole path is enough.
    for (const REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY)}) {
        UniqueKey key;
        if (::RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE | view, key.put()) ==
            ERROR_SUCCESS)
            return true;
    }
    return false;
}
