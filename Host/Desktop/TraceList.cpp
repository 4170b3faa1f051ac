// TraceList.cpp: CTraceList.
#include "TraceList.h"

#include <windowsx.h>

#include "CheckImages.h"

namespace {

const int kFormats[CTraceRows::kColumnCount] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT,
                                                LVCFMT_LEFT};

bool Ticked(const TraceEntry& entry) {
    return entry.trace->m_bCheck != FALSE;
}

WyCheckImages::State StateOf(const TraceEntry& entry) {
    if (entry.kept) return WyCheckImages::kKept;
    return Ticked(entry) ? WyCheckImages::kTicked : WyCheckImages::kUnticked;
}

}  // namespace

bool CTraceList::Create(HWND parent, UINT id, HINSTANCE instance) {
    m_hWnd = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0,
        0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
    if (!m_hWnd) return false;
    ListView_SetExtendedListViewStyle(
        m_hWnd, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | LVS_EX_INFOTIP);
    // The check boxes are ours: the control asks for each row's state image.
    ListView_SetCallbackMask(m_hWnd, LVIS_STATEIMAGEMASK);
    return true;
}

void CTraceList::SetImages(HIMAGELIST images) {
    ListView_SetImageList(m_hWnd, images, LVSIL_STATE);
}

void CTraceList::SetColumns(const wchar_t* const* titles, const int* widths) {
    for (int column = 0; column < CTraceRows::kColumnCount; ++column) {
        LVCOLUMNW info = {};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        info.fmt = kFormats[column];
        info.cx = widths[column];
        info.pszText = const_cast<wchar_t*>(titles[column]);
        info.iSubItem = column;
        ListView_InsertColumn(m_hWnd, column, &info);
    }
}

void CTraceList::SetColumnWidths(const int* widths) {
    for (int column = 0; column < CTraceRows::kColumnCount; ++column)
        ListView_SetColumnWidth(m_hWnd, column, widths[column]);
}

void CTraceList::Show(CTraceRows* rows) {
    m_pRows = rows;
    const int count = rows ? static_cast<int>(rows->Size()) : 0;
    ListView_SetItemState(m_hWnd, -1, 0, LVIS_SELECTED);
    ListView_SetItemCountEx(m_hWnd, count, LVSICF_NOSCROLL);
    ShowSortArrow();
    Redraw();
}

void CTraceList::Redraw() {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

std::vector<size_t> CTraceList::SelectedRows() const {
    std::vector<size_t> rows;
    for (int row = ListView_GetNextItem(m_hWnd, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(m_hWnd, row, LVNI_SELECTED))
        rows.push_back(static_cast<size_t>(row));
    return rows;
}

CTraceList::Event CTraceList::OnNotify(const NMHDR& header) {
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            NMLVDISPINFOW& info =
                const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
            LVITEMW& item = info.item;
            if (!m_pRows || item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_pRows->Size())
                return kNothing;
            const size_t row = static_cast<size_t>(item.iItem);
            if (item.mask & LVIF_TEXT) {
                // The control copies the text before it asks again.
                m_strText = m_pRows->Text(row, static_cast<CTraceRows::Column>(item.iSubItem));
                item.pszText = &m_strText[0];
            }
            if (item.mask & LVIF_STATE) {
                item.state |= INDEXTOSTATEIMAGEMASK(StateOf(m_pRows->Entry(row)));
                item.stateMask |= LVIS_STATEIMAGEMASK;
            }
            return kNothing;
        }
        case NM_CLICK: {
            const NMITEMACTIVATE& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
            LVHITTESTINFO hit = {};
            hit.pt = click.ptAction;
            if (ListView_SubItemHitTest(m_hWnd, &hit) < 0 || !(hit.flags & LVHT_ONITEMSTATEICON))
                return kNothing;
            return ToggleRows({static_cast<size_t>(hit.iItem)});
        }
        case LVN_KEYDOWN: {
            const NMLVKEYDOWN& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
            if (key.wVKey != VK_SPACE) return kNothing;
            return ToggleRows(SelectedRows());
        }
        case LVN_COLUMNCLICK: {
            const NMLISTVIEW& click = reinterpret_cast<const NMLISTVIEW&>(header);
            if (!m_pRows) return kNothing;
            m_pRows->SortBy(static_cast<CTraceRows::Column>(click.iSubItem));
            Show(m_pRows);
            return kNothing;
        }
        default: return kNothing;
    }
}

CTraceList::Event CTraceList::SetSelectedTicks(bool tick) {
    return m_pRows ? SetTicks(SelectedRows(), tick) : kNothing;
}

// The rows all take the opposite of the first row's tick, as a list of check boxes does.
CTraceList::Event CTraceList::ToggleRows(const std::vector<size_t>& rows) {
    if (!m_pRows || rows.empty()) return kNothing;
    return SetTicks(rows, !Ticked(m_pRows->Entry(rows.front())));
}

// The rows whose tick differs from tick go into Changed(); kept rows never do.
CTraceList::Event CTraceList::SetTicks(const std::vector<size_t>& rows, bool tick) {
    m_vecChanged.clear();
    bool keptTouched = false;
    for (size_t row : rows) {
        const TraceEntry& entry = m_pRows->Entry(row);
        if (entry.kept)
            keptTouched = true;
        else if (Ticked(entry) != tick)
            m_vecChanged.push_back(row);
    }
    if (!m_vecChanged.empty()) return kTicksChanged;
    return keptTouched ? kKeptTraceTouched : kNothing;
}

void CTraceList::ShowSortArrow() {
    HWND headerControl = ListView_GetHeader(m_hWnd);
    for (int column = 0; column < CTraceRows::kColumnCount; ++column) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(headerControl, column, &item)) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (m_pRows && column == m_pRows->SortColumn())
            item.fmt |= m_pRows->Ascending() ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(headerControl, column, &item);
    }
}
