// TraceListing.cpp: WyTraceListing.
#include "TraceListing.h"

#include <windows.h>

#include "HostFiles.h"
#include "TraceFormat.h"
#include "TraceKinds.h"
#include "WyTraceVocabulary.h"

namespace WyTraceListing {

namespace {

using WyHostJson::Member;
using WyHostJson::Value;

const DWORD kMaxDocumentBytes = 256u << 20;  // far above any real listing; refuses a wrong file

Value TraceJson(const TraceEntry& entry, bool readFiles) {
    const CTraceData& trace = *entry.trace;
    Value one;
    one["index"] = entry.index;
    one["type"] = trace.m_nType;
    one["typename"] = WyTraceKinds::TypeName(trace.m_nType);
    if (entry.kept) one["kept"] = true;
    Value fields = Value::object();
    for (const auto& field : trace.m_mapString) fields[WyHostJson::Utf8(field.first)] = field.second;
    one["fields"] = std::move(fields);
    Value identity = Value::object();
    for (const auto& field : WyTraceIdentity::Of(trace, readFiles))
        identity[WyHostJson::Utf8(field.first)] = field.second;
    one["identity"] = std::move(identity);
    one["size"] = WyTraceFormat::Get(trace.m_mapNumber, TraceField::kFileSize);
    return one;
}

// One trace of a listing; false for a malformed entry.
bool ReadTrace(const std::wstring& item, const Value& value, ListedTrace* out) {
    const Value* index = Member(value, "index");
    const Value* type = Member(value, "type");
    const Value* fields = Member(value, "fields");
    const Value* identity = Member(value, "identity");
    const Value* kept = Member(value, "kept");
    if (!index || !index->is_number_integer() || !type || !type->is_number_integer() ||
        !fields || !fields->is_object() || !identity || !identity->is_object() ||
        (kept && !kept->is_boolean()))
        return false;
    CTraceData trace;
    trace.m_nType = type->get<int>();
    for (const auto& field : fields->items()) {
        if (!field.value().is_string()) return false;
        trace.m_mapString[WyHostJson::Wide(field.key())] = field.value().get<std::wstring>();
    }
    for (const auto& field : identity->items()) {
        if (!field.value().is_string()) return false;
        out->identity[WyHostJson::Wide(field.key())] = field.value().get<std::wstring>();
    }
    out->index = index->get<int>();
    out->type = trace.m_nType;
    out->kept = kept && kept->get<bool>();
    out->key = WyTraceIdentity::Key(item, trace);
    out->description = WyTraceFormat::Describe(trace);
    out->filePath = WyTraceFormat::Field(trace, TraceField::kFilePath);
    return true;
}

}  // namespace

Value ItemsJson(const std::vector<ItemResult>& results, bool withKept, bool readFiles) {
    Value items = Value::array();
    for (const ItemResult& item : results) {
        Value listed;
        listed["name"] = item.node->m_strName;
        listed["traces"] = Value::array();
        for (const TraceEntry& entry : item.traces)
            if (withKept || !entry.kept) listed["traces"].push_back(TraceJson(entry, readFiles));
        items.push_back(std::move(listed));
    }
    return items;
}

bool ReadItems(const Value* items, Listing* listing) {
    if (!items || !items->is_array()) return false;
    for (const Value& item : *items) {
        const Value* name = Member(item, "name");
        const Value* traces = Member(item, "traces");
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty() ||
            !traces || !traces->is_array())
            return false;
        const std::wstring itemName = name->get<std::wstring>();
        if (listing->traces.count(itemName)) continue;  // named twice: once is enough
        listing->items.push_back(itemName);
        std::vector<ListedTrace>& listed = listing->traces[itemName];
        for (const Value& value : *traces) {
            ListedTrace trace;
            if (!ReadTrace(itemName, value, &trace)) return false;
            listed.push_back(trace);
        }
    }
    return true;
}

bool ReadDocument(const std::wstring& path, const wchar_t* what, Value* document,
                  std::wstring* error) {
    std::string text;
    DWORD why = ERROR_SUCCESS;
    if (!WyHostFiles::ReadWholeFile(path, &text, &why, kMaxDocumentBytes)) {
        *error = why == ERROR_FILE_TOO_LARGE ? path + L" is too large to be " + what
                                             : L"cannot read " + std::wstring(what) + L" " + path;
        return false;
    }
    std::wstring parse;
    if (WyHostJson::Parse(text, document, &parse)) return true;
    *error = path + L" is " + parse;
    return false;
}

bool WriteDocument(const std::wstring& path, const wchar_t* what, const Value& document,
                   std::wstring* error) {
    std::wstring why;
    if (WyHostFiles::WriteFileReplacing(path, WyHostJson::Dump(document) + "\n", &why)) return true;
    *error = L"cannot write " + std::wstring(what) + L" " + path + L": " + why;
    return false;
}

}  // namespace WyTraceListing
