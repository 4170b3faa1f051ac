// TracePlan.cpp: WyTracePlan.
#include "TracePlan.h"

#include <windows.h>

#include "FinalPath.h"
#include "HostFiles.h"

namespace WyTracePlan {

namespace {

using WyHostJson::Member;
using WyHostJson::Value;

// 2: traces carry their identity. A plan of version 1 named traces by their fields alone, so
// that a replaced file passed for the planned one: it is refused.
const unsigned long long kPlanVersion = 2;
const wchar_t kWhat[] = L"the plan";

bool IsPlan(const Value& document) {
    const Value* version = Member(document, "plan");
    return version && version->is_number_unsigned();
}

}  // namespace

bool Save(const std::wstring& path, const std::wstring& rules, const std::wstring& olderThan,
          const std::vector<ItemResult>& results, std::wstring* error) {
    Value json;
    json["plan"] = kPlanVersion;
    json["rules"] = rules;
    if (!olderThan.empty()) json["older_than"] = olderThan;
    json["items"] = WyTraceListing::ItemsJson(results, false, true);
    return WyTraceListing::WriteDocument(path, kWhat, json, error);
}

bool Load(const std::wstring& path, Plan* plan, std::wstring* error) {
    Value document;
    if (!WyTraceListing::ReadDocument(path, kWhat, &document, error)) return false;
    if (IsPlan(document) && document["plan"].get<unsigned long long>() < kPlanVersion) {
        *error = path + L" was written by an older wytrace, which did not record what each trace"
                        L" is: run wytrace scan --save again";
        return false;
    }
    const Value* version = Member(document, "plan");
    const Value* rules = Member(document, "rules");
    const Value* olderThan = Member(document, "older_than");
    if (!IsPlan(document) || version->get<unsigned long long>() != kPlanVersion || !rules ||
        !rules->is_string() || (olderThan && !olderThan->is_string()) ||
        !WyTraceListing::ReadItems(Member(document, "items"), plan)) {
        *error = path + L" is not a plan written by wytrace scan --save";
        return false;
    }
    plan->rules = rules->get<std::wstring>();
    if (olderThan) plan->olderThan = olderThan->get<std::wstring>();
    return true;
}

bool RemoveOlder(const std::wstring& path, bool* removed, std::wstring* error) {
    *removed = false;
    Value document;
    std::wstring unread;
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;  // none
    if (!WyTraceListing::ReadDocument(path, kWhat, &document, &unread) || !IsPlan(document))
        return true;  // not a plan of ours: not this command's to remove
    std::wstring why;
    if (WyHostFiles::WriteFileReplacing(path, std::string(), &why) &&
        WyFinalPath::DeleteFileItself(path)) {
        *removed = true;
        return true;
    }
    *error = L"the older plan " + path + L" could not be removed: " +
             (why.empty() ? std::wstring(L"it cannot be deleted") : why);
    return false;
}

}  // namespace WyTracePlan
