// HostRules.cpp: WyHostRules.
#include "HostRules.h"

#include <cstdio>
#include <tinyxml2.h>

#include "HostArgs.h"
#include "HostOutput.h"
#include "HostPaths.h"
#include "RulesChecker.h"

namespace WyHostRules {

namespace {

void WalkInto(const TraceNode& parent, int depth, const std::wstring& groupPath,
              std::vector<TreeEntry>* out) {
    for (const std::wstring& name : parent.m_lstChildName) {
        auto child = parent.m_mapChild.find(name);
        if (child == parent.m_mapChild.end() || !child->second) continue;
        const TraceNode& node = *child->second;
        out->push_back({&node, depth, groupPath});
        if (node.m_bGroup)
            WalkInto(node, depth + 1, groupPath.empty() ? name : groupPath + L"/" + name, out);
    }
}

std::wstring Utf8Attribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? FromUtf8(value) : std::wstring();
}

// Calls visit for every item node under parent, at any depth.
template <typename Visit>
void ForEachItemNode(const tinyxml2::XMLElement* parent, Visit&& visit) {
    for (auto* node = parent->FirstChildElement("node"); node;
         node = node->NextSiblingElement("node")) {
        const char* type = node->Attribute("type");
        if (type && std::string(type) == "item")
            visit(node);
        else
            ForEachItemNode(node, visit);
    }
}

// Calls visit for every item node of the rules file; nothing when it cannot be read or parsed.
template <typename Visit>
void ForEachItemNodeOf(const std::wstring& path, Visit&& visit) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLError result = doc.LoadFile(file);
    fclose(file);
    if (result != tinyxml2::XML_SUCCESS) return;
    const tinyxml2::XMLElement* trace = doc.FirstChildElement("trace");
    const tinyxml2::XMLElement* tree = trace ? trace->FirstChildElement("tree") : nullptr;
    if (tree) ForEachItemNode(tree, visit);
}

}  // namespace

std::wstring ChooseRulesPath(ITraceItemMgr* mgr, const std::wstring& given) {
    if (!given.empty()) return given;
    BOOL exists = FALSE;
    if (mgr->IsRulesFileExist(&exists) && exists) {
        std::wstring data = WyHostPaths::DataRulesPath();
        if (!data.empty()) return data;
    }
    return WyHostPaths::DefaultRulesPath();
}

bool Load(ITraceItemMgr* mgr, const CHostArgs& args, std::wstring* path) {
    *path = ChooseRulesPath(mgr, args.m_strRules);
    if (mgr->LoadRulesFromFile(path->c_str())) return true;
    // The engine only says no; the checker says why.
    const std::vector<WyRulesChecker::Problem> problems = WyRulesChecker::CheckFile(*path);
    WyRulesChecker::Report(*path, problems);
    CHostOutput::Err().Line(L"wytrace: cannot load the rules " + *path +
                            (WyRulesChecker::HasErrors(problems)
                                 ? L" (see docs/rules.md for the format)"
                                 : L": the engine refused it for a reason the check does not know"));
    return false;
}

std::vector<TreeEntry> Walk(const TraceNode& root) {
    std::vector<TreeEntry> out;
    WalkInto(root, 0, std::wstring(), &out);
    return out;
}

std::vector<TreeEntry> Items(const TraceNode& root) {
    std::vector<TreeEntry> items;
    for (const TreeEntry& entry : Walk(root))
        if (!entry.node->m_bGroup) items.push_back(entry);
    return items;
}

std::map<std::wstring, int> CountItemAtoms(const std::wstring& path) {
    std::map<std::wstring, int> counts;
    ForEachItemNodeOf(path, [&](const tinyxml2::XMLElement* node) {
        int atoms = 0;
        for (auto* atom = node->FirstChildElement("atom"); atom;
             atom = atom->NextSiblingElement("atom"))
            ++atoms;
        counts[Utf8Attribute(node, "name")] = atoms;
    });
    return counts;
}

std::map<std::wstring, std::vector<std::wstring>> ItemPrograms(const std::wstring& path) {
    std::map<std::wstring, std::vector<std::wstring>> programs;
    ForEachItemNodeOf(path, [&](const tinyxml2::XMLElement* node) {
        const std::wstring list = Utf8Attribute(node, "process");
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(L'|', start);
            if (end == std::wstring::npos) end = list.size();
            if (end > start) programs[Utf8Attribute(node, "name")].push_back(list.substr(start, end - start));
            start = end + 1;
        }
    });
    return programs;
}

}  // namespace WyHostRules
