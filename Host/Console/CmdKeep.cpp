// CmdKeep.cpp: "wytrace keep add|remove|list": the persistent keep list.
#include <algorithm>

#include "EngineHandle.h"
#include "HostArgs.h"
#include "HostCommand.h"
#include "HostJson.h"
#include "HostOutput.h"
#include "HostRules.h"
#include "KeepList.h"

namespace {

int Fail(const std::wstring& message, int code) {
    CHostOutput::Err().Line(L"wytrace keep: " + message);
    return code;
}

int Save(const std::vector<std::wstring>& texts, const std::wstring& said) {
    std::wstring error;
    if (!WyKeepList::Write(texts, &error)) return Fail(error, kExitFailed);
    CHostOutput::Out().Line(said);
    return kExitOk;
}

// The item names of the rules the scans would use, to name the lines that keep nothing; empty
// (and no such warnings) when the engine or the rules cannot be had.
std::set<std::wstring> RulesItems(const CHostArgs& args, std::wstring* rulesPath) {
    std::set<std::wstring> names;
    CEngineHandle engine;
    if (!engine.Open()) return names;
    *rulesPath = WyHostRules::ChooseRulesPath(engine.Mgr(), args.m_strRules);
    for (const auto& item : WyHostRules::CountItemAtoms(*rulesPath)) names.insert(item.first);
    return names;
}

int List(const CHostArgs& args, const std::vector<WyKeepList::Line>& lines) {
    std::wstring rulesPath;
    const std::set<std::wstring> items = RulesItems(args, &rulesPath);
    const std::vector<std::wstring> warnings =
        WyKeepList::Warnings(lines, items.empty() ? nullptr : &items);
    if (args.m_bJson) {
        WyHostJson::Value json;
        json["path"] = WyKeepList::Path();
        json["rules"] = rulesPath;
        json["keeps"] = WyHostJson::Value::array();
        for (const WyKeepList::Line& line : lines) {
            if (!line.isRule) continue;
            WyHostJson::Value one;
            one["line"] = line.number;
            one["text"] = line.text;
            one["item"] = line.rule.Item();
            json["keeps"].push_back(std::move(one));
        }
        json["warnings"] = WyHostJson::Value::array();
        for (const std::wstring& warning : warnings) json["warnings"].push_back(warning);
        CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
        return kExitOk;
    }
    size_t rules = 0;
    for (const WyKeepList::Line& line : lines) {
        if (!line.isRule) continue;
        CHostOutput::Out().Line(line.text);
        ++rules;
    }
    for (const std::wstring& warning : warnings) CHostOutput::Err().Line(L"wytrace: warning: " + warning);
    if (rules == 0) CHostOutput::Err().Line(L"the keep list is empty");
    return kExitOk;
}

}  // namespace

int RunKeep(const CHostArgs& args) {
    const std::vector<std::wstring>& words = args.m_vecItems;
    const std::wstring verb = words.empty() ? std::wstring() : words[0];
    std::vector<WyKeepList::Line> lines;
    std::wstring error;
    // A list that cannot be read is not rewritten: that would lose the rules it holds.
    if (!WyKeepList::Read(&lines, &error)) return Fail(error, kExitFailed);
    if (verb == L"list" && words.size() == 1) return List(args, lines);
    if ((verb != L"add" && verb != L"remove") || words.size() != 2)
        return Fail(L"wants add RULE, remove RULE or list (a rule is ITEM:GLOB or site:HOST)",
                    kExitUsage);
    const std::wstring& text = words[1];
    std::vector<std::wstring> texts = WyKeepList::Texts(lines);
    if (verb == L"remove") {
        if (!WyKeepList::Holds(lines, text))
            return Fail(text + L" is not on the keep list", kExitFailed);
        texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
        return Save(texts, L"removed from the keep list: " + text);
    }
    CKeepPattern rule;
    if (!CKeepPattern::Parse(text, false, &rule, &error)) return Fail(error, kExitUsage);
    if (WyKeepList::Holds(lines, text)) {
        CHostOutput::Out().Line(L"already on the keep list: " + text);
        return kExitOk;
    }
    texts.push_back(text);
    return Save(texts, L"kept from now on: " + text + L" (" + WyKeepList::Path() + L")");
}
