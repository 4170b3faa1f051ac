// RulesChecker.cpp: WyRulesChecker. Mirrors the engine's reading order: the document, trace,
// filters, tree, then each node and each item's atoms.
#include "RulesChecker.h"

#include <windows.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "HostFiles.h"
#include "KnownFolders.h"
#include "Utf8Text.h"
#include "ProtectedFolders.h"
#include "ShellFolderNames.h"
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
const char* const kWalkingTypes[] = {"file", "ini", "sqlite", "xml"};  // atoms that walk "path"

// A rule's path as the engine expands it, for the shell-folder macros and environment references
// (FALSE for another macro, or a path that is not absolute then).
bool ExpandForCheck(std::wstring path, std::wstring* out) {
    for (size_t open; (open = path.find(L"<?")) != std::wstring::npos;) {
        const size_t close = path.find(L'>', open);
        const std::wstring body =
            close == std::wstring::npos ? std::wstring() : path.substr(open + 2, close - open - 2);
        std::wstring folder;
        const bool csidl = body.compare(0, 7, L"(csidl)") == 0 &&
                           WyShellFolderNames::PathOf(body.substr(7), &folder);
        const bool known = body.compare(0, 8, L"(folder)") == 0 &&
                           WyKnownFolders::Lookup(body.substr(8), &folder);
        if (!csidl && !known) return false;
        path = path.substr(0, open) + folder + path.substr(close + 1);
    }
    wchar_t expanded[MAX_PATH + 1] = {};
    const DWORD chars = ::ExpandEnvironmentStringsW(path.c_str(), expanded, MAX_PATH + 1);
    if (chars == 0 || chars > MAX_PATH + 1) return false;
    wchar_t full[MAX_PATH + 1] = {};
    const DWORD fullChars = ::GetFullPathNameW(expanded, MAX_PATH + 1, full, nullptr);
    if (fullChars == 0 || fullChars > MAX_PATH) return false;
    const std::wstring result = full;
    const bool absolute = (result.size() >= 3 && result[1] == L':' && result[2] == L'\\') ||
                          result.compare(0, 2, L"\\\\") == 0;
    if (absolute) *out = result;
    return absolute;
}
const char* const kOsValues[] = {"all", "xp", "vista"};
// The columns the atoms ask filters about; a filter on another one judges nothing.
const char* const kFilterColumns[] = {"filename", "dirname", "filepath", "regpath", "regkey",
                                      "regvalue", "appname", "keyname"};
// The macro tags of paths, and the special folders of "<?(csidl)NAME>".
const char* const kMacroTags[] = {"(csidl)", "(sid)", "(reg)", "(ini)", "(folder)"};
const char* const kSpecialFolders[] = {"CSIDL_COOKIES", "CSIDL_INTERNET_CACHE", "CSIDL_HISTORY",
                                       "CSIDL_COMMON_APPDATA", "CSIDL_LOCAL_APPDATA"};

// What tinyxml2's errors mean, in words.
struct XmlErrorWords {
    tinyxml2::XMLError code;
    const wchar_t* words;
};
const XmlErrorWords kXmlErrors[] = {
    {tinyxml2::XML_ERROR_EMPTY_DOCUMENT, L"the document holds no element"},
    {tinyxml2::XML_ERROR_MISMATCHED_ELEMENT, L"an end tag does not match the element it closes"},
    {tinyxml2::XML_ERROR_PARSING_ELEMENT, L"an element is cut short or not closed"},
    {tinyxml2::XML_ERROR_PARSING_ATTRIBUTE,
     L"an attribute is not name=\"value\" (quotes missing, or a second one of the name)"},
    {tinyxml2::XML_ERROR_PARSING_TEXT, L"text that is not well-formed (write < as &lt; and & as &amp;)"},
    {tinyxml2::XML_ERROR_PARSING_CDATA, L"a CDATA section is not closed"},
    {tinyxml2::XML_ERROR_PARSING_COMMENT, L"a comment is not closed (-->)"},
    {tinyxml2::XML_ERROR_PARSING_DECLARATION, L"the <?xml ...?> declaration is not closed"},
    {tinyxml2::XML_ERROR_PARSING_UNKNOWN, L"a <! ...> part is not closed"},
    {tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED, L"elements are nested too deep"},
};

