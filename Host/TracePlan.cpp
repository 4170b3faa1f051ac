// TracePlan.cpp: WyTracePlan.
#include "TracePlan.h"

#include <windows.h>

#include "HostFiles.h"
#include "HostOutput.h"
#include "HostJson.h"
#include "TraceFormat.h"
#include "TraceKinds.h"
#include "WyTraceVocabulary.h"

namespace WyTracePlan {

namespace {

const unsigned long long kPlanVersion = 1;
const DWORD kMaxPlanBytes = 64u << 20;  // far above any real plan; refuses a wrong file early

// Fields in name order (the map's order), each as name, a unit separator, value.
std::wstring IdentityOf(const std::wstring& item, int type,
                        const std::map<std::wstring, std::wstring>& fields) {
    std::wstring key = item + L'\x1e' + std::to_wstring(type);
    for (const auto& field : fields) key += L'\x1e' + field.first + L'\x1f' + field.second;
    return key;
}

bool ReadFileText(const std::wstring& path, std::string* text, std::wstring* error) {
    DWORD why = ERROR_SUCCESS;
    if (WyHostFiles::ReadWholeFile(path, text, &why, kMaxPlanBytes)) return true;
    *error = why == ERROR_FILE_TOO_LARGE ? path + L" is too large to be a plan"
                                         : L"cannot read the plan " + path;
    return false;
}

// Moved over the old plan, so that a link at its name is replaced, never written through.
bool WriteFileText(const std::wstring& path, const std::string& text, std::wstring* error) {
    std::wstring why;
    if (WyHostFiles::WriteFileReplacing(path, text, &why)) return true;
    *error = L"cannot write the plan " + path + L": " + why;
    return false;
}

using WyHostJson::Member;
using WyHostJson::Value;

// One trace of the plan's JSON; false for a malformed entry.
bool ReadTrace(const std::wstring& item, const Value& value, PlanTrace* out) {
    const Value* type = Member(value, "type");
    const Value* fields = Member(value, "fields");
    if (!type || !type->is_number_integer() || !fields || !fields->is_object()) return false;
    CTraceData trace;
    trace.m_nType = type->get<int>();
    for (const auto& field : fields->items()) {
        if (!field.value().is_string()) return false;
        trace.m_mapString[WyHostJson::Wide(field.key())] = field.value().get<std::wstring>();
    }
    out->identity = IdentityOf(item, trace.m_nType, trace.m_mapString);
    out->description = WyTraceFormat::Describe(trace);
    return true;
}

bool ReadItems(const Value* items, Plan* plan) {
    if (!items || !items->is_array()) return false;
    for (const Value& item : *items) {
        const Value* name = Member(item, "name");
        const Value* traces = Member(item, "traces");
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty() ||
            !traces || !traces->is_array())
            return false;
        const std::wstring itemName = name->get<std::wstring>();
        if (plan->traces.count(itemName)) continue;  // named twice: once is enough
        plan->items.push_back(itemName);
        std::vector<PlanTrace>& planned = plan->traces[itemName];
        for (const Value& value : *traces) {
            PlanTrace trace;
            if (!ReadTrace(itemName, value, &trace)) return false;
            planned.push_back(trace);
        }
    }
    return true;
}

}  // namespace

std::wstring Identity(const std::wstring& item, const CTraceData& trace) {
    return IdentityOf(item, trace.m_nType, trace.m_mapString);
}

bool Save(const std::wstring& path, const std::wstring& rules,
          const std::vector<ItemResult>& results, std::wstring* error) {
    Value json;
    json["plan"] = kPlanVersion;
    json["rules"] = rules;
    json["items"] = Value::array();
    for (const ItemResult& item : results) {
        Value planned;
        planned["name"] = item.node->m_strName;
        planned["traces"] = Value::array();
        for (const TraceEntry& entry : item.traces) {
            if (entry.kept) continue;
            const CTraceData& trace = *entry.trace;
            Value one;
            one["type"] = trace.m_nType;
            one["typename"] = WyTraceKinds::TypeName(trace.m_nType);
            Value fields = Value::object();
            for (const auto& field : trace.m_mapString)
                fields[WyHostJson::Utf8(field.first)] = field.second;
            one["fields"] = std::move(fields);
            one["size"] = WyTraceFormat::Get(trace.m_mapNumber, TraceField::kFileSize);
            planned["traces"].push_back(std::move(one));
        }
        json["items"].push_back(std::move(planned));
    }
    return WriteFileText(path, WyHostJson::Dump(json) + "\n", error);
}

bool Load(const std::wstring& path, Plan* plan, std::wstring* error) {
    std::string text;
    if (!ReadFileText(path, &text, error)) return false;
    Value document;
    std::wstring why;
    if (!WyHostJson::Parse(text, &document, &why)) {
        *error = path + L" is " + why;
        return false;
    }
    const Value* version = Member(document, "plan");
    const Value* rules = Member(document, "rules");
    if (!version || !version->is_number_unsigned() || version->get<unsigned long long>() != kPlanVersion ||
        !rules || !rules->is_string() || !ReadItems(Member(document, "items"), plan)) {
        *error = path + L" is not a plan written by wytrace scan --save";
        return false;
    }
    plan->rules = rules->get<std::wstring>();
    return true;
}

}  // namespace WyTracePlan
