// RuleFeatureChecks.cpp: WyRuleFeatureChecks.
#include "RuleFeatureChecks.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "Utf8Text.h"
#include "KnownFolders.h"

namespace WyRuleFeatureChecks {

namespace {

using tinyxml2::XMLElement;
using WyRulesChecker::Problem;

const char* const kRemovals[] = {"no", "emptied", "self"};

std::wstring Quoted(const char* text) { return L"\"" + FromUtf8(text ? text : "") + L"\""; }

bool In(const char* const* begin, const char* const* end, const std::string& value) {
    return std::any_of(begin, end, [&](const char* entry) { return value == entry; });
}

// A ";" list with at least one name in it.
bool HasAName(const std::string& list) {
    return list.find_first_not_of("; \t") != std::string::npos;
}

void CheckFolderNames(const XMLElement* element, const std::wstring& shown,
                      std::vector<Problem>* out) {
    const char* path = element->Attribute("path");
    if (!path) return;
    const std::string text = path;
    const std::string tag = "<?(folder)";
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        const size_t end = text.find('>', at);
        const std::string name = text.substr(at + tag.size(), end == std::string::npos
                                                                  ? std::string::npos
                                                                  : end - at - tag.size());
        if (!WyKnownFolders::Find(FromUtf8(name)))
            out->push_back({element->GetLineNum(), false,
                            shown + L": no folder is named " + Quoted(name.c_str()) +
                                L" (names are exact, see docs/rules.md): it finds nothing"});
    }
}

void CheckDetect(const XMLElement* detect, std::vector<Problem>* out) {
    const int line = detect->GetLineNum();
    const char* type = detect->Attribute("type");
    const char* path = detect->Attribute("path");
    if (!type || (strcmp(type, "file") != 0 && strcmp(type, "reg") != 0))
        out->push_back({line, false, L"<detect> type " + Quoted(type) +
                                         L" is neither file nor reg: the engine ignores it"});
    else if (!path || !*path)
        out->push_back({line, false, L"<detect> without path: the engine ignores it"});
    else
        CheckFolderNames(detect, L"<detect>", out);
}

void CheckExclude(const XMLElement* exclude, std::vector<Problem>* out) {
    const int line = exclude->GetLineNum();
    const char* type = exclude->Attribute("type");
    const char* path = exclude->Attribute("path");
    const char* pattern = exclude->Attribute("pattern");
    const wchar_t kNothing[] = L": the item offers nothing, since what it must leave is unknown";
    if (!type || (strcmp(type, "file") != 0 && strcmp(type, "folder") != 0 &&
                  strcmp(type, "reg") != 0))
        out->push_back({line, false, L"<exclude> type " + Quoted(type) +
                                         L" is none of file, folder, reg" + kNothing});
    else if (!path || !*path)
        out->push_back({line, false, std::wstring(L"<exclude> without path") + kNothing});
    else if (pattern && !HasAName(pattern))
        out->push_back({line, false, L"<exclude> pattern " + Quoted(pattern) +
                                         L" names nothing" + kNothing});
    else
        CheckFolderNames(exclude, L"<exclude>", out);
}

}  // namespace

void CheckItemChecks(const XMLElement* item, std::vector<Problem>* out) {
    for (const XMLElement* detect = item->FirstChildElement("detect"); detect;
         detect = detect->NextSiblingElement("detect"))
        CheckDetect(detect, out);
    for (const XMLElement* exclude = item->FirstChildElement("exclude"); exclude;
         exclude = exclude->NextSiblingElement("exclude"))
        CheckExclude(exclude, out);
}

void CheckAtomOptions(const XMLElement* atom, const std::wstring& shown,
                      std::vector<Problem>* out) {
    const int line = atom->GetLineNum();
    const char* pattern = atom->Attribute("pattern");
    if (pattern && *pattern && !HasAName(pattern))
        out->push_back({line, false, shown + L": pattern " + Quoted(pattern) +
                                         L" names no file: the engine leaves this atom out"});
    const char* removal = atom->Attribute("removefolder");
    if (removal && *removal && !In(std::begin(kRemovals), std::end(kRemovals), removal))
        out->push_back({line, false, shown + L": removefolder " + Quoted(removal) +
                                         L" is none of no, emptied, self: the engine leaves "
                                         L"this atom out"});
    CheckFolderNames(atom, shown, out);
}

}  // namespace WyRuleFeatureChecks
