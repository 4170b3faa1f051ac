// RulesChecker.cpp: WyRulesChecker. Mirrors the engine's reading order: the document, trace,
// filters, tree, then each node and each item's atoms.
#include "RulesChecker.h"

#include <windows.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "HostFiles.h"
#include "HostOutput.h"
#include "RuleFeatureChecks.h"

namespace WyRulesChecker {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

const char kRelations[][12] = {"is", "is not", "begin with", "end with", "contains", "excludes"};
const char* const kFilterAttributes[] = {"name", "column", "relation", "value", "action"};

// Per atom type: the attributes it reads, the required ones first.
struct AtomRule {
    const char* type;
    size_t required;
    const char* attributes[10];
};
const AtomRule kAtomRules[] = {
    {"file", 1, {"path", "filename", "level", "pattern", "removefolder"}},
    {"reg", 1, {"path", "valuename"}},
    {"ini", 1, {"path", "filename", "level", "initype", "pattern"}},
    {"sqlite", 2, {"path", "tablename", "filename", "level", "pattern"}},
    {"xml", 3, {"path", "nodepath", "attribute", "filename", "level", "encoding", "clean",
                "pattern"}},
    {"clipbrd", 0, {}},
    {"ieautocomplete", 0, {}},
    {"iehistoryurl", 0, {}},
    {"chromium", 2, {"path", "data", "localpath"}},
    {"firefox", 2, {"path", "data", "localpath"}},
};
// The kinds of data a browser profile atom cleans ("data").
const char* const kBrowserData[] = {"history", "downloads", "cookies", "formdata",
                                    "sessions", "cache", "sitestorage"};
const char* const kCommonAtomAttributes[] = {"type", "os", "filter"};
const char* const kOsValues[] = {"all", "xp", "vista"};

template <typename List>
bool In(const List& list, const std::string& value) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* entry) { return entry && value == entry; });
}

std::wstring Quoted(const char* text) { return L"\"" + FromUtf8(text ? text : "") + L"\""; }

bool IsUtf8(const std::string& text) {
    return text.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                                 static_cast<int>(text.size()), nullptr, 0) > 0;
}

// Line of the first line that is not UTF-8; 0 when the whole text is.
int FirstBadUtf8Line(const std::string& text) {
    if (IsUtf8(text)) return 0;
    int line = 1;
    for (size_t start = 0; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!IsUtf8(text.substr(start, end - start))) return line;
        start = end + 1;
    }
    return 1;
}

class CChecker {
public:
    std::vector<Problem> problems;

    void Document(const std::string& text) {
        tinyxml2::XMLDocument document;
        if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
            // ErrorStr repeats the name and the line; what follows "Line number=N: " is new.
            std::string detail = document.ErrorStr() ? document.ErrorStr() : "";
            const size_t cut = detail.find(": ", detail.find("Line number="));
            detail = cut == std::string::npos ? std::string() : ": " + detail.substr(cut + 2);
            Error(document.ErrorLineNum(), L"XML error " + FromUtf8(document.ErrorName()) +
                                               FromUtf8(detail));
            return;
        }
        const XMLElement* trace = document.FirstChildElement("trace");
        if (!trace) return Error(1, L"no <trace> element at the top");
        const XMLElement* filters = trace->FirstChildElement("filters");
        if (!filters) Error(trace->GetLineNum(), L"<trace> has no <filters> element");
        else Filters(filters);
        const XMLElement* tree = trace->FirstChildElement("tree");
        if (!tree) return Error(trace->GetLineNum(), L"<trace> has no <tree> element");
        Nodes(tree, &m_root);
    }

