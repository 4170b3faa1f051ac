// TraceFilter.cpp: the named filters of the rules document and how one filter judges a value.
#include "TraceAtoms/TraceFilter.h"

#include <tinyxml2.h>

#include <new>
#include <utility>

#include "TraceAtoms/TraceText.h"

namespace {

// Only A-Z fold, so that a judgement does not depend on the machine's locale. The filter's text
// is folded once when it is declared; a candidate is folded code unit by code unit as it is
// compared, with no copy.
wchar_t FoldAscii(wchar_t c) {
    // 'Q' becomes 'q', while a letter such as 'Ä' is returned as it is and matches only itself.
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Folding never changes the length, so the matchers may compare the folded length with that of an
// unfolded candidate.
std::wstring FoldAscii(const std::wstring& text) {
    std::wstring folded(text);
    for (wchar_t& c : folded) c = FoldAscii(c);
    return folded;
}

// The candidate value (not folded) and its length, judged against folded filter text.
struct Candidate {
    // Borrowed from the caller of MatchFilter and valid only during that call.
    const wchar_t* text;
    size_t length;
};

// Whether the candidate, from position at on, begins with the folded text.
bool MatchesAt(const Candidate& value, size_t at, const std::wstring& folded) {
    // The first test keeps the unsigned subtraction from wrapping. With length 5 and at 3, two
    // units remain, so a text of three is refused before anything is read past the end.
    if (at > value.length || folded.size() > value.length - at) return false;
    for (size_t i = 0; i < folded.size(); ++i) {
        if (FoldAscii(value.text[at + i]) != folded[i]) return false;
    }
    return true;
}

bool Occurs(const Candidate& value, const std::wstring& folded) {
    if (folded.size() > value.length) return false;
    // The last start still leaves room for the whole text: "cd" in "abcd" is tried at 0, 1 and 2.
    for (size_t at = 0; at + folded.size() <= value.length; ++at) {
        if (MatchesAt(value, at, folded)) return true;
    }
    return false;
}

bool IsEqual(const Candidate& value, const std::wstring& folded) {
    return value.length == folded.size() && MatchesAt(value, 0, folded);
}
bool IsNotEqual(const Candidate& value, const std::wstring& folded) {
    return !IsEqual(value, folded);
}
// Whether the value begins with the text.
bool BeginsWith(const Candidate& value, const std::wstring& folded) {
    return MatchesAt(value, 0, folded);
}
bool EndsWith(const Candidate& value, const std::wstring& folded) {
    // Needed before the subtraction, which would wrap for a text longer than the value. With
    // lengths 7 and 3 the comparison starts at 4.
    if (folded.size() > value.length) return false;
    return MatchesAt(value, value.length - folded.size(), folded);
}
bool Contains(const Candidate& value, const std::wstring& folded) {
    return Occurs(value, folded);
}
bool Excludes(const Candidate& value, const std::wstring& folded) {
    return !Occurs(value, folded);
}

}  // namespace

struct TraceFilterRelation {
    const wchar_t* name;
    bool (*matches)(const Candidate& value, const std::wstring& folded);
};

namespace {

// Static, so the pointer a filter keeps to its entry stays valid when the filter is copied or
// moved.
const TraceFilterRelation kRelations[] = {
    {L"is", IsEqual},          {L"is not", IsNotEqual}, {L"begin with", BeginsWith},
    {L"end with", EndsWith},   {L"contains", Contains}, {L"excludes", Excludes},
};

// The name must match exactly, case included. For any other name the filter gets a null relation:
// it still loads, but MatchFilter refuses to judge with it.
const TraceFilterRelation* FindRelation(const std::wstring& name) {
    for (const TraceFilterRelation& relation : kRelations) {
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

// All five attributes must be present and not empty, or the filter is left untouched. Only the
// exact action "include" sets the include flag; any other text, "Include" among them, clears it.
BOOL ReadFilter(const tinyxml2::XMLElement* element, std::wstring* name, TraceFilter* filter) {
    std::wstring column, relation, value, action;
    if (!ReadRequired(element, "name", name) || !ReadRequired(element, "column", &column) ||
        !ReadRequired(element, "relation", &relation) ||
        !ReadRequired(element, "value", &value) || !ReadRequired(element, "action", &action))
        return FALSE;
    *filter = TraceFilter(std::move(column), std::move(relation), std::move(value),
                          action == L"include");
    return TRUE;
}

}  // namespace

// The relation lookup and the folding read the members, because the parameters have already been
// moved from. Members are initialized in the order the class declares them, so these two must stay
// declared after the texts they read.
TraceFilter::TraceFilter(std::wstring column, std::wstring relation, std::wstring value,
                         BOOL include)
    : m_strColumn(std::move(column)),
      m_strRelation(std::move(relation)),
      m_strValue(std::move(value)),
      m_bInclude(include),
      m_pRelation(FindRelation(m_strRelation)),
      m_strFoldedValue(FoldAscii(m_strValue)) {}

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialization.
TraceFilterMap& FilterTable() {
    static TraceFilterMap table;
    return table;
}

volatile LONG g_nFiltersVersion = 0;

}  // namespace

// Hands out the table for changing and counts that as a new version, before the change is made.
// Changes made later through a kept reference are not counted, so it should be asked for again
// each time.
TraceFilterMap& GetTraceFilters() {
    ::InterlockedIncrement(&g_nFiltersVersion);
    return FilterTable();
}

const TraceFilterMap& TraceFilters() { return FilterTable(); }

unsigned long TraceFiltersVersion() { return static_cast<unsigned long>(g_nFiltersVersion); }

// Adds to the table without clearing it; a name already there is replaced. When a filter is
// malformed, loading stops and those read before it stay. A missing or empty list fails before the
// version is touched.
BOOL LoadFilters(const tinyxml2::XMLElement* filters) {
    if (!filters) return FALSE;
    const tinyxml2::XMLElement* element = filters->FirstChildElement("filter");
    if (!element) return FALSE;
    try {
        TraceFilterMap& table = GetTraceFilters();
        for (; element; element = element->NextSiblingElement("filter")) {
            std::wstring name;
            TraceFilter filter;
            if (!ReadFilter(element, &name, &filter)) return FALSE;
            table[name] = std::move(filter);
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// FALSE means that no judgement was possible, and *matched is then left as it was. On TRUE it
// holds the bare result of the relation; the include flag plays no part here and is left to the
// caller.
BOOL MatchFilter(const TraceFilter& filter, const wchar_t* value, BOOL* matched) {
    if (!value || !matched || !filter.m_pRelation) return FALSE;
    *matched = filter.m_pRelation->matches(Candidate{value, wcslen(value)},
                                           filter.m_strFoldedValue);
    return TRUE;
}
