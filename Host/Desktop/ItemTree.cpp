// ItemTree.cpp: CItemTree.
#include "ItemTree.h"

#include <windowsx.h>

#include "TraceResults.h"

bool CItemTree::Create(HWND parent, UINT id, HINSTANCE instance) {
    m_hWnd = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
            TVS_SHOWSELALWAYS | TVS_INFOTIP,
        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
    if (m_hWnd) TreeView_SetExtendedStyle(m_hWnd, TVS_EX_DOUBLEBUFFER, TVS_EX_DOUBLEBUFFER);
    return m_hWnd != nullptr;
}

void CItemTree::SetImages(HIMAGELIST images) {
    TreeView_SetImageList(m_hWnd, images, TVSIL_STATE);
}

void CItemTree::Fill(const std::vector<WyHostRules::TreeEntry>& entries,
                     const std::set<std::wstring>& ticked) {
    TreeView_DeleteAllItems(m_hWnd);
    m_vecNodes.clear();
    m_mapItems.clear();
    m_mapTicked.clear();
    m_mapTickedAs.clear();
    // The last node seen at each depth is the parent of the next one deeper.
    std::vector<HTREEITEM> parents;
    for (const WyHostRules::TreeEntry& entry : entries) {
        parents.resize(static_cast<size_t>(entry.depth));
        const HTREEITEM parent = parents.empty() ? TVI_ROOT : parents.back();
        const bool group = entry.node->m_bGroup != FALSE;
        const bool on = !group && ticked.count(entry.node->m_strName) != 0;
        std::wstring title = WyTraceResults::Title(*entry.node);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
        insert.item.pszText = &title[0];
        insert.item.lParam = static_cast<LPARAM>(m_vecNodes.size());
        insert.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
        insert.item.state =
            INDEXTOSTATEIMAGEMASK(on ? WyCheckImages::kTicked : WyCheckImages::kUnticked) |
            (group ? TVIS_EXPANDED : 0);
        const HTREEITEM handle = TreeView_InsertItem(m_hWnd, &insert);
        if (!handle) continue;
        m_vecNodes.push_back({entry.node, handle, parent == TVI_ROOT ? nullptr : parent});
        if (group) {
            parents.push_back(handle);
            continue;
        }
        m_mapItems[entry.node->m_strName] = m_vecNodes.size() - 1;
        m_mapTicked[entry.node->m_strName] = on;
        m_mapTickedAs[entry.node->m_strName] = WyCheckImages::kTicked;
    }
    for (const Node& node : m_vecNodes)
        if (!node.node->m_bGroup) RefreshGroups(node.handle);
    const HTREEITEM first = TreeView_GetRoot(m_hWnd);
    if (first) TreeView_SelectItem(m_hWnd, first);
}

std::vector<std::wstring> CItemTree::Items(bool ticked) const {
    std::vector<std::wstring> names;
    for (const Node& node : m_vecNodes)
        if (!node.node->m_bGroup && IsTicked(node.node->m_strName) == ticked)
            names.push_back(node.node->m_strName);
    return names;
}

bool CItemTree::IsTicked(const std::wstring& item) const {
    auto found = m_mapTicked.find(item);
    return found != m_mapTicked.end() && found->second;
}

void CItemTree::ShowTickedAs(const std::wstring& item, WyCheckImages::State state) {
    auto found = m_mapItems.find(item);
    if (found == m_mapItems.end()) return;
    m_mapTickedAs[item] = state;
    const HTREEITEM handle = m_vecNodes[found->second].handle;
    SetState(handle, IsTicked(item) ? state : WyCheckImages::kUnticked);
    RefreshGroups(handle);
}

void CItemTree::SetTicked(const std::wstring& item, bool ticked) {
    auto found = m_mapItems.find(item);
    if (found == m_mapItems.end()) return;
    m_mapTicked[item] = ticked;
    ShowTickedAs(item, m_mapTickedAs[item]);
}

void CItemTree::SetLabel(const std::wstring& item, const std::wstring& counts) {
    auto found = m_mapItems.find(item);
    if (found == m_mapItems.end()) return;
    std::wstring text =
        counts.empty() ? WyTraceResults::Title(*m_vecNodes[found->second].node) : counts;
    TVITEMW change = {};
    change.mask = TVIF_TEXT;
    change.hItem = m_vecNodes[found->second].handle;
    change.pszText = &text[0];
    TreeView_SetItem(m_hWnd, &change);
}

std::wstring CItemTree::SelectedItem() const {
    const Node* node = NodeOf(TreeView_GetSelection(m_hWnd));
    return node && !node->node->m_bGroup ? node->node->m_strName : std::wstring();
}

void CItemTree::Select(const std::wstring& item) {
    auto found = m_mapItems.find(item);
    if (found != m_mapItems.end()) TreeView_SelectItem(m_hWnd, m_vecNodes[found->second].handle);
}

