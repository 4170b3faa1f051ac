// TraceFilter.cpp: the named filters of the rules document and how one filter judges a value.
#include "TraceAtoms/TraceFilter.h"

#include <tinyxml2.h>

#include <new>

#include "TraceAtoms/TraceText.h"

namespace {

// Only A-Z fold, so that a judgement does not depend on the machine's locale.
std::wstring FoldAscii(const std::wstring& text) {
    std::wstring folded(text);
    for (wchar_t& c : folded) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return folded;
}

bool IsEqual(const std::wstring& value, const std::wstring& text) { return value == text; }
bool IsNotEqual(const std::wstring& value, const std::wstring& text) { return value != text; }
bool BeginsWith(const std::wstring& value, const std::wstring& text) {
    return value.find(text) == 0;
}
bool EndsWith(const std::wstring& value, const std::wstring& text) {
    if (text.size() > value.size()) return false;
    return value.compare(value.size() - text.size(), text.size(), text) == 0;
}
bool Contains(const std::wstring& value, const std::wstring& text) {
    return value.find(text) != std::wstring::npos;
}
bool Excludes(const std::wstring& value, const std::wstring& text) {
    return value.find(text) == std::wstring::npos;
}

struct Relation {
    const wchar_t* name;
    bool (*matches)(const std::wstring& value, const std::wstring& text);
};

const Relation kRelations[] = {
    {L"is", IsEqual},          {L"is not", IsNotEqual}, {L"begin with", BeginsWith},
    {L"end with", EndsWith},   {L"contains", Contains}, {L"excludes", Excludes},
};

const Relation* FindRelation(const std::wstring& name) {
    for (const Relation& relation : kRelations) {
        if (name == relation.name) return &relation;
    }
    return nullptr;
}

// A required, non-empty UTF-8 attribute.
BOOL ReadRequired(const tinyxml2::XMLElement* element, const char* name, std::wstring* out) {
    const char* text = element->Attribute(name);
    if (!text || !*text) return FALSE;
    return Utf8ToWide(text, out);
}

BOOL ReadFilter(const tinyxml2::XMLElement* element, std::wstring* name, TraceFilter* filter) {
    std::wstring action;
    if (!ReadRequired(element, "name", name) ||
        !ReadRequired(element, "column", &filter->m_strColumn) ||
        !ReadRequired(element, "relation", &filter->m_strRelation) ||
        !ReadRequired(element, "value", &filter->m_strValue) ||
        !ReadRequired(element, "action", &action))
        return FALSE;
    filter->m_bInclude = action == L"include";
    return TRUE;
}

}  // namespace

TraceFilterMap& GetTraceFilters() {
    static TraceFilterMap table;
    return table;
}

BOOL LoadFilters(const tinyxml2::XMLElement* filters) {
    if (!filters) return FALSE;
    const tinyxml2::XMLElement* element = filters->FirstChildElement("filter");
    if (!element) return FALSE;
    try {
        for (; element; element = element->NextSiblingElement("filter")) {
            std::wstring name;
            TraceFilter filter;
            if (!ReadFilter(element, &name, &filter)) return FALSE;
            GetTraceFilters()[name] = filter;
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL MatchFilter(const TraceFilter& filter, const wchar_t* value, BOOL* matched) {
    if (!value || !matched) return FALSE;
    const Relation* relation = FindRelation(filter.m_strRelation);
    if (!relation) return FALSE;
    try {
        *matched = relation->matches(FoldAscii(value), FoldAscii(filter.m_strValue));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}
