// SideFileVfs.cpp: CSideFileVfs. The file system is the long-path one with its open and delete
// wrapped; each database it opens leaves its final path here, for its side files' checks.
#include "Common/SideFileVfs.h"

#include <sqlite3.h>
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "FinalPath.h"
#include "UniqueHandle.h"

namespace {

const char kName[] = "wytrace-sidefile";
const char kBaseName[] = "win32-longpath";
const char* const kSideSuffixes[] = {"-journal", "-wal"};

sqlite3_vfs* g_pBase = nullptr;

// Where the system placed each database opened through this file system, by SQLite's name of
// it; the latest open of a name counts.
std::mutex g_lock;
std::map<std::string, std::wstring> g_mapPlaces;

std::wstring Wide(const char* utf8) {
    const int chars = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (chars <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], chars);
    wide.resize(static_cast<size_t>(chars) - 1);
    return wide;
}

// Where a side file of that name must be: beside its database's final path. Empty when the
// name is no side file of a database opened here.
std::wstring ExpectedPlace(const char* name) {
    const std::string text = name;
    for (const char* suffix : kSideSuffixes) {
        const std::string tail = suffix;
        if (text.size() <= tail.size() ||
            text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = g_mapPlaces.find(text.substr(0, text.size() - tail.size()));
        if (found != g_mapPlaces.end()) return found->second + Wide(suffix);
    }
    return std::wstring();
}

std::wstring PlaceOf(sqlite3_file* file) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!file->pMethods || !file->pMethods->xFileControl ||
        file->pMethods->xFileControl(file, SQLITE_FCNTL_WIN32_GET_HANDLE, &handle) != SQLITE_OK)
        return std::wstring();
    return WyFinalPath::Of(handle);
}

int CheckedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                int* outFlags) {
    const int rc = g_pBase->xOpen(vfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !name) return rc;
    try {
        if (flags & SQLITE_OPEN_MAIN_DB) {
            const std::wstring place = PlaceOf(file);
            std::lock_guard<std::mutex> lock(g_lock);
            g_mapPlaces[name] = place;
            return rc;
        }
        if (!(flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) return rc;
        const std::wstring expected = ExpectedPlace(name);
        const std::wstring place = PlaceOf(file);
        if (!expected.empty() && !place.empty() && WyFinalPath::IsSame(place, expected))
            return rc;
    } catch (...) {
        // Not checked: not used.
    }
    file->pMethods->xClose(file);
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
}

int CheckedDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    std::wstring expected;
    try {
        expected = ExpectedPlace(name);
    } catch (...) {
        return SQLITE_IOERR_DELETE;
    }
    if (expected.empty()) return g_pBase->xDelete(vfs, name, syncDir);
    // Deleted through a handle once it shows the file beside the database, never by name.
    UniqueFile file(WyFinalPath::OpenNoFollow(WyFinalPath::ExtendedForm(Wide(name)),
                                              DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (!file) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? SQLITE_IOERR_DELETE_NOENT
                   : SQLITE_IOERR_DELETE;
    }
    if (WyFinalPath::IsLinkOrUnknown(file.get()) ||
        !WyFinalPath::IsSame(WyFinalPath::Of(file.get()), expected) ||
        !WyFinalPath::MarkForDeletion(file.get()))
        return SQLITE_IOERR_DELETE;
    return SQLITE_OK;
}

sqlite3_vfs* Build() {
    g_pBase = sqlite3_vfs_find(kBaseName);
    if (!g_pBase) return nullptr;
    static sqlite3_vfs vfs = *g_pBase;  // its file size, limits and other methods, as they are
    vfs.pNext = nullptr;
    vfs.zName = kName;
    vfs.xOpen = CheckedOpen;
    vfs.xDelete = CheckedDelete;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

}  // namespace

const char* CSideFileVfs::Name() {
    static sqlite3_vfs* const vfs = Build();
    return vfs ? vfs->zName : nullptr;
}
