// HostFiles.cpp: WyHostFiles.
#include "HostFiles.h"

#include <windows.h>

#include "FinalPath.h"
#include "UniqueHandle.h"

namespace WyHostFiles {

std::wstring LiteralForm(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes, DWORD* error,
                   unsigned long long limit) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.get(), &size)) {
        *error = ::GetLastError();
        return false;
    }
    *error = ERROR_FILE_TOO_LARGE;
    if (static_cast<unsigned long long>(size.QuadPart) > limit) return false;
    bytes->clear();
    char buffer[65536];
    DWORD done = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &done, nullptr)) {
        if (done == 0) {
            *error = ERROR_SUCCESS;
            return true;
        }
        if (bytes->size() + done > limit) return false;  // it grew past the limit meanwhile
        bytes->append(buffer, done);
    }
    *error = ::GetLastError();
    return false;
}

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes, std::wstring* why) {
    const std::wstring temporary = path + L".new";
    if (!WyFinalPath::DeleteFileItself(temporary)) {
        *why = temporary + L" is in the way (a link or a file in use)";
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
    if (written && ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    *why = !opened    ? L"cannot make " + temporary
           : written  ? L"cannot move " + temporary + L" over it"
                      : L"cannot write " + temporary;
    if (opened) WyFinalPath::DeleteFileItself(temporary);
    return false;
}

}  // namespace WyHostFiles
