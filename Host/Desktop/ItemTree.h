// ItemTree.h: CItemTree, the tree of the rules' groups and items with a check box each. An item's
// box says whether it takes part in the next analysis and clean (ticked, unticked, or partly
// when some of its traces are unticked); a group's box sums up its items, and ticking it ticks
// them all. Mouse and Space tick; the tip of an item is its rules tip.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CheckImages.h"
#include "HostRules.h"

class CItemTree {
public:
    enum Event { kNothing, kTicksChanged, kSelectionChanged };

    bool Create(HWND parent, UINT id, HINSTANCE instance);
    HWND Window() const { return m_hWnd; }
    void SetImages(HIMAGELIST images);

    // The tree's groups and items, each item ticked as ticked says.
    void Fill(const std::vector<WyHostRules::TreeEntry>& entries,
              const std::set<std::wstring>& ticked);
    // The items ticked, and those not, in the tree's order.
    std::vector<std::wstring> Items(bool ticked) const;
    bool IsTicked(const std::wstring& item) const;
    // The box an item shows while it is ticked: kTicked, or kPartly when some of its traces are
    // unticked. Groups follow.
    void ShowTickedAs(const std::wstring& item, WyCheckImages::State state);
    void SetTicked(const std::wstring& item, bool ticked);
    // The item's label: its title, and after an analysis what was found.
    void SetLabel(const std::wstring& item, const std::wstring& counts);
    // The item selected; empty for a group or nothing.
    std::wstring SelectedItem() const;
    void Select(const std::wstring& item);

    // The control's notifications; kTicksChanged leaves the items it changed in Changed().
    Event OnNotify(const NMHDR& header, LRESULT* result);
    const std::vector<std::wstring>& Changed() const { return m_vecChanged; }
    // Ticks the selected item or group, as Space does.
    Event ToggleSelected();

private:
    struct Node {
        const TraceNode* node;
        HTREEITEM handle;
        HTREEITEM parent;  // null for the root's children
    };

    Event Toggle(HTREEITEM handle);
    const Node* NodeOf(HTREEITEM handle) const;
    // Items below a handle (the item itself for an item).
    std::vector<std::wstring> ItemsBelow(HTREEITEM handle) const;
    WyCheckImages::State Shown(HTREEITEM handle) const;
    void SetState(HTREEITEM handle, WyCheckImages::State state);
    void RefreshGroups(HTREEITEM from);

    HWND m_hWnd = nullptr;
    std::vector<Node> m_vecNodes;               // the tree's order; lParam indexes it
    std::map<std::wstring, size_t> m_mapItems;  // item name to node
    std::map<std::wstring, bool> m_mapTicked;   // the user's choice per item
    std::map<std::wstring, WyCheckImages::State> m_mapTickedAs;  // box of a ticked item
    std::vector<std::wstring> m_vecChanged;
};