private:
    struct Parent {
        std::map<std::string, Parent> children;  // name to the child's own children
        std::set<std::string> items;             // which children are items
    };

    void Error(int line, const std::wstring& text) { problems.push_back({line, true, text}); }
    void Warn(int line, const std::wstring& text) { problems.push_back({line, false, text}); }

    void Filters(const XMLElement* filters) {
        if (!filters->FirstChildElement("filter"))
            Error(filters->GetLineNum(), L"<filters> declares no <filter>");
        for (const XMLElement* f = filters->FirstChildElement("filter"); f;
             f = f->NextSiblingElement("filter")) {
            bool complete = true;
            for (const char* name : kFilterAttributes) {
                const char* value = f->Attribute(name);
                if (value && *value) continue;
                Error(f->GetLineNum(), L"<filter> without " + FromUtf8(name));
                complete = false;
            }
            if (!complete) continue;
            const std::string name = f->Attribute("name"), action = f->Attribute("action");
            if (!m_filters.insert(name).second)
                Warn(f->GetLineNum(), L"filter " + Quoted(name.c_str()) +
                                          L" is declared again; the last one counts");
            if (!In(kRelations, f->Attribute("relation")))
                Warn(f->GetLineNum(), L"unknown relation " + Quoted(f->Attribute("relation")) +
                                          L": what the filter judges is passed over");
            if (action != "include" && action != "exclude")
                Warn(f->GetLineNum(), L"action " + Quoted(action.c_str()) +
                                          L" is neither include nor exclude; it excludes");
        }
    }

    bool Text(const XMLElement* node, const char* child) {
        const XMLElement* found = node->FirstChildElement(child);
        return found && found->GetText() && *found->GetText();
    }

    void Nodes(const XMLElement* element, Parent* parent) {
        for (const XMLElement* node = element->FirstChildElement("node"); node;
             node = node->NextSiblingElement("node"))
            Node(node, parent);
    }

    void Node(const XMLElement* node, Parent* parent) {
        const int line = node->GetLineNum();
        const char* name = node->Attribute("name");
        const char* type = node->Attribute("type");
        const std::wstring shown = name && *name ? L"node " + Quoted(name) : L"a node";
        if (!name || !*name) Error(line, L"<node> without a name");
        if (!Text(node, "title")) Error(line, shown + L" has no <title> text");
        if (!Text(node, "iconurl")) Error(line, shown + L" has no <iconurl> text");
        if (!type || !*type) return Error(line, shown + L" has no type");
        const std::string kind = type;
        const std::string key = name ? name : "";
        if (kind == "group") {
            Nodes(node, &parent->children[key]);  // a group named again merges into the first
        } else if (kind == "item") {
            Item(node, parent, shown);
        } else {
            Error(line, shown + L": type " + Quoted(type) + L" is neither group nor item");
        }
    }

    void Item(const XMLElement* node, Parent* parent, const std::wstring& shown) {
        const int line = node->GetLineNum();
        const std::string name = node->Attribute("name") ? node->Attribute("name") : "";
        if (!name.empty() && (m_items.count(name) || parent->children.count(name)))
            Error(line, L"duplicate item " + Quoted(name.c_str()));
        m_items.insert(name);
        parent->children[name];
        const char* recommend = node->Attribute("recommend");
        if (!recommend) Error(line, shown + L" has no recommend attribute");
        else if (std::string(recommend) != "true" && std::string(recommend) != "false")
            Error(line, shown + L": recommend must be \"true\" or \"false\", not " +
                            Quoted(recommend));
        for (const XMLElement* atom = node->FirstChildElement("atom"); atom;
             atom = atom->NextSiblingElement("atom"))
            Atom(atom);
        WyRuleFeatureChecks::CheckItemChecks(node, &problems);
    }

    void Atom(const XMLElement* atom) {
        const int line = atom->GetLineNum();
        const char* type = atom->Attribute("type");
        if (!type || !*type) return Error(line, L"<atom> without a type");
        const AtomRule* rule = nullptr;
        for (const AtomRule& candidate : kAtomRules)
            if (std::string(type) == candidate.type) rule = &candidate;
        if (!rule) return Error(line, L"unknown atom type " + Quoted(type));
        const std::wstring shown = L"atom " + Quoted(type);
        for (const XMLAttribute* a = atom->FirstAttribute(); a; a = a->Next())
            if (!In(kCommonAtomAttributes, a->Name()) && !In(rule->attributes, a->Name()))
                Warn(a->GetLineNum(), shown + L": unknown attribute " + Quoted(a->Name()) +
                                          L", not read");
        for (size_t i = 0; i < rule->required; ++i) {
            const char* value = atom->Attribute(rule->attributes[i]);
            if (!value || !*value)
                Warn(line, shown + L" without " + FromUtf8(rule->attributes[i]) +
                               L": the engine leaves this atom out");
        }
        AtomValues(atom, shown);
        WyRuleFeatureChecks::CheckAtomOptions(atom, shown, &problems);
    }

    void AtomValues(const XMLElement* atom, const std::wstring& shown) {
        const int line = atom->GetLineNum();
        const char* level = atom->Attribute("level");
        char* end = nullptr;
        if (level && *level && (strtoul(level, &end, 10), end == level))  // read as the atom reads it
            Warn(line, shown + L": level " + Quoted(level) +
                           L" is not a number: the engine leaves this atom out");
        const char* data = atom->Attribute("data");
        if (data && *data && !In(kBrowserData, data))
            Warn(line, shown + L": data " + Quoted(data) +
                           L" is no kind of browser data: the engine leaves this atom out");
        const char* os = atom->Attribute("os");
        if (os && *os && !In(kOsValues, os))
            Warn(line, shown + L": os " + Quoted(os) + L" is none of all, xp, vista: it finds nothing");
        const char* filter = atom->Attribute("filter");
        if (!filter || !*filter) return;
        const std::string list = filter;
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find('|', start);
            if (end == std::string::npos) end = list.size();
            const std::string name = list.substr(start, end - start);
            if (!name.empty() && !m_filters.count(name))
                Warn(line, shown + L": filter " + Quoted(name.c_str()) +
                               L" is not declared in <filters>: the atom finds nothing");
            start = end + 1;
        }
    }

    Parent m_root;
    std::set<std::string> m_items;
    std::set<std::string> m_filters;
};

