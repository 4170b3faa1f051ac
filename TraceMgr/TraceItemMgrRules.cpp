// TraceItemMgrRules.cpp: the manager's rules document: parsing it into the item tree and the
// items' atoms, and the default rules file kept in the suite's data folder.
#include <shlwapi.h>
#include <tinyxml2.h>

#include <memory>
#include <new>
#include <string>

#include "FinalPath.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "TraceAtoms/TraceFilter.h"
#include "TraceAtoms/TraceItemAtoms.h"
#include "TraceAtoms/TraceText.h"
#include "TraceMgr/TraceItemMgr.h"
#include "NoThrow.h"

namespace {

const wchar_t kRulesFileName[] = L"TraceClearReg.xml";

// Text of a child element; FALSE when the element or its text is missing or empty, or when the
// text is not UTF-8.
BOOL ReadChildText(const tinyxml2::XMLElement* element, const char* child, std::wstring* out) {
    const tinyxml2::XMLElement* found = element->FirstChildElement(child);
    const char* text = found ? found->GetText() : nullptr;
    if (!text || !*text) return FALSE;
    return Utf8ToWide(text, out);
}

// A required, non-empty UTF-8 attribute.
BOOL ReadAttribute(const tinyxml2::XMLElement* element, const char* name, std::wstring* out) {
    const char* text = element->Attribute(name);
    if (!text || !*text) return FALSE;
    return Utf8ToWide(text, out);
}

// What every node carries, read before its type decides the rest.
struct NodeText {
    std::wstring name, title, tips, iconUrl, type;
};

BOOL ReadNodeText(const tinyxml2::XMLElement* node, NodeText* text) {
    if (!ReadAttribute(node, "name", &text->name)) return FALSE;
    if (!ReadChildText(node, "title", &text->title)) return FALSE;
    const tinyxml2::XMLElement* tips = node->FirstChildElement("tips");
    if (tips && !IsValidUtf8(tips->GetText())) return FALSE;
    ReadChildText(node, "tips", &text->tips);  // optional: missing or empty leaves it empty
    if (!ReadChildText(node, "iconurl", &text->iconUrl)) return FALSE;
    return ReadAttribute(node, "type", &text->type);
}

void FillNode(TraceNode* node, const NodeText& text) {
    node->m_strIconUrl = text.iconUrl;
    node->m_strName = text.name;
    node->m_strTitle = text.title;
    node->m_strTips = text.tips;
}

// Links both or neither, so that a failed link leaves the caller still owning the child.
void LinkChild(TraceNode& parent, TraceNode* child) {
    parent.m_lstChildName.push_back(child->m_strName);
    try {
        parent.m_mapChild[child->m_strName] = child;
    } catch (...) {
        parent.m_lstChildName.pop_back();
        throw;
    }
}

// "true" / "false" exactly; anything else is a broken item.
BOOL ReadRecommend(const tinyxml2::XMLElement* node, BOOL* recommend) {
    const char* text = node->Attribute("recommend");
    if (!text) return FALSE;
    const std::string value(text);
    if (value == "true") *recommend = TRUE;
    else if (value == "false") *recommend = FALSE;
    else return FALSE;
    return TRUE;
}

}  // namespace

BOOL CTraceItemMgr::LoadRulesFromFile(const wchar_t* path) {
    return NoThrow(FALSE, [&]() -> BOOL {
        if (!path || IsPassRunning()) return FALSE;
        UniqueFile file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return FALSE;
        const DWORD size = ::GetFileSize(file.get(), nullptr);  // low 32 bits
        if (size == 0 || size == INVALID_FILE_SIZE) return FALSE;
        std::string text(size, '\0');
        DWORD read = 0;
        if (!::ReadFile(file.get(), &text[0], size, &read, nullptr) || read < size) return FALSE;
        file.Close();
        return LoadRules(text.c_str());
    });
}

BOOL CTraceItemMgr::LoadRules(const char* utf8Xml) {
    return NoThrow(FALSE, [&]() -> BOOL {
        // The worker reads the tree, the atoms and the filters without a lock.
        if (IsPassRunning()) return FALSE;
        EndPreviousPass();  // a scan's closing statistics may still walk the tree
        if (!ParseRules(utf8Xml)) return FALSE;
        for (const auto& item : m_mapItemAtoms) m_setItemName.insert(item.first);
        m_store.Rebuild(m_setItemName);
        DropAtomTraces();  // the store shows no trace of any item now
        return TRUE;
    });
}

