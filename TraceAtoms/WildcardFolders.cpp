// WildcardFolders.cpp: CWildcardFolders.
#include "TraceAtoms/WildcardFolders.h"

#include <vector>

#include "FinalPath.h"
#include "LongPath.h"
#include "PathSegments.h"
#include "UniqueHandle.h"
#include "WildcardText.h"

namespace {

// The first segment with a wildcard; segments.size() when there is none. A share path's first
// segments ("", "", server, share) are no folders to match.
size_t FirstWild(const std::vector<std::wstring>& segments) {
    for (size_t i = 0; i < segments.size(); ++i)
        if (WyWildcardText::HasWildcard(segments[i])) return i;
    return segments.size();
}

std::wstring Join(const std::vector<std::wstring>& segments, size_t count) {
    std::wstring path;
    for (size_t i = 0; i < count; ++i) path += (i ? L"\\" : L"") + segments[i];
    if (count == 1 && path.size() == 2 && path[1] == L':') path += L'\\';  // "C:" alone is relative
    return path;
}

std::wstring PlaceOf(const std::wstring& folder) {
    std::wstring opened = folder;
    if (opened.back() != L'\\') opened += L'\\';
    UniqueFile handle(::CreateFileW(WyLongPath::Form(opened).c_str(), FILE_READ_ATTRIBUTES,
                                    WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle ? WyFinalPath::Of(handle.get()) : std::wstring();
}

bool IsPlainFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

class CMatchWalk {
public:
    CMatchWalk(const std::vector<std::wstring>& segments, size_t fixedCount,
               const std::function<bool(const std::wstring&)>& use,
               const std::function<bool()>& goOn)
        : m_segments(segments), m_use(use), m_goOn(goOn) {
        m_fixed = Join(segments, fixedCount);
        m_fixedPlace = PlaceOf(m_fixed);
    }

    void Run(size_t fixedCount) {
        if (m_fixedPlace.empty()) return;
        Walk(WyFinalPath::PlainForm(m_fixed), fixedCount);
    }

private:
    // folder: a plain folder below the fixed part reached by segments [fixedCount, index).
    // false: stop the whole walk.
    bool Walk(const std::wstring& folder, size_t index) {
        if (index == m_segments.size()) return Offer(folder);
        if (!m_goOn()) return false;
        const std::wstring& segment = m_segments[index];
        if (segment.empty() || segment == L"." || segment == L"..") return true;
        if (!WyWildcardText::HasWildcard(segment)) {
            // A literal segment is looked up as an entry of its folder, so a link shows as one.
            WIN32_FIND_DATAW data;
            UniqueFind find(
                ::FindFirstFileW(WyLongPath::Form(folder + L"\\" + segment).c_str(), &data));
            if (!find || !IsPlainFolder(data.dwFileAttributes)) return true;
            return Walk(folder + L"\\" + data.cFileName, index + 1);
        }
        const std::wstring pattern = WyWildcardText::Fold(segment);
        WIN32_FIND_DATAW data;
        UniqueFind find(::FindFirstFileW(WyLongPath::Form(folder + L"\\*").c_str(), &data));
        if (!find) return true;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L".." || !IsPlainFolder(data.dwFileAttributes)) continue;
            if (!WyWildcardText::MatchesFolded(pattern, WyWildcardText::Fold(name))) continue;
            if (!Walk(folder + L"\\" + name, index + 1)) return false;
        } while (::FindNextFileW(find.get(), &data));
        return true;
    }

    // The listing showed no link on the way; the system's own place of the match says the same
    // of every folder between (a link swapped in since, or one the listing could not show).
    bool Offer(const std::wstring& folder) {
        const std::wstring expected = WyFinalPath::PlainForm(m_fixedPlace) +
                                      folder.substr(WyFinalPath::PlainForm(m_fixed).size());
        const std::wstring place = PlaceOf(folder);
        if (place.empty() || !WyFinalPath::IsSame(place, expected)) return true;
        return m_use(folder);
    }

    const std::vector<std::wstring>& m_segments;
    const std::function<bool(const std::wstring&)>& m_use;
    const std::function<bool()>& m_goOn;
    std::wstring m_fixed;       // the fixed part, as the rule names it
    std::wstring m_fixedPlace;  // where the system places it
};

}  // namespace

bool CWildcardFolders::HasWildcard(const std::wstring& path) {
    return WyWildcardText::HasWildcard(path);
}

std::wstring CWildcardFolders::FixedPart(const std::wstring& path) {
    const std::vector<std::wstring> segments = WyPathSegments::Split(path);
    const size_t wild = FirstWild(segments);
    if (wild == segments.size()) return path;
    return Join(segments, wild);
}

void CWildcardFolders::ForEachMatch(const std::wstring& path,
                                    const std::function<bool(const std::wstring&)>& use,
                                    const std::function<bool()>& goOn) {
    const std::vector<std::wstring> segments = WyPathSegments::Split(path);
    const size_t wild = FirstWild(segments);
    // No wildcard, or one in the drive or share part: nothing is listed.
    if (wild == segments.size() || wild == 0) return;
    if (segments[0].empty() && wild < 4) return;  // "\\server\share": the share is no folder
    CMatchWalk walk(segments, wild, use, goOn);
    walk.Run(wild);
}

std::wstring CWildcardFolders::MatchOf(const std::wstring& pattern, const std::wstring& path) {
    const std::vector<std::wstring> wanted = WyPathSegments::Split(pattern);
    const std::vector<std::wstring> found = WyPathSegments::Split(WyFinalPath::PlainForm(path));
    if (found.size() < wanted.size()) return std::wstring();
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (!WyWildcardText::Matches(wanted[i], found[i])) return std::wstring();
    }
    return Join(found, wanted.size());
}
