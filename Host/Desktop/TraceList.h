// TraceList.h: CTraceList, the virtual list view (LVS_OWNERDATA) of the selected item's traces:
// a check box, the path or value, the size, the kind and, after a clean, what became of it.
// The control asks for the rows it draws; the rows are CTraceRows'. Mouse and Space tick; a
// column's header sorts; its context menu (mouse or keyboard) reaches the owner as
// WM_CONTEXTMENU.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "TraceRows.h"

class CTraceList {
public:
    enum Event { kNothing, kTicksChanged, kKeptTraceTouched };

    bool Create(HWND parent, UINT id, HINSTANCE instance);
    HWND Window() const { return m_hWnd; }
    void SetImages(HIMAGELIST images);
    // Column headers (from the resources) and widths at the DPI's scale.
    void SetColumns(const wchar_t* const* titles, const int* widths);
    void SetColumnWidths(const int* widths);

    // Shows the rows anew (after a reset, a filter or a sort); keeps the scroll place when the
    // rows are the same.
    void Show(CTraceRows* rows);
    void Redraw();
    // Selected rows, in row order.
    std::vector<size_t> SelectedRows() const;

    // The control's notifications. kTicksChanged: the rows in Changed() were ticked or
    // unticked in the rows' traces; the owner tells the engine.
    Event OnNotify(const NMHDR& header);
    const std::vector<size_t>& Changed() const { return m_vecChanged; }
    // Ticks (or unticks) the selected rows that may be; kKeptTraceTouched when one is kept.
    Event SetSelectedTicks(bool tick);

private:
    Event ToggleRows(const std::vector<size_t>& rows);
    Event SetTicks(const std::vector<size_t>& rows, bool tick);
    void ShowSortArrow();

    HWND m_hWnd = nullptr;
    CTraceRows* m_pRows = nullptr;
    std::vector<size_t> m_vecChanged;
    std::wstring m_strText;  // the text handed out by the last LVN_GETDISPINFO
};
