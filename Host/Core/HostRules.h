// HostRules.h: choosing and loading the rules file, and reading the item tree the engine built.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "RulesChecker.h"
#include "WyTraceClear.h"

namespace WyHostRules {

// The file given (--rules FILE) when there is one; else the data folder's rules file if the
// engine says it exists; else the default document beside the host.
std::wstring ChooseRulesPath(ITraceItemMgr* mgr, const std::wstring& given);
// Loads the chosen file into the engine; *path gets the file. false when the engine refuses
// it, with *problems what the check finds in it (the engine only says no).
bool Load(ITraceItemMgr* mgr, const std::wstring& given, std::wstring* path,
          std::vector<WyRulesChecker::Problem>* problems);
// "cannot load the rules P (see docs/rules.md for the format)", or why the check cannot say.
std::wstring RefusalText(const std::wstring& path,
                         const std::vector<WyRulesChecker::Problem>& problems);

// One node of the tree in document order, with where it sits.
struct TreeEntry {
    const TraceNode* node;
    int depth;                 // 0 for the root's children
    std::wstring groupPath;    // names of the enclosing groups, joined by "/"
};
// Every node under root, depth first, children in document order.
std::vector<TreeEntry> Walk(const TraceNode& root);
// The item entries of Walk only.
std::vector<TreeEntry> Items(const TraceNode& root);

// Number of <atom> children of each item node of the rules file, by item name; empty when the
// file cannot be read or parsed.
std::map<std::wstring, int> CountItemAtoms(const std::wstring& path);
// The process image names each item node names in its "process" attribute (separated by "|"),
// by item name; items without one are left out.
std::map<std::wstring, std::vector<std::wstring>> ItemPrograms(const std::wstring& path);

}  // namespace WyHostRules
