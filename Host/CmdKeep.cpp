// CmdKeep.cpp: "wytrace keep add|remove|list": the persistent keep list.
#include <algorithm>

#include "HostArgs.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "KeepList.h"

namespace {

int Fail(const std::wstring& message, int code) {
    CHostOutput::Err().Line(L"wytrace keep: " + message);
    return code;
}

int Save(const std::vector<CKeepPattern>& rules, const std::wstring& said) {
    std::wstring error;
    if (!WyKeepList::Save(rules, &error)) return Fail(error, kExitFailed);
    CHostOutput::Out().Line(said);
    return kExitOk;
}

bool Holds(const std::vector<CKeepPattern>& rules, const std::wstring& text) {
    return std::any_of(rules.begin(), rules.end(),
                       [&](const CKeepPattern& rule) { return rule.Text() == text; });
}

}  // namespace

int RunKeep(const CHostArgs& args) {
    const std::vector<std::wstring>& words = args.m_vecItems;
    const std::wstring verb = words.empty() ? std::wstring() : words[0];
    std::vector<CKeepPattern> rules;
    std::wstring error;
    // A list that cannot be read is not rewritten: that would lose the rules it holds.
    if (!WyKeepList::Load(&rules, &error)) return Fail(error, kExitFailed);
    if (verb == L"list" && words.size() == 1) {
        for (const CKeepPattern& rule : rules) CHostOutput::Out().Line(rule.Text());
        if (rules.empty()) CHostOutput::Err().Line(L"the keep list is empty");
        return kExitOk;
    }
    if ((verb != L"add" && verb != L"remove") || words.size() != 2)
        return Fail(L"wants add RULE, remove RULE or list (a rule is ITEM:GLOB or site:HOST)",
                    kExitUsage);
    const std::wstring& text = words[1];
    if (verb == L"remove") {
        if (!Holds(rules, text)) return Fail(text + L" is not on the keep list", kExitFailed);
        rules.erase(std::remove_if(rules.begin(), rules.end(),
                                   [&](const CKeepPattern& rule) { return rule.Text() == text; }),
                    rules.end());
        return Save(rules, L"removed from the keep list: " + text);
    }
    CKeepPattern rule;
    if (!CKeepPattern::Parse(text, false, &rule, &error)) return Fail(error, kExitUsage);
    if (Holds(rules, text)) {
        CHostOutput::Out().Line(L"already on the keep list: " + text);
        return kExitOk;
    }
    rules.push_back(rule);
    return Save(rules, L"kept from now on: " + text + L" (" + WyKeepList::Path() + L")");
}
