// HistoryDialog.cpp: CHistoryDialog.
#include "HistoryDialog.h"

#include <commctrl.h>
#include <sqlite3.h>

#include <algorithm>

#include "DesktopText.h"
#include "DpiScale.h"
#include "Resource.h"
#include "TraceFormat.h"

namespace {

const int kNewestRows = 5000;
const int kWhereColumn = 3;

struct Column {
    UINT title;
    int width;  // at 96 DPI
    int format;
};
const Column kColumns[] = {
    {IDS_COL_NUMBER, 50, LVCFMT_RIGHT}, {IDS_COL_TIME, 90, LVCFMT_LEFT},
    {IDS_COL_KIND, 60, LVCFMT_LEFT},    {IDS_COL_PLACE, 380, LVCFMT_LEFT},
    {IDS_COL_SIZE, 70, LVCFMT_RIGHT},
};

}  // namespace

void CHistoryDialog::Run(HWND owner) {
    CHistoryDialog dialog;
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HISTORY), owner, Proc,
                      reinterpret_cast<LPARAM>(&dialog));
}

INT_PTR CALLBACK CHistoryDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CHistoryDialog*>(lParam)->OnInit(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<CHistoryDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    switch (message) {
        case WM_SIZE: self->OnSize(); return TRUE;
        case WM_NOTIFY: {
            NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->idFrom == IDC_HISTORY_ROWS && header->code == LVN_GETDISPINFOW)
                self->OnGetDispInfo(reinterpret_cast<NMLVDISPINFOW*>(lParam));
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: return FALSE;
    }
}

void CHistoryDialog::OnInit(HWND dialog) {
    m_hDlg = dialog;
    HWND list = ::GetDlgItem(dialog, IDC_HISTORY_ROWS);
    ListView_SetExtendedListViewStyle(list,
                                      LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    const CDpiScale scale(CDpiScale::ForWindow(dialog));
    for (int i = 0; i < static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0])); ++i) {
        std::wstring title = WyDesktopText::Load(kColumns[i].title);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = kColumns[i].format;
        column.cx = scale.Px(kColumns[i].width);
        column.pszText = &title[0];
        column.iSubItem = i;
        ListView_InsertColumn(list, i, &column);
    }
    const std::wstring file = CHistoryReader::DatabasePath();
    const DWORD attributes =
        file.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file.c_str());
    std::wstring heading;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Nothing is created: a missing file is a machine that has not cleaned yet.
        heading = WyDesktopText::Format(IDS_HISTORY_NONE, {file});
    } else {
        CHistoryReader reader;
        if (reader.Read(file, kNewestRows, &m_vecRows) != SQLITE_OK)
            heading = WyDesktopText::Format(IDS_HISTORY_FAILED, {file, reader.Error()});
        else
            heading =
                WyDesktopText::Format(IDS_HISTORY_COUNT, {std::to_wstring(m_vecRows.size()), file});
    }
    ::SetDlgItemTextW(dialog, IDC_HISTORY_FILE, heading.c_str());
    ListView_SetItemCountEx(list, static_cast<int>(m_vecRows.size()), 0);
    OnSize();
}

void CHistoryDialog::OnSize() {
    RECT client;
    ::GetClientRect(m_hDlg, &client);
    const CDpiScale scale(CDpiScale::ForWindow(m_hDlg));
    const int margin = scale.Px(11), line = scale.Px(16), button = scale.Px(23);
    const int width = client.right - 2 * margin;
    ::MoveWindow(::GetDlgItem(m_hDlg, IDC_HISTORY_FILE), margin, margin, width, line, TRUE);
    ::MoveWindow(::GetDlgItem(m_hDlg, IDC_HISTORY_ROWS), margin, margin + line + scale.Px(4), width,
                 client.bottom - 3 * margin - line - button - scale.Px(4), TRUE);
    ::MoveWindow(::GetDlgItem(m_hDlg, IDCANCEL), client.right - margin - scale.Px(75),
                 client.bottom - margin - button, scale.Px(75), button, TRUE);
    // "Where" takes what the other columns leave.
    HWND list = ::GetDlgItem(m_hDlg, IDC_HISTORY_ROWS);
    RECT inside;
    ::GetClientRect(list, &inside);
    int others = 0;
    for (int i = 0; i < static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0])); ++i)
        if (i != kWhereColumn) others += scale.Px(kColumns[i].width);
    ListView_SetColumnWidth(list, kWhereColumn,
                            std::max(scale.Px(kColumns[kWhereColumn].width / 2),
                                     static_cast<int>(inside.right) - others));
}

void CHistoryDialog::OnGetDispInfo(NMLVDISPINFOW* info) {
    LVITEMW& item = info->item;
    if (!(item.mask & LVIF_TEXT) || item.iItem < 0 ||
        static_cast<size_t>(item.iItem) >= m_vecRows.size())
        return;
    const HistoryRow& row = m_vecRows[static_cast<size_t>(item.iItem)];
    switch (item.iSubItem) {
        case 0: m_strText = std::to_wstring(row.id); break;
        case 1: m_strText = row.time; break;
        case 2: m_strText = row.type; break;
        case 3: m_strText = row.path; break;
        default:
            m_strText = row.size > 0
                            ? WyTraceFormat::HumanSize(static_cast<unsigned long long>(row.size))
                            : std::wstring();
    }
    item.pszText = &m_strText[0];
}
