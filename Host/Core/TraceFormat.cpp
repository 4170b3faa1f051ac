// TraceFormat.cpp: WyTraceFormat.
#include "TraceFormat.h"

#include <cwchar>

#include "RegistryValue.h"
#include "WyTraceVocabulary.h"

namespace WyTraceFormat {

namespace {

// Per trace type: the text fields that say where it is, and what joins them. Types 6 to 8 say
// no place or one of their own: kFixedText and DescribeAddress word them.
struct DescribeRule {
    int type;
    const wchar_t* fields[4];
    const wchar_t* joint;
};
const DescribeRule kDescribe[] = {
    {1, {TraceField::kFilePath}, L""},
    {2, {TraceField::kRegPath, TraceField::kRegValue}, L" : "},
    {3, {TraceField::kFilePath, TraceField::kAppName, TraceField::kKeyName, TraceField::kString},
     L" | "},
    {4, {TraceField::kFilePath, TraceField::kTableName}, L" | "},
    {5, {TraceField::kFilePath, TraceField::kNodePath, TraceField::kAttribute, TraceField::kValue},
     L" | "},
};

// Traces that say nothing of a place: the clipboard, the saved form entries.
struct FixedText {
    int type;
    const wchar_t* text;
};
const FixedText kFixedText[] = {{6, L"clipboard holds data"}, {7, L"saved form entries"}};

// A registry value's name as a line can show it: the key's unnamed value, which an empty name
// would hide, by a word; control characters (a NUL, a line break) escaped, so that a name is
// never shown as another ("Plain\0Hidden" as "Plain").
std::wstring RegValueText(const std::wstring& name) {
    return name.empty() ? L"(default)" : WyRegistryValue::VisibleName(name);
}

// A browser address, with where it was found: its typed value or its history entry.
std::wstring DescribeAddress(const CTraceData& trace) {
    const bool typed = trace.m_mapString.count(TraceField::kValueName) != 0;
    return Field(trace, TraceField::kUrl) + (typed ? L"  (typed)" : L"  (visited)");
}

// A browser profile's trace: its profile, its kind and what it is of, with the detail.
std::wstring DescribeBrowserTrace(const CTraceData& trace) {
    std::wstring text = Field(trace, TraceField::kProfile) + L" | " +
                        Field(trace, TraceField::kDataKind) + L" | " + Field(trace, TraceField::kEntry);
    const std::wstring detail = Field(trace, TraceField::kDetail);
    return detail.empty() ? text : text + L"  (" + detail + L")";
}

// The engine's words for why a trace stays, as the user reads them.
struct LeftWording {
    const wchar_t* word;
    const wchar_t* text;
};
const LeftWording kLeftWordings[] = {
    {TraceLeft::kBadName, L"a name Windows cannot use"},
};

}  // namespace

unsigned long long Get(const TraceStatMap& stat, const wchar_t* name) {
    auto found = stat.find(name);
    return found == stat.end() ? 0 : found->second;
}

std::wstring Field(const CTraceData& trace, const wchar_t* name) {
    auto found = trace.m_mapString.find(name);
    return found == trace.m_mapString.end() ? std::wstring() : found->second;
}

void AddInto(const TraceStatMap& from, TraceStatMap* to) {
    for (const auto& entry : from) (*to)[entry.first] += entry.second;
}

std::wstring HumanSize(unsigned long long bytes) {
    static const wchar_t* const kUnits[] = {L"KB", L"MB", L"GB", L"TB"};
    if (bytes < 1024) return std::to_wstring(bytes) + L" B";
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < sizeof(kUnits) / sizeof(kUnits[0])) {
        value /= 1024;
        ++unit;
    }
    wchar_t text[32];
    swprintf(text, 32, L"%.1f %ls", value, kUnits[unit]);
    return text;
}

std::wstring Plural(unsigned long long count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

std::wstring CountsText(const TraceStatMap& stat) {
    return L"files " + std::to_wstring(Get(stat, TraceField::kFileCount)) + L", " +
           HumanSize(Get(stat, TraceField::kFileSize)) + L", registry " +
           std::to_wstring(Get(stat, TraceField::kRegCount)) + L", other " +
           std::to_wstring(Get(stat, TraceField::kTraceCount));
}

std::wstring Describe(const CTraceData& trace) {
    for (const FixedText& fixed : kFixedText)
        if (fixed.type == trace.m_nType) return fixed.text;
    if (trace.m_nType == 8) return DescribeAddress(trace);
    if (trace.m_nType == 9 || trace.m_nType == 10) return DescribeBrowserTrace(trace);
    for (const DescribeRule& rule : kDescribe) {
        if (rule.type != trace.m_nType) continue;
        std::wstring text;
        for (const wchar_t* field : rule.fields) {
            if (!field) break;
            std::wstring value = Field(trace, field);
            if (trace.m_nType == 2 && wcscmp(field, TraceField::kRegValue) == 0)
                value = RegValueText(value);
            if (value.empty()) continue;
            if (!text.empty()) text += rule.joint;
            text += value;
        }
        if (trace.m_nType == 2 && Get(trace.m_mapNumber, TraceField::kX64Native) == 1)
            text += L" (64-bit view)";
        return text;
    }
    // An unknown type: every text field as name=value.
    std::wstring text;
    for (const auto& entry : trace.m_mapString) {
        if (!text.empty()) text += L", ";
        text += entry.first + L"=" + entry.second;
    }
    return text;
}

std::wstring LeftInPlaceText(const CTraceData& trace) {
    const std::wstring reason = Field(trace, TraceField::kLeftReason);
    if (reason.empty() || !LeftOutText(trace).empty()) return std::wstring();
    for (const LeftWording& wording : kLeftWordings)
        if (reason == wording.word) return wording.text;
    return reason;
}

std::wstring LeftOutText(const CTraceData& trace) {
    const std::wstring reason = Field(trace, TraceField::kLeftReason);
    const std::wstring refused = std::wstring(TraceLeft::kRefused) + L":";
    return reason.compare(0, refused.size(), refused) == 0 ? reason.substr(refused.size())
                                                           : std::wstring();
}

}  // namespace WyTraceFormat