CItemTree::Event CItemTree::OnNotify(const NMHDR& header, LRESULT* result) {
    switch (header.code) {
        case NM_CLICK: {
            // A click on a box ticks; elsewhere it only selects.
            const DWORD pos = ::GetMessagePos();
            TVHITTESTINFO hit = {};
            hit.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
            ::ScreenToClient(m_hWnd, &hit.pt);
            if (!TreeView_HitTest(m_hWnd, &hit) || !(hit.flags & TVHT_ONITEMSTATEICON))
                return kNothing;
            TreeView_SelectItem(m_hWnd, hit.hItem);
            *result = 1;
            return Toggle(hit.hItem);
        }
        case TVN_KEYDOWN: {
            const NMTVKEYDOWN& key = reinterpret_cast<const NMTVKEYDOWN&>(header);
            if (key.wVKey != VK_SPACE) return kNothing;
            *result = 1;  // not part of the incremental search
            return ToggleSelected();
        }
        case TVN_SELCHANGEDW: return kSelectionChanged;
        case TVN_GETINFOTIPW: {
            NMTVGETINFOTIPW& tip =
                const_cast<NMTVGETINFOTIPW&>(reinterpret_cast<const NMTVGETINFOTIPW&>(header));
            const Node* node = NodeOf(tip.hItem);
            if (node && tip.pszText && tip.cchTextMax > 0)
                lstrcpynW(tip.pszText, node->node->m_strTips.c_str(), tip.cchTextMax);
            return kNothing;
        }
        default: return kNothing;
    }
}

CItemTree::Event CItemTree::ToggleSelected() {
    const HTREEITEM selected = TreeView_GetSelection(m_hWnd);
    return selected ? Toggle(selected) : kNothing;
}

CItemTree::Event CItemTree::Toggle(HTREEITEM handle) {
    // A partly ticked box becomes ticked, as every check box of the system does.
    const bool tick = Shown(handle) != WyCheckImages::kTicked;
    m_vecChanged = ItemsBelow(handle);
    for (const std::wstring& item : m_vecChanged) {
        m_mapTicked[item] = tick;
        m_mapTickedAs[item] = WyCheckImages::kTicked;
        const HTREEITEM itemHandle = m_vecNodes[m_mapItems[item]].handle;
        SetState(itemHandle, tick ? WyCheckImages::kTicked : WyCheckImages::kUnticked);
        RefreshGroups(itemHandle);
    }
    return m_vecChanged.empty() ? kNothing : kTicksChanged;
}

const CItemTree::Node* CItemTree::NodeOf(HTREEITEM handle) const {
    if (!handle) return nullptr;
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    if (!TreeView_GetItem(m_hWnd, &item)) return nullptr;
    const size_t index = static_cast<size_t>(item.lParam);
    return index < m_vecNodes.size() ? &m_vecNodes[index] : nullptr;
}

std::vector<std::wstring> CItemTree::ItemsBelow(HTREEITEM handle) const {
    std::vector<std::wstring> items;
    const Node* node = NodeOf(handle);
    if (!node) return items;
    if (!node->node->m_bGroup) return {node->node->m_strName};
    for (HTREEITEM child = TreeView_GetChild(m_hWnd, handle); child;
         child = TreeView_GetNextSibling(m_hWnd, child)) {
        const std::vector<std::wstring> below = ItemsBelow(child);
        items.insert(items.end(), below.begin(), below.end());
    }
    return items;
}

WyCheckImages::State CItemTree::Shown(HTREEITEM handle) const {
    const UINT state = TreeView_GetItemState(m_hWnd, handle, TVIS_STATEIMAGEMASK);
    return static_cast<WyCheckImages::State>((state & TVIS_STATEIMAGEMASK) >> 12);
}

void CItemTree::SetState(HTREEITEM handle, WyCheckImages::State state) {
    TreeView_SetItemState(m_hWnd, handle, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
}

// Each group above the handle: ticked when all its items are, unticked when none is.
void CItemTree::RefreshGroups(HTREEITEM from) {
    for (HTREEITEM group = TreeView_GetParent(m_hWnd, from); group;
         group = TreeView_GetParent(m_hWnd, group)) {
        bool any = false, all = true;
        for (const std::wstring& item : ItemsBelow(group)) {
            const HTREEITEM itemHandle = m_vecNodes[m_mapItems.at(item)].handle;
            const WyCheckImages::State shown = Shown(itemHandle);
            any = any || shown != WyCheckImages::kUnticked;
            all = all && shown == WyCheckImages::kTicked;
        }
        SetState(group, all && any ? WyCheckImages::kTicked
                        : any      ? WyCheckImages::kPartly
                                   : WyCheckImages::kUnticked);
    }
}