BOOL CTraceItemMgr::GetRootNode(TraceNode** out) {
    return NoThrow(TRUE, [&] {
        if (out) *out = &m_root;
        return TRUE;
    });
}

void CTraceItemMgr::GetItemNames(std::set<std::wstring>* out) {
    if (!out || out == &m_setItemName) return;
    if (!NoThrow([&] { *out = m_setItemName; })) out->clear();
}

BOOL CTraceItemMgr::IsItemPresent(const std::wstring& name, BOOL* present) {
    return NoThrow(FALSE, [&]() -> BOOL {
        if (!present || IsPassRunning()) return FALSE;
        auto found = m_mapItemAtoms.find(name);
        if (found == m_mapItemAtoms.end() || !found->second) return FALSE;
        *present = found->second->m_detection.IsPresent() ? TRUE : FALSE;
        return TRUE;
    });
}

BOOL CTraceItemMgr::IsRulesFileExist(BOOL* exists) {
    return NoThrow(FALSE, [&]() -> BOOL {
        std::wstring path;
        if (!GetRulesFilePath(path)) return FALSE;
        if (exists) *exists = ::PathFileExistsW(path.c_str()) ? TRUE : FALSE;
        return TRUE;
    });
}

BOOL CTraceItemMgr::DeleteRulesFile() {
    return NoThrow(FALSE, [&]() -> BOOL {
        std::wstring path;
        if (!GetRulesFilePath(path) || !m_pRegister->CanDeleteFile(path.c_str())) return FALSE;
        // Already gone is as good as deleted; a link is left, and what it leads to with it.
        return WyFinalPath::DeleteFileItself(path);
    });
}

BOOL CTraceItemMgr::ParseRules(const char* text) {
    if (!text || !*text) return FALSE;
    tinyxml2::XMLDocument document;
    if (document.Parse(text) != tinyxml2::XML_SUCCESS) return FALSE;
    const tinyxml2::XMLElement* trace = document.FirstChildElement("trace");
    const tinyxml2::XMLElement* filters = trace ? trace->FirstChildElement("filters") : nullptr;
    if (!filters || !LoadFilters(filters)) return FALSE;
    const tinyxml2::XMLElement* tree = trace->FirstChildElement("tree");
    if (!tree) return FALSE;
    return ParseNodes(tree, m_root);
}

// The first broken node ends the parse; what was added before it stays.
BOOL CTraceItemMgr::ParseNodes(const tinyxml2::XMLElement* element, TraceNode& parent) {
    for (const tinyxml2::XMLElement* node = element->FirstChildElement("node"); node;
         node = node->NextSiblingElement("node")) {
        NodeText text;
        if (!ReadNodeText(node, &text)) return FALSE;
        auto existing = parent.m_mapChild.find(text.name);

        if (text.type == L"item") {
            if (m_mapItemAtoms.count(text.name) || existing != parent.m_mapChild.end())
                return FALSE;
            std::unique_ptr<TraceNode> item(new TraceNode);
            item->m_bGroup = FALSE;
            if (!ReadRecommend(node, &item->m_bRecommend)) return FALSE;
            FillNode(item.get(), text);
            LinkChild(parent, item.get());
            item.release();  // the parent owns it now, even if its atoms fail below
            std::unique_ptr<TraceItemAtoms> atoms(new TraceItemAtoms);
            if (!atoms->LoadAtoms(node)) return FALSE;
            m_mapItemAtoms[text.name] = atoms.get();
            atoms.release();
        } else if (text.type == L"group") {
            if (existing != parent.m_mapChild.end()) {
                // A group named again adds its nodes to the first one, which keeps its texts.
                if (!ParseNodes(node, *existing->second)) return FALSE;
                continue;
            }
            std::unique_ptr<TraceNode> group(new TraceNode);
            group->m_bGroup = TRUE;
            FillNode(group.get(), text);
            if (!ParseNodes(node, *group)) return FALSE;
            LinkChild(parent, group.get());
            group.release();
        } else {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CTraceItemMgr::GetRulesFilePath(std::wstring& out) {
    if (!m_pRegister) return FALSE;
    std::wstring dir;
    if (!m_pRegister->GetDataDir(&dir)) return FALSE;
    auto createDir = WyCommonLib::WyNvCreateDirFn();
    if (!createDir || !createDir(dir.c_str())) return FALSE;
    out = dir + L"\\" + kRulesFileName;
    return TRUE;
}
