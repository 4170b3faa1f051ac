// TraceItemMgrRules.cpp: the manager's rules document and item tree.
#include "TraceMgr/TraceItemMgr.h"

BOOL CTraceItemMgr::LoadRulesFromFile(const wchar_t*) { return FALSE; }
BOOL CTraceItemMgr::LoadRules(const char*) { return FALSE; }
BOOL CTraceItemMgr::GetRootNode(TraceNode** out) {
    if (out) *out = &m_root;
    return TRUE;
}
void CTraceItemMgr::GetItemNames(std::set<std::wstring>* out) {
    if (out && out != &m_setItemName) *out = m_setItemName;
}
BOOL CTraceItemMgr::IsRulesFileExist(BOOL*) { return FALSE; }
BOOL CTraceItemMgr::DeleteRulesFile() { return FALSE; }
BOOL CTraceItemMgr::ParseRules(const char*) { return FALSE; }
BOOL CTraceItemMgr::ParseNodes(const tinyxml2::XMLElement*, TraceNode&) { return FALSE; }
BOOL CTraceItemMgr::GetRulesFilePath(std::wstring&) { return FALSE; }
void CTraceItemMgr::RebuildItemStore() {}
