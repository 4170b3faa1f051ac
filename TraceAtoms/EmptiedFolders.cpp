// EmptiedFolders.cpp: CEmptiedFolders.
#include "TraceAtoms/EmptiedFolders.h"

#include <algorithm>

#include "FinalPath.h"
#include "LongPath.h"
#include "UniqueHandle.h"

namespace {

std::wstring Parent(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsBelow(const std::wstring& path, const std::wstring& top) {
    return path.size() > top.size() && path[top.size()] == L'\\' &&
           WyFinalPath::IsSame(path.substr(0, top.size()), top);
}

size_t Depth(const std::wstring& path) { return std::count(path.begin(), path.end(), L'\\'); }

// A drive ("C:", which alone would name the drive's current folder) or a share's root: never a
// folder to remove, whatever a rule says.
bool IsRoot(const std::wstring& folder) {
    if (folder.find(L'\\') == std::wstring::npos) return true;
    if (folder.compare(0, 2, L"\\\\") != 0) return false;
    const size_t share = folder.find(L'\\', 2);
    return share == std::wstring::npos || folder.find(L'\\', share + 1) == std::wstring::npos;
}

}  // namespace

void CEmptiedFolders::Note(const std::wstring& folder, const std::wstring& place) {
    if (folder.empty() || place.empty()) return;
    m_mapPlace.emplace(WyFinalPath::PlainForm(folder), WyFinalPath::PlainForm(place));
}

std::vector<std::wstring> CEmptiedFolders::RemoveEmptied(
    const std::function<std::wstring(const std::wstring&)>& topOf, bool includeTop) const {
    std::vector<std::pair<std::wstring, std::wstring>> noted(m_mapPlace.begin(), m_mapPlace.end());
    std::stable_sort(noted.begin(), noted.end(), [](const auto& a, const auto& b) {
        return Depth(a.first) > Depth(b.first);
    });
    std::vector<std::wstring> removed;
    for (const auto& entry : noted) {
        const std::wstring top = WyFinalPath::PlainForm(topOf(entry.first));
        if (top.empty()) continue;
        std::wstring folder = entry.first, place = entry.second;
        for (;;) {
            const bool atTop = WyFinalPath::IsSame(folder, top);
            if (!(atTop ? includeTop : IsBelow(folder, top))) break;
            if (!RemoveIfEmpty(folder, place)) break;
            removed.push_back(folder);
            if (atTop) break;
            folder = Parent(folder);
            place = Parent(place);
        }
    }
    return removed;
}

bool CEmptiedFolders::RemoveIfEmpty(const std::wstring& folder, const std::wstring& place) {
    if (IsRoot(folder)) return false;
    UniqueFile handle(::CreateFileW(WyLongPath::Form(folder).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
    FILE_BASIC_INFO info = {};
    if (!handle ||
        !::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &info, sizeof(info)) ||
        !(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // A Unix link opens as its target: its place tells it apart. Deleting through the handle
    // would remove the target.
    const std::wstring now = WyFinalPath::Of(handle.get());
    if (now.empty() || !WyFinalPath::IsSame(now, place)) return false;
    // The system refuses a folder that holds anything (ERROR_DIR_NOT_EMPTY).
    return WyFinalPath::MarkForDeletion(handle.get()) != FALSE;
}
