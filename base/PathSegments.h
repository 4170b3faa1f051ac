// PathSegments.h: a path split at its "\" separators, as the wildcard walk and the importers'
// judgements see it: "C:\a\b\" gives "C:", "a", "b" (a trailing "\" adds no empty segment), a
// share path starts with two empty segments.
#pragma once

#include <string>
#include <vector>

namespace WyPathSegments {

inline std::vector<std::wstring> Split(const std::wstring& path) {
    std::vector<std::wstring> segments;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    while (segments.size() > 1 && segments.back().empty()) segments.pop_back();
    return segments;
}

}  // namespace WyPathSegments
