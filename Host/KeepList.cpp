// KeepList.cpp: WyKeepList.
#include "KeepList.h"

#include <windows.h>
#include <shlobj.h>

#include "FinalPath.h"
#include "UniqueHandle.h"
#include "HostOutput.h"

namespace WyKeepList {

namespace {

const wchar_t kFolder[] = L"\\Halvorn\\Sweepkit";
const wchar_t kFileName[] = L"\\wytrace-keep.txt";

std::wstring Folder() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return std::wstring();
    return std::wstring(appData) + kFolder;
}

bool ReadAll(const std::wstring& path, std::string* bytes) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    char buffer[4096];
    DWORD done = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &done, nullptr) && done)
        bytes->append(buffer, done);
    return true;
}

}  // namespace

std::wstring Path() {
    const std::wstring folder = Folder();
    return folder.empty() ? folder : folder + kFileName;
}

std::vector<CKeepPattern> Load() {
    std::vector<CKeepPattern> rules;
    std::string bytes;
    if (Path().empty() || !ReadAll(Path(), &bytes)) return rules;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::wstring line = FromUtf8(bytes.substr(start, end - start));
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        CKeepPattern rule;
        std::wstring error;
        if (!line.empty() && CKeepPattern::Parse(line, false, &rule, &error)) rules.push_back(rule);
        start = end + 1;
    }
    return rules;
}

bool Save(const std::vector<CKeepPattern>& rules, std::wstring* error) {
    const std::wstring folder = Folder();
    if (folder.empty()) {
        *error = L"the application-data folder is unknown";
        return false;
    }
    const int made = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        *error = L"cannot create " + folder;
        return false;
    }
    std::string bytes;
    for (const CKeepPattern& rule : rules) bytes += ToUtf8(rule.Text()) + "\r\n";
    // Written beside and moved over, so that a failed write leaves the old list whole. A
    // leftover copy goes first, through a checked handle, and the copy is made only as a new
    // name: a link in its place is neither written through nor deleted through.
    const std::wstring path = Path(), temporary = Path() + L".new";
    if (!WyFinalPath::DeleteFileItself(temporary)) {
        *error = L"cannot replace " + temporary + L" (a link or a file in use)";
        return false;
    }
    UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool opened = static_cast<bool>(file);
    DWORD done = 0;
    const bool written =
        opened && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done,
                            nullptr) && done == bytes.size();
    file.Close();
    if (!written || !::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        if (opened) WyFinalPath::DeleteFileItself(temporary);
        *error = L"cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace WyKeepList
