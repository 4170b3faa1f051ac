// HostRules.h: choosing and loading the rules file, and reading the item tree the engine built.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "WyTraceClear.h"

class CHostArgs;

namespace WyHostRules {

// --rules FILE when given; else the data folder's rules file if the engine says it exists;
// else the default document beside wytrace.exe.
std::wstring ChooseRulesPath(ITraceItemMgr* mgr, const std::wstring& given);
// Loads the chosen file into the engine; on failure says so on stderr. *path gets the file.
bool Load(ITraceItemMgr* mgr, const CHostArgs& args, std::wstring* path);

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
