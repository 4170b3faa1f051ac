// PathUtils.cpp: path canonicalisation, containment and folder creation (see PathUtils.h).
#include "PathUtils.h"

#include <cwctype>
#include <vector>

namespace WyPath {

namespace {

// Plain Win32 file calls refuse folder paths from about 248 characters on.
const size_t kLongPathThreshold = 240;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// Length of the part of a canonical path that cannot be created: "C:\", "\\?\C:\",
// "\\server\share\" or "\\?\UNC\server\share\". 0 when the form is not recognised.
size_t RootLength(const std::wstring& full) {
    auto afterShare = [&](size_t start) -> size_t {
        size_t server = full.find(L'\\', start);
        if (server == std::wstring::npos) return 0;
        size_t share = full.find(L'\\', server + 1);
        return share == std::wstring::npos ? full.size() : share + 1;
    };
    auto afterDrive = [&](size_t start) -> size_t {
        if (full.size() < start + 2 || !iswalpha(full[start]) || full[start + 1] != L':')
            return 0;
        return full.size() > start + 2 && full[start + 2] == L'\\' ? start + 3 : start + 2;
    };
    if (StartsWith(full, L"\\\\?\\UNC\\")) return afterShare(8);
    if (StartsWith(full, L"\\\\?\\")) return afterDrive(4);
    if (StartsWith(full, L"\\\\")) return afterShare(2);
    return afterDrive(0);
}

}  // namespace

bool IsDriveAbsolute(const wchar_t* path) {
    return path && iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

bool Canonicalize(const wchar_t* path, std::wstring* full) {
    if (!path || !*path) return false;
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = GetFullPathNameW(path, static_cast<DWORD>(buffer.size()), buffer.data(),
                                        nullptr);
        if (length == 0) return false;
        if (length < buffer.size()) {
            full->assign(buffer.data(), length);
            return true;
        }
        buffer.resize(length + 1);
    }
    return false;
}

bool IsStrictlyInside(const std::wstring& full, const std::wstring& folder) {
    if (folder.empty() || full.size() <= folder.size() + 1) return false;
    if (full[folder.size()] != L'\\') return false;
    // A trailing backslash names a folder, not a file inside it.
    if (full.back() == L'\\') return false;
    return CompareStringOrdinal(full.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

std::wstring ToLongForm(const std::wstring& full) {
    if (full.size() < kLongPathThreshold || StartsWith(full, L"\\\\?\\")) return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    if (IsDriveAbsolute(full.c_str())) return L"\\\\?\\" + full;
    return full;
}

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(ToLongForm(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderTree(const wchar_t* folder) {
    std::wstring full;
    if (!Canonicalize(folder, &full)) return false;
    size_t root = RootLength(full);
    if (root == 0) return false;
    // A drive root keeps its backslash: "C:" alone names the current folder of drive C.
    while (full.size() > root && full.back() == L'\\') full.pop_back();
    if (IsDirectory(full)) return true;
    // Each ancestor in turn; one that exists already just fails, the last check decides.
    for (size_t slash = full.find(L'\\', root); slash != std::wstring::npos;
         slash = full.find(L'\\', slash + 1))
        CreateDirectoryW(ToLongForm(full.substr(0, slash)).c_str(), nullptr);
    CreateDirectoryW(ToLongForm(full).c_str(), nullptr);
    return IsDirectory(full);
}

}  // namespace WyPath
