// CmdList.cpp: "wytrace list": the groups and items of the rules, as the engine built them.
#include <set>
#include <string>

#include "ConsoleScan.h"
#include "EngineHandle.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostRules.h"
#include "HostJson.h"
#include "ItemPresence.h"

namespace {

std::wstring NodeLine(const WyHostRules::TreeEntry& entry, const std::map<std::wstring, int>& atoms,
                      bool present) {
    const TraceNode& node = *entry.node;
    std::wstring line(entry.depth * 2, L' ');
    line += node.m_bGroup ? L"[group] " : L"[item]  ";
    line += node.m_strName;
    if (!node.m_strTitle.empty()) line += L"  \"" + node.m_strTitle + L"\"";
    if (!node.m_bGroup) {
        line += node.m_bRecommend ? L"  recommended" : L"  not recommended";
        auto count = atoms.find(node.m_strName);
        if (count != atoms.end())
            line += L"  atoms: " + std::to_wstring(count->second);
        if (!present) line += L"  [absent: its program is not on this machine, not offered]";
    }
    return line;
}

std::wstring OwnPath(const WyHostRules::TreeEntry& entry) {
    return entry.groupPath.empty() ? entry.node->m_strName
                                   : entry.groupPath + L"/" + entry.node->m_strName;
}

// Every node, less the absent items (and the groups left with no item) unless all of them are
// asked for.
std::vector<WyHostRules::TreeEntry> Shown(const TraceNode& root, const CItemPresence& presence,
                                          bool all, std::vector<bool>* present, size_t* absent) {
    const std::vector<WyHostRules::TreeEntry> tree = WyHostRules::Walk(root);
    std::vector<bool> there(tree.size(), true);
    std::set<std::wstring> groupsShown;  // paths of the groups that hold a shown item
    *absent = 0;
    for (size_t i = 0; i < tree.size(); ++i) {
        if (tree[i].node->m_bGroup) continue;
        there[i] = presence.IsPresent(tree[i].node->m_strName);
        if (!there[i]) ++*absent;
        if (!there[i] && !all) continue;
        const std::wstring& path = tree[i].groupPath;
        for (size_t slash = path.find(L'/'); slash != std::wstring::npos;
             slash = path.find(L'/', slash + 1))
            groupsShown.insert(path.substr(0, slash));
        if (!path.empty()) groupsShown.insert(path);
    }
    std::vector<WyHostRules::TreeEntry> shown;
    for (size_t i = 0; i < tree.size(); ++i) {
        const bool group = tree[i].node->m_bGroup;
        if (!all && (group ? !groupsShown.count(OwnPath(tree[i])) && *absent : !there[i])) continue;
        shown.push_back(tree[i]);
        present->push_back(there[i]);
    }
    return shown;
}

void WriteJson(const std::wstring& path, const std::vector<WyHostRules::TreeEntry>& entries,
               const std::vector<bool>& present, const std::map<std::wstring, int>& atoms) {
    WyHostJson::Value json;
    json["rules"] = path;
    json["nodes"] = WyHostJson::Value::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        const WyHostRules::TreeEntry& entry = entries[i];
        const TraceNode& node = *entry.node;
        WyHostJson::Value one;
        one["name"] = node.m_strName;
        one["kind"] = node.m_bGroup ? "group" : "item";
        one["group"] = entry.groupPath;
        one["title"] = node.m_strTitle;
        one["tips"] = node.m_strTips;
        if (!node.m_bGroup) {
            one["recommended"] = node.m_bRecommend != FALSE;
            auto count = atoms.find(node.m_strName);
            one["atoms"] = count == atoms.end() ? 0 : count->second;
            one["present"] = present[i] ? true : false;
        }
        json["nodes"].push_back(std::move(one));
    }
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

}  // namespace

int RunList(const CHostArgs& args) {
    CEngineHandle engine;
    if (!WyConsoleScan::OpenEngine(engine)) return kExitFailed;
    std::wstring path;
    if (!WyConsoleScan::LoadRules(engine.Mgr(), args, &path)) return kExitFailed;
    TraceNode* root = nullptr;
    engine.Mgr()->GetRootNode(&root);
    if (!root) return kExitFailed;

    const std::map<std::wstring, int> atoms = WyHostRules::CountItemAtoms(path);
    const CItemPresence presence(engine.Mgr());
    std::vector<bool> present;
    size_t absent = 0;
    const std::vector<WyHostRules::TreeEntry> entries =
        Shown(*root, presence, args.m_bAll, &present, &absent);
    if (args.m_bJson) {
        WriteJson(path, entries, present, atoms);
        return kExitOk;
    }
    CHostOutput& out = CHostOutput::Out();
    out.Line(L"rules: " + path);
    size_t items = 0;
    std::wstring text;  // one write for thousands of lines
    for (size_t i = 0; i < entries.size(); ++i) {
        const WyHostRules::TreeEntry& entry = entries[i];
        text += NodeLine(entry, atoms, present[i]) + L"\n";
        if (!entry.node->m_strTips.empty())
            text +=
                std::wstring(entry.depth * 2 + 8, L' ') + L"tips: " + entry.node->m_strTips + L"\n";
        if (!entry.node->m_bGroup) ++items;
    }
    out.Write(text);
    std::wstring summary = std::to_wstring(items) + L" items";
    if (absent && !args.m_bAll)
        summary +=
            L"; " + std::to_wstring(absent) +
            L" more not offered, their programs are not on this machine (list --all shows them)";
    else if (absent)
        summary += L", " + std::to_wstring(absent) + L" of them absent";
    out.Line(summary);
    return kExitOk;
}
