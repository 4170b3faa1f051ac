// HostFiles.cpp: WyHostFiles.
#include "HostFiles.h"

#include <windows.h>

#include "FinalPath.h"
#include "UniqueHandle.h"

namespace WyHostFiles {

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
