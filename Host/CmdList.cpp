// CmdList.cpp: "wytrace list": the groups and items of the rules, as the engine built them.
#include <string>

#include "EngineHandle.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostRules.h"
#include "HostJson.h"

namespace {

std::wstring NodeLine(const WyHostRules::TreeEntry& entry, const std::map<std::wstring, int>& atoms) {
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
    }
    return line;
}

void WriteJson(const std::wstring& path, const TraceNode& root,
               const std::map<std::wstring, int>& atoms) {
    WyHostJson::Value json;
    json["rules"] = path;
    json["nodes"] = WyHostJson::Value::array();
    for (const WyHostRules::TreeEntry& entry : WyHostRules::Walk(root)) {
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
        }
        json["nodes"].push_back(std::move(one));
    }
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

}  // namespace

int RunList(const CHostArgs& args) {
    CEngineHandle engine;
    if (!engine.OpenOrReport()) return kExitFailed;
    std::wstring path;
    if (!WyHostRules::Load(engine.Mgr(), args, &path)) return kExitFailed;
    TraceNode* root = nullptr;
    engine.Mgr()->GetRootNode(&root);
    if (!root) return kExitFailed;

    const std::map<std::wstring, int> atoms = WyHostRules::CountItemAtoms(path);
    if (args.m_bJson) {
        WriteJson(path, *root, atoms);
        return kExitOk;
    }
    CHostOutput& out = CHostOutput::Out();
    out.Line(L"rules: " + path);
    size_t items = 0;
    for (const WyHostRules::TreeEntry& entry : WyHostRules::Walk(*root)) {
        out.Line(NodeLine(entry, atoms));
        if (!entry.node->m_strTips.empty())
            out.Line(std::wstring(entry.depth * 2 + 8, L' ') + L"tips: " + entry.node->m_strTips);
        if (!entry.node->m_bGroup) ++items;
    }
    out.Line(std::to_wstring(items) + L" items");
    return kExitOk;
}
