// EmptiedFolders.h: CEmptiedFolders, the folders a clean removed files from, and their removal
// once the clean is done, for rules that ask for it. A folder goes only when it holds nothing at
// all (the system refuses to delete one that does), is no link, and the system still places it
// where the scan saw it; walking up, each parent goes the same way, never above its top.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class CEmptiedFolders {
public:
    void Clear() { m_mapPlace.clear(); }
    // A file of folder was removed; place is where the system placed the folder (its final
    // path) when the scan found the file.
    void Note(const std::wstring& folder, const std::wstring& place);
    bool IsEmpty() const { return m_mapPlace.empty(); }
    // Deepest first, each noted folder that is empty now goes, then its parent if that is empty
    // now, and so on up to the folder topOf gives for it: the top itself goes only with
    // includeTop, nothing above it ever, and nothing for a folder whose top is empty or does not
    // hold it. Returns the folders removed.
    std::vector<std::wstring> RemoveEmptied(
        const std::function<std::wstring(const std::wstring&)>& topOf, bool includeTop) const;

    // Deletes the folder through one handle when it is empty, no link, and placed at place.
    static bool RemoveIfEmpty(const std::wstring& folder, const std::wstring& place);

private:
    std::map<std::wstring, std::wstring> m_mapPlace;  // folder to its place at the scan
};
