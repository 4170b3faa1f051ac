// KeepList.cpp: WyKeepList.
#include "KeepList.h"

#include <windows.h>
#include <shlobj.h>

#include "HostFiles.h"
#include "HostOutput.h"
#include "HostPaths.h"

namespace WyKeepList {

namespace {

const wchar_t kFileName[] = L"\\wytrace-keep.txt";

}  // namespace

std::wstring Path() {
    const std::wstring folder = WyHostPaths::UserDataFolder();
    return folder.empty() ? folder : folder + kFileName;
}

bool Load(std::vector<CKeepPattern>* rules, std::wstring* error) {
    rules->clear();
    const std::wstring path = Path();
    if (path.empty()) return true;  // no application-data folder: nothing was ever kept there
    std::string bytes;
    DWORD code = ERROR_SUCCESS;
    if (!WyHostFiles::ReadWholeFile(path, &bytes, &code)) {
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
        *error = L"cannot read the keep list " + path + L" (error " + std::to_wstring(code) + L")";
        return false;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::wstring line = FromUtf8(bytes.substr(start, end - start));
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        CKeepPattern rule;
        std::wstring unused;
        if (!line.empty() && CKeepPattern::Parse(line, false, &rule, &unused))
            rules->push_back(rule);
        start = end + 1;
    }
    return true;
}

bool Save(const std::vector<CKeepPattern>& rules, std::wstring* error) {
    const std::wstring folder = WyHostPaths::UserDataFolder();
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
    std::wstring why;
    if (WyHostFiles::WriteFileReplacing(Path(), bytes, &why)) return true;
    *error = L"cannot write " + Path() + L": " + why;
    return false;
}

}  // namespace WyKeepList
