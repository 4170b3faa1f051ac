// LeftFiles.cpp: CLeftFiles (see LeftFiles.h).
#include "LeftFiles.h"

#include "UniqueHandle.h"

namespace {

const size_t kLongPathChars = MAX_PATH;

// Names of a folder are one name in any case.
std::wstring Folded(const std::wstring& text) {
    std::wstring folded = text;
    if (!folded.empty())
        ::CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    return folded;
}

std::wstring LongForm(const std::wstring& path) {
    if (path.size() < kLongPathChars || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    return L"\\\\?\\" + path;
}

}  // namespace

const CLeftFiles::Listing& CLeftFiles::ListingOf(const std::wstring& folder) {
    const std::wstring key = Folded(folder);
    auto found = m_listings.find(key);
    if (found != m_listings.end()) return found->second;
    Listing& listing = m_listings[key];
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileExW(LongForm(folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        // No folder: nothing of it is left. One that cannot be read says nothing.
        const DWORD error = ::GetLastError();
        listing.known = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return listing;
    }
    listing.known = true;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        listing.names.emplace(Folded(data.cFileName), data.dwFileAttributes);
    } while (::FindNextFileW(find.get(), &data));
    return listing;
}

WyTraceKinds::DiskCheck CLeftFiles::Check(const std::wstring& path) {
    WyTraceKinds::DiskCheck check;
    const size_t slash = path.find_last_of(L'\\');
    if (path.empty() || slash == std::wstring::npos || slash + 1 >= path.size()) return check;
    const Listing& listing = ListingOf(path.substr(0, slash));
    if (!listing.known) return check;
    auto name = listing.names.find(Folded(path.substr(slash + 1)));
    if (name == listing.names.end()) {
        check.presence = WyTraceKinds::Presence::kGone;
        return check;
    }
    check.presence = WyTraceKinds::Presence::kStillThere;
    check.reason = WyTraceKinds::WhyFileStays(LongForm(path), name->second);
    return check;
}
