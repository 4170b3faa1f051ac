// TracePlan.cpp: WyTracePlan.
#include "TracePlan.h"

#include <windows.h>

#include "HostFiles.h"
#include "HostOutput.h"
#include "JsonReader.h"
#include "JsonWriter.h"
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

// One trace of the plan's JSON; false for a malformed entry.
bool ReadTrace(const std::wstring& item, const CJsonValue& value, PlanTrace* out) {
    const CJsonValue& fields = value[L"fields"];
    if (!value[L"type"].IsNumber() || !fields.IsObject()) return false;
    CTraceData trace;
    trace.m_nType = static_cast<int>(value[L"type"].Number());
    for (const auto& field : fields.Members()) {
        if (!field.second.IsString()) return false;
        trace.m_mapString[field.first] = field.second.Text();
    }
    out->identity = IdentityOf(item, trace.m_nType, trace.m_mapString);
    out->description = WyTraceFormat::Describe(trace);
    return true;
}

bool ReadItems(const CJsonValue& items, Plan* plan) {
    if (!items.IsArray()) return false;
    for (const CJsonValue& item : items.Items()) {
        const CJsonValue& name = item[L"name"];
        if (!name.IsString() || name.Text().empty() || !item[L"traces"].IsArray()) return false;
        if (plan->traces.count(name.Text())) continue;  // named twice: once is enough
        plan->items.push_back(name.Text());
        std::vector<PlanTrace>& traces = plan->traces[name.Text()];
        for (const CJsonValue& value : item[L"traces"].Items()) {
            PlanTrace trace;
            if (!ReadTrace(name.Text(), value, &trace)) return false;
            traces.push_back(trace);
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
    CJsonWriter json;
    json.BeginObject();
    json.Key(L"plan").Number(kPlanVersion);
    json.Key(L"rules").String(rules);
    json.Key(L"items").BeginArray();
    for (const ItemResult& item : results) {
        json.BeginObject();
        json.Key(L"name").String(item.node->m_strName);
        json.Key(L"traces").BeginArray();
        for (const TraceEntry& entry : item.traces) {
            if (entry.kept) continue;
            const CTraceData& trace = *entry.trace;
            json.BeginObject();
            json.Key(L"type").Int(trace.m_nType);
            json.Key(L"typename").String(WyTraceKinds::TypeName(trace.m_nType));
            json.Key(L"fields").BeginObject();
            for (const auto& field : trace.m_mapString) json.Key(field.first).String(field.second);
            json.EndObject();
            json.Key(L"size").Number(WyTraceFormat::Get(trace.m_mapNumber, TraceField::kFileSize));
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return WriteFileText(path, json.Text() + "\n", error);
}

bool Load(const std::wstring& path, Plan* plan, std::wstring* error) {
    std::string text;
    if (!ReadFileText(path, &text, error)) return false;
    CJsonValue document;
    std::wstring why;
    if (!CJsonValue::Parse(text, &document, &why)) {
        *error = path + L" is " + why;
        return false;
    }
    if (!document.IsObject() || document[L"plan"].Number() != kPlanVersion ||
        !document[L"rules"].IsString() || !ReadItems(document[L"items"], plan)) {
        *error = path + L" is not a plan written by wytrace scan --save";
        return false;
    }
    plan->rules = document[L"rules"].Text();
    return true;
}

}  // namespace WyTracePlan
