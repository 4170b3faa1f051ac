// LongPath.h: the form a path is handed to the system in: from 260 code units on, the "\\?\"
// form ("\\?\UNC\" for a share), which lifts the MAX_PATH limit.
#pragma once

#include <string>

namespace WyLongPath {

const size_t kLongPathChars = 260;  // from here on the "\\?\" form is needed

inline std::wstring Form(const std::wstring& path) {
    if (path.size() < kLongPathChars || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

}  // namespace WyLongPath
