// LastScan.cpp: WyLastScan.
#include "LastScan.h"

#include <windows.h>
#include <shlobj.h>

#include "HostPaths.h"

namespace WyLastScan {

namespace {

using WyHostJson::Member;
using WyHostJson::Value;

const wchar_t kFileName[] = L"\\wytrace-lastscan.json";
const unsigned long long kVersion = 1;
const wchar_t kWhat[] = L"the last scan";

}  // namespace

std::wstring Path() {
    const std::wstring folder = WyHostPaths::UserDataFolder();
    return folder.empty() ? folder : folder + kFileName;
}

bool Save(const std::wstring& rules, const std::vector<ItemResult>& results, std::wstring* error) {
    const std::wstring folder = WyHostPaths::UserDataFolder();
    const int made = folder.empty() ? ERROR_PATH_NOT_FOUND
                                    : ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        *error = L"cannot record the last scan: no folder " + folder;
        return false;
    }
    Value json;
    json["lastscan"] = kVersion;
    json["rules"] = rules;
    // The engine's identities only: the key names the trace, and keeping one needs no more.
    json["items"] = WyTraceListing::ItemsJson(results, true, false);
    return WyTraceListing::WriteDocument(Path(), kWhat, json, error);
}

bool Load(WyTraceListing::Listing* listing, std::wstring* error) {
    const std::wstring path = Path();
    if (path.empty() || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = L"there is no last scan: run wytrace scan first";
        return false;
    }
    Value document;
    if (!WyTraceListing::ReadDocument(path, kWhat, &document, error)) return false;
    const Value* version = Member(document, "lastscan");
    const Value* rules = Member(document, "rules");
    if (!version || !version->is_number_unsigned() ||
        version->get<unsigned long long>() != kVersion || !rules || !rules->is_string() ||
        !WyTraceListing::ReadItems(Member(document, "items"), listing)) {
        *error = path + L" is not a last scan written by wytrace scan";
        return false;
    }
    listing->rules = rules->get<std::wstring>();
    return true;
}

}  // namespace WyLastScan
