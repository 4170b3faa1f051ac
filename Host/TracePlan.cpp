// TracePlan.cpp: WyTracePlan.
#include "TracePlan.h"

#include <windows.h>

#include <map>
#include <set>

#include "FinalPath.h"
#include "HostFiles.h"
#include "ScanFlow.h"
#include "TraceFormat.h"
#include "TraceIdentity.h"
#include "WyTraceVocabulary.h"

namespace WyTracePlan {

namespace {

using WyHostJson::Member;
using WyHostJson::Value;

// 2: traces carry their identity. A plan of version 1 named traces by their fields alone, so
// that a replaced file passed for the planned one: it is refused.
const unsigned long long kPlanVersion = 2;
const wchar_t kWhat[] = L"the plan";

const wchar_t kNewSincePlan[] = L"new since the plan";
const wchar_t kChangedSincePlan[] = L"changed since the plan";
const int kFileType = 1;

// Whether a plan trace that the scan did not find may still be there: a file that is, or a
// trace of an item whose scan held back, passed over or could not read something.
bool MayStillBeThere(const WyTraceListing::ListedTrace& planned, const ItemResult& item) {
    if (planned.type == kFileType && !planned.filePath.empty())
        return ::GetFileAttributesW(WyHostFiles::LiteralForm(planned.filePath).c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    for (const wchar_t* statistic : {TraceField::kHeldBack, TraceField::kPassedOver, TraceField::kInUse})
        if (WyTraceFormat::Get(item.totals, statistic)) return true;
    return false;
}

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

void Apply(ITraceItemMgr* mgr, const Plan& plan, std::vector<ItemResult>* results, Outcome* outcome) {
    for (ItemResult& item : *results) {
        const std::wstring& name = item.node->m_strName;
        auto listed = plan.traces.find(name);
        if (listed == plan.traces.end()) continue;
        std::map<std::wstring, const WyTraceListing::ListedTrace*> planned;
        for (const WyTraceListing::ListedTrace& trace : listed->second) planned.emplace(trace.key, &trace);
        std::set<std::wstring> found;
        for (TraceEntry& entry : item.traces) {
            const std::wstring key = WyTraceIdentity::Key(name, *entry.trace);
            found.insert(key);
            if (entry.kept) continue;  // the keep list's, or --older-than's
            auto match = planned.find(key);
            if (match != planned.end() &&
                WyTraceIdentity::Holds(match->second->identity, WyTraceIdentity::Of(*entry.trace, true)))
                continue;
            WyScanFlow::Keep(mgr, item, &entry);
            entry.reason = match == planned.end() ? kNewSincePlan : kChangedSincePlan;
            if (match != planned.end()) outcome->changed.push_back(match->second->description);
        }
        for (const WyTraceListing::ListedTrace& trace : listed->second) {
            if (found.count(trace.key)) continue;
            (MayStillBeThere(trace, item) ? outcome->notOffered : outcome->goneAlready)
                .push_back(trace.description);
        }
    }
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