bool ReadFile(const std::wstring& path, std::string* bytes, std::vector<Problem>* problems) {
    DWORD error = ERROR_SUCCESS;
    if (!WyHostFiles::ReadWholeFile(path, bytes, &error)) {
        problems->push_back({0, true, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                          ? L"not found"
                                          : L"cannot be read (error " + std::to_wstring(error) + L")"});
        return false;
    }
    if (bytes->empty()) {
        problems->push_back({0, true, L"is empty"});
        return false;
    }
    return true;
}

}  // namespace

std::vector<Problem> CheckFile(const std::wstring& path) {
    std::vector<Problem> problems;
    std::string text;
    if (!ReadFile(path, &text, &problems)) return problems;
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                             (text[0] == '\xFE' && text[1] == '\xFF'))) {
        problems.push_back({1, true, L"not UTF-8: the file is UTF-16; save it as UTF-8"});
        return problems;
    }
    if (const int line = FirstBadUtf8Line(text)) {
        problems.push_back({line, true, L"not UTF-8: a byte here is no UTF-8 character"});
        return problems;
    }
    CChecker checker;
    checker.Document(text);
    return checker.problems;
}

bool HasErrors(const std::vector<Problem>& problems) {
    return std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.error; });
}

size_t Report(const std::wstring& path, const std::vector<Problem>& problems) {
    CHostOutput& err = CHostOutput::Err();
    size_t errors = 0;
    for (const Problem& problem : problems) {
        errors += problem.error ? 1 : 0;
        err.Line(path + (problem.line ? L":" + std::to_wstring(problem.line) : std::wstring()) +
                 (problem.error ? L": error: " : L": warning: ") + problem.text);
    }
    return errors;
}

}  // namespace WyRulesChecker