std::wstring XmlErrorText(tinyxml2::XMLError code) {
    for (const XmlErrorWords& entry : kXmlErrors)
        if (entry.code == code) return entry.words;
    return L"the text is not well-formed XML";
}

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
            Error(document.ErrorLineNum(), L"not well-formed XML: " + XmlErrorText(document.ErrorID()));
            return;
        }
        const XMLElement* trace = document.FirstChildElement("trace");
        if (!trace) return Error(1, L"no <trace> element at the top");
        const XMLElement* filters = trace->FirstChildElement("filters");
        if (!filters) Error(trace->GetLineNum(), L"<trace> has no <filters> element");
        else Filters(filters);
        for (const char* once : {"filters", "tree"}) {
            const XMLElement* first = trace->FirstChildElement(once);
            for (const XMLElement* again = first ? first->NextSiblingElement(once) : nullptr; again;
                 again = again->NextSiblingElement(once))
                Warn(again->GetLineNum(), L"a second <" + FromUtf8(once) +
                                              L">: the engine reads only the first");
        }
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
            if (!In(kFilterColumns, f->Attribute("column")))
                Warn(f->GetLineNum(), L"filter " + Quoted(name.c_str()) + L": unknown column " +
                                          Quoted(f->Attribute("column")) +
                                          L": no atom asks it, so it judges nothing");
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

    // The nodes of the tree or of a group; an atom among them belongs to no item.
    void Nodes(const XMLElement* element, Parent* parent) {
        for (const XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const std::string name = child->Name();
            if (name == "node") Node(child, parent);
            if (name == "atom")
                Warn(child->GetLineNum(), L"an <atom> outside an item (in <" + FromUtf8(element->Name()) +
                                              L">): the engine leaves it out");
        }
    }

    void Node(const XMLElement* node, Parent* parent) {
        const int line = node->GetLineNum();
        const char* name = node->Attribute("name");
        const char* type = node->Attribute("type");
        const std::wstring shown = name && *name ? L"node " + Quoted(name) : L"a node";
        if (!name || !*name) Error(line, L"<node> without a name");
        if (!Text(node, "title")) Error(line, shown + L" has no <title> text");
        if (!Text(node, "iconurl")) Error(line, shown + L" has no <iconurl> text");
        const std::string kind = type ? type : "";
        const std::string key = name ? name : "";
        if (kind.empty()) {
            Error(line, shown + L" has no type");
            Nodes(node, &parent->children[key]);  // what is inside is checked all the same
            Atoms(node);
        } else if (kind == "group") {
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
        Programs(node, shown);
        Atoms(node);
        for (const XMLElement* inner = node->FirstChildElement("node"); inner;
             inner = inner->NextSiblingElement("node"))
            Warn(inner->GetLineNum(), L"a <node> inside item " + Quoted(name.c_str()) +
                                          L": an item holds atoms, and the engine leaves it out");
    }

    void Atoms(const XMLElement* node) {
        for (const XMLElement* atom = node->FirstChildElement("atom"); atom;
             atom = atom->NextSiblingElement("atom"))
            Atom(atom);
        WyRuleFeatureChecks::CheckItemChecks(node, &problems);
    }

    // "process": the image names of the programs that hold the item's traces while they run.
    void Programs(const XMLElement* node, const std::wstring& shown) {
        const char* list = node->Attribute("process");
        if (!list) return;
        const std::string names = list;
        bool any = false;
        for (size_t start = 0; start <= names.size();) {
            size_t end = names.find('|', start);
            if (end == std::string::npos) end = names.size();
            const std::string image = names.substr(start, end - start);
            start = end + 1;
            if (image.empty()) continue;
            any = true;
            if (image.find_first_of("\\/:") != std::string::npos ||
                image.size() < 5 || image.compare(image.size() - 4, 4, ".exe") != 0)
                Warn(node->GetLineNum(), shown + L": process " + Quoted(image.c_str()) +
                                             L" is no program's image name (such as chrome.exe)");
        }
        if (!any) Warn(node->GetLineNum(), shown + L": process names no program");
    }

    void Atom(const XMLElement* atom) {
        const int line = atom->GetLineNum();
        const char* type = atom->Attribute("type");
        for (const XMLElement* inner = atom->FirstChildElement("atom"); inner;
             inner = inner->NextSiblingElement("atom"))
            Warn(inner->GetLineNum(), L"an <atom> inside an <atom>: the engine leaves it out");
        const AtomRule* rule = nullptr;
        for (const AtomRule& candidate : kAtomRules)
            if (type && std::string(type) == candidate.type) rule = &candidate;
        const std::wstring shown = L"atom " + Quoted(type);
        if (!type || !*type) Error(line, L"<atom> without a type");
        else if (!rule) Error(line, L"unknown atom type " + Quoted(type));
        if (!rule) return AtomValues(atom, shown);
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
        if (In(kWalkingTypes, type)) FolderRefusal(atom, shown);
    }

    // The engine never walks a folder of the system or a user's own (ProtectedFolders.h), and
    // says so at the item: judged here on the path as this machine expands it now. A path with
    // a registry, INI or identity macro is judged by the engine alone.
    void FolderRefusal(const XMLElement* atom, const std::wstring& shown) {
        const char* path = atom->Attribute("path");
        const char* names = atom->Attribute("filename");
        if (!path || !*path || (names && *names)) return;  // named files: no folder walked
        const std::wstring rulePath = FromUtf8(path);
        std::wstring folder;
        if (!ExpandForCheck(rulePath, &folder)) return;
        const std::wstring place = WyProtectedFolders::PlaceOfFolder(folder);
        const std::wstring why = WyProtectedFolders::RefusalOf(folder, place);
        if (why.empty()) return;
        Warn(atom->GetLineNum(), shown + L": " + WyProtectedFolders::RefusalText(folder, rulePath) +
                                     L", " + why + L": the engine never walks it");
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
        Macros(atom, shown);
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

    // The path's macros ("<?(tag)argument>"): an unknown tag or special folder finds nothing.
    void Macros(const XMLElement* atom, const std::wstring& shown) {
        const char* path = atom->Attribute("path");
        const std::string text = path ? path : "";
        for (size_t open = text.find("<?"); open != std::string::npos; open = text.find("<?", open + 2)) {
            const size_t close = text.find('>', open);
            const std::string body = text.substr(open + 2, close == std::string::npos ? std::string::npos
                                                                                      : close - open - 2);
            const char* tag = nullptr;
            for (const char* candidate : kMacroTags)
                if (body.compare(0, strlen(candidate), candidate) == 0) tag = candidate;
            if (close == std::string::npos || !tag) {
                Warn(atom->GetLineNum(), shown + L": unknown macro " + Quoted(("<?" + body + (close == std::string::npos ? "" : ">")).c_str()) +
                                             L": the atom finds nothing");
                continue;
            }
            const std::string argument = body.substr(strlen(tag));
            if (std::string(tag) == "(csidl)" && !In(kSpecialFolders, argument))
                Warn(atom->GetLineNum(), shown + L": unknown special folder " + Quoted(argument.c_str()) +
                                             L": the atom finds nothing");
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

std::wstring ReportLine(const std::wstring& path, const Problem& problem) {
    return path + (problem.line ? L":" + std::to_wstring(problem.line) : std::wstring()) +
           (problem.error ? L": error: " : L": warning: ") + problem.text;
}

}  // namespace WyRulesChecker
