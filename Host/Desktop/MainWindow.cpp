// MainWindow.cpp: CMainWindow.
#include "MainWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "AboutDialog.h"
#include "CheckImages.h"
#include "DesktopText.h"
#include "HistoryDialog.h"
#include "KeepList.h"
#include "KeepListDialog.h"
#include "RegistryUndo.h"
#include "ResultWords.h"
#include "Resource.h"
#include "RulesChecker.h"
#include "RunningPrograms.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kClassName[] = L"WyTraceClearWindow";
const UINT_PTR kProgressTimer = 1;
const UINT kProgressMs = 100;
const UINT_PTR kLockTimer = 2;  // asks again for the run lock while another run holds it
const UINT kLockMs = 250;

// Sizes at 96 DPI.
const int kMargin = 8, kGap = 6, kButtonWidth = 88, kButtonHeight = 25, kEditHeight = 23;
const int kProgressWidth = 160, kMinTreeWidth = 220, kMinResultHeight = 90;
const int kWindowWidth = 960, kWindowHeight = 640, kMinWidth = 640, kMinHeight = 420;
const int kColumnWidths[CTraceRows::kColumnCount] = {420, 80, 60, 160};
const int kMinFirstColumn = 200;

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, UINT id,
           HINSTANCE instance, DWORD exStyle = 0) {
    return ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
}

// The result pane is a read-only text: Tab and Esc move on rather than staying in it, as they
// do from every other control.
LRESULT CALLBACK ResultPaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
    if (message == WM_GETDLGCODE) return result & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    return result;
}

}  // namespace

CMainWindow::~CMainWindow() {
    // The engine's sink goes before the engine.
    m_runner.reset();
    m_rows.Reset(nullptr);
    m_scan = ScanOutcome();
}

bool CMainWindow::Create(HINSTANCE instance, int show) {
    m_hInstance = instance;
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = Proc;
    cls.hInstance = instance;
    cls.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    cls.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON),
                                                  ::GetSystemMetrics(SM_CYSMICON), 0));
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszMenuName = MAKEINTRESOURCEW(IDR_MAINMENU);
    cls.lpszClassName = kClassName;
    if (!::RegisterClassExW(&cls)) return false;

    const CDpiScale system(CDpiScale::ForWindow(nullptr));
    const std::wstring title = WyDesktopText::Load(IDS_APP_TITLE);
    m_hWnd = ::CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, title.c_str(),
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               system.Px(kWindowWidth), system.Px(kWindowHeight), nullptr, nullptr,
                               instance, this);
    if (!m_hWnd) return false;
    WINDOWPLACEMENT placement = {};
    if (m_settings.LoadPlacement(&placement)) {
        if (placement.showCmd == SW_SHOWMINIMIZED) placement.showCmd = SW_SHOWNORMAL;
        if (show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE)
            placement.showCmd = static_cast<UINT>(show);
        ::SetWindowPlacement(m_hWnd, &placement);
    } else {
        ::ShowWindow(m_hWnd, show);
    }
    ::UpdateWindow(m_hWnd);
    if (m_options.analyse) ::PostMessageW(m_hWnd, WM_COMMAND, IDM_ANALYSE, 0);
    return true;
}

LRESULT CALLBACK CMainWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<CMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hWnd = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CMainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam)
                : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CMainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return OnCreate() ? 0 : -1;
        case WM_SIZE: OnSize(); return 0;
        case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_TIMER:
            if (wParam == kProgressTimer) OnTimer();
            if (wParam == kLockTimer) OnLockTimer();
            return 0;
        case kMsgItemBegun: OnItemBegun(static_cast<size_t>(wParam)); return 0;
        case kMsgPassEnded: OnPassEnded(wParam != 0); return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_INITMENUPOPUP: OnInitMenu(reinterpret_cast<HMENU>(wParam)); return 0;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) == m_list.Window()) {
                OnContextMenu(lParam);
                return 0;
            }
            break;
        case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
        case WM_CTLCOLORSTATIC:
            // The result pane reads as a page of text, like the list above it, though read-only.
            if (reinterpret_cast<HWND>(lParam) == m_hResult) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {m_scale.Px(kMinWidth), m_scale.Px(kMinHeight)};
            return 0;
        }
        case WM_CLOSE: OnClose(); return 0;
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
        default: break;
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

bool CMainWindow::OnCreate() {
    CreateControls();
    m_runner.reset(new CPassRunner(nullptr, m_hWnd));
    ApplyDpi(CDpiScale::ForWindow(m_hWnd));
    const bool usable = OpenEngine();
    SetRunning(false);
    SetStatus(usable ? WyDesktopText::Load(IDS_READY) : m_strProblem);
    if (!usable) SetResult(m_strProblem);
    ::SetFocus(m_tree.Window());
    return true;
}

void CMainWindow::CreateControls() {
    m_tree.Create(m_hWnd, IDC_TREE, m_hInstance);
    m_hFilterLabel = Child(m_hWnd, WC_STATICW, WyDesktopText::Load(IDS_FILTER_LABEL).c_str(),
                           SS_LEFT | SS_CENTERIMAGE, IDC_FILTER_LABEL, m_hInstance);
    m_hFilter = Child(m_hWnd, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, IDC_FILTER, m_hInstance,
                      WS_EX_CLIENTEDGE);
    m_list.Create(m_hWnd, IDC_LIST, m_hInstance);
    m_hResult = Child(m_hWnd, WC_EDITW, L"",
                      WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                      IDC_RESULT, m_hInstance, WS_EX_CLIENTEDGE);
    ::SetWindowSubclass(m_hResult, ResultPaneProc, 0, 0);
    m_hProgress = Child(m_hWnd, PROGRESS_CLASSW, L"", PBS_SMOOTH, IDC_PROGRESS, m_hInstance);
    m_hPath =
        Child(m_hWnd, WC_STATICW, L"", SS_LEFT | SS_PATHELLIPSIS | SS_NOPREFIX | SS_CENTERIMAGE,
              IDC_PATH, m_hInstance);
    m_hAnalyse = Child(m_hWnd, WC_BUTTONW, WyDesktopText::Load(IDS_BUTTON_ANALYSE).c_str(),
                       WS_TABSTOP | BS_PUSHBUTTON, IDC_ANALYSE, m_hInstance);
    m_hClean = Child(m_hWnd, WC_BUTTONW, WyDesktopText::Load(IDS_BUTTON_CLEAN).c_str(),
                     WS_TABSTOP | BS_PUSHBUTTON, IDC_CLEAN, m_hInstance);
    m_hStop = Child(m_hWnd, WC_BUTTONW, WyDesktopText::Load(IDS_BUTTON_STOP).c_str(),
                    WS_TABSTOP | BS_PUSHBUTTON, IDC_STOP, m_hInstance);
    m_hStatus = Child(m_hWnd, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, IDC_STATUS, m_hInstance);
    const std::wstring cue = WyDesktopText::Load(IDS_FILTER_CUE);
    ::SendMessageW(m_hFilter, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue.c_str()));

    std::wstring titles[CTraceRows::kColumnCount] = {
        WyDesktopText::Load(IDS_COL_TRACE), WyDesktopText::Load(IDS_COL_SIZE),
        WyDesktopText::Load(IDS_COL_KIND), WyDesktopText::Load(IDS_COL_RESULT)};
    const wchar_t* pointers[CTraceRows::kColumnCount];
    for (int i = 0; i < CTraceRows::kColumnCount; ++i) pointers[i] = titles[i].c_str();
    m_list.SetColumns(pointers, kColumnWidths);
    m_traceMenu.reset(::LoadMenuW(m_hInstance, MAKEINTRESOURCEW(IDR_TRACEMENU)));
}

bool CMainWindow::OpenEngine() {
    if (!m_engine.Open()) {
        m_strProblem =
            WyDesktopText::Format(IDS_NO_ENGINE, {m_engine.Path(), m_engine.FailureText()});
        return false;
    }
    ITraceItemMgr* mgr = m_engine.Mgr();
    m_runner.reset(new CPassRunner(mgr, m_hWnd));
    std::vector<WyRulesChecker::Problem> problems;
    if (!WyHostRules::Load(mgr, m_options.rules, &m_strRules, &problems)) {
        std::wstring why;
        for (const WyRulesChecker::Problem& problem : problems)
            if (problem.error)
                why += L"\r\n  " +
                       (problem.line ? L"line " + std::to_wstring(problem.line) + L": "
                                     : std::wstring()) +
                       problem.text;
        m_strProblem = WyDesktopText::Format(IDS_NO_RULES, {m_strRules, why});
        return false;
    }
    TraceNode* root = nullptr;
    mgr->GetRootNode(&root);
    if (!root) {
        m_strProblem = WyDesktopText::Format(IDS_NO_RULES, {m_strRules, L"no item tree"});
        return false;
    }
    m_pRoot = root;
    m_vecTree = WyHostRules::Walk(*root);
    std::set<std::wstring> ticked, unticked, start;
    m_settings.LoadTicks(&ticked, &unticked);
    for (const WyHostRules::TreeEntry& entry : m_vecTree) {
        const std::wstring& name = entry.node->m_strName;
        if (entry.node->m_bGroup || unticked.count(name)) continue;
        if (ticked.count(name) || entry.node->m_bRecommend) start.insert(name);
    }
    m_tree.Fill(m_vecTree, start);
    return true;
}

void CMainWindow::ApplyDpi(UINT dpi) {
    m_scale = CDpiScale(dpi);
    // The controls take the new font and boxes before the old ones go.
    UniqueFont font = m_scale.MessageFont();
    if (font) {
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
        m_font = std::move(font);
    }
    UniqueImageList treeImages = WyCheckImages::Create(m_scale, true);
    UniqueImageList listImages = WyCheckImages::Create(m_scale, false);
    m_tree.SetImages(treeImages.get());
    m_list.SetImages(listImages.get());
    m_treeImages = std::move(treeImages);
    m_listImages = std::move(listImages);
    Layout();
}

void CMainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    ApplyDpi(dpi);
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainWindow::OnSize() {
    ::SendMessageW(m_hStatus, WM_SIZE, 0, 0);
    Layout();
}

// Every child's place, from the client size: the one place the layout lives.
void CMainWindow::Layout() {
    if (!m_hStatus) return;
    RECT client, status;
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(m_hStatus, &status);
    const int margin = m_scale.Px(kMargin), gap = m_scale.Px(kGap);
    const int buttonW = m_scale.Px(kButtonWidth), buttonH = m_scale.Px(kButtonHeight);
    const int editH = m_scale.Px(kEditHeight);
    const int width = client.right, bottom = client.bottom - (status.bottom - status.top);
    const int rowTop = bottom - margin - buttonH;  // the buttons' row
    const int paneBottom = rowTop - gap;

    const int treeW = std::max(m_scale.Px(kMinTreeWidth), width * 34 / 100);
    // Every control paints itself anew where it lands: pixels copied along from where it stood
    // (or from what stood there) would stay where it draws nothing of its own.
    HDWP moves = ::BeginDeferWindowPos(10);
    auto place = [&moves](HWND hwnd, int x, int y, int w, int h) {
        if (moves)
            moves = ::DeferWindowPos(moves, hwnd, nullptr, x, y, std::max(w, 0), std::max(h, 0),
                                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    };
    place(m_tree.Window(), margin, margin, treeW, paneBottom - margin);

    const int rightX = margin + treeW + gap, rightW = width - rightX - margin;
    const int labelW = TextWidth(m_hFilterLabel) + gap;
    place(m_hFilterLabel, rightX, margin, labelW, editH);
    place(m_hFilter, rightX + labelW, margin, rightW - labelW, editH);
    const int listTop = margin + editH + gap;
    const int resultH = std::max(m_scale.Px(kMinResultHeight), (paneBottom - listTop) * 3 / 10);
    place(m_list.Window(), rightX, listTop, rightW, paneBottom - listTop - resultH - gap);
    place(m_hResult, rightX, paneBottom - resultH, rightW, resultH);

    const int progressW = m_scale.Px(kProgressWidth), progressH = m_scale.Px(16);
    place(m_hProgress, margin, rowTop + (buttonH - progressH) / 2, progressW, progressH);
    const int buttonsX = width - margin - 3 * buttonW - 2 * gap;
    place(m_hPath, margin + progressW + gap, rowTop, buttonsX - margin - progressW - 2 * gap,
          buttonH);
    place(m_hAnalyse, buttonsX, rowTop, buttonW, buttonH);
    place(m_hClean, buttonsX + buttonW + gap, rowTop, buttonW, buttonH);
    place(m_hStop, buttonsX + 2 * (buttonW + gap), rowTop, buttonW, buttonH);
    if (moves) ::EndDeferWindowPos(moves);
    FitFirstColumn();
    // Controls that draw only their text (the label) would keep what stood there before.
    ::RedrawWindow(m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The path or value takes what the other columns leave of the list's width.
void CMainWindow::FitFirstColumn() {
    RECT list;
    ::GetClientRect(m_list.Window(), &list);
    int others = 0;
    for (int i = 1; i < CTraceRows::kColumnCount; ++i) others += m_scale.Px(kColumnWidths[i]);
    int widths[CTraceRows::kColumnCount];
    for (int i = 0; i < CTraceRows::kColumnCount; ++i) widths[i] = m_scale.Px(kColumnWidths[i]);
    // Room for the vertical scroll bar that rows to come may bring, so that none goes across.
    const bool scrolls = (::GetWindowLongW(m_list.Window(), GWL_STYLE) & WS_VSCROLL) != 0;
    const int room = static_cast<int>(list.right) - (scrolls ? 0 : m_scale.Metric(SM_CXVSCROLL));
    widths[0] = std::max(m_scale.Px(kMinFirstColumn), room - others);
    m_list.SetColumnWidths(widths);
}

int CMainWindow::TextWidth(HWND control) const {
    wchar_t text[128] = {};
    const int length = ::GetWindowTextW(control, text, 128);
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(
        dc, m_font ? static_cast<HGDIOBJ>(m_font.get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

void CMainWindow::OnCommand(UINT id, UINT code) {
    switch (id) {
        case IDM_ANALYSE: Analyse(); return;
        case IDM_CLEAN: Clean(); return;
        case IDM_STOP:
        case IDCANCEL: StopPass(); return;  // Esc in the window's dialog navigation
        case IDM_ALWAYS_KEEP: AlwaysKeep(); return;
        case IDM_KEEP_SITE: AlwaysKeepSite(); return;
        case IDM_TICK: TickSelected(true); return;
        case IDM_UNTICK: TickSelected(false); return;
        case IDM_HISTORY: CHistoryDialog::Run(m_hWnd); return;
        case IDM_UNDO_REGISTRY: UndoRegistryClean(); return;
        case IDM_SETTINGS: Settings(); return;
        case IDM_ABOUT: CAboutDialog::Run(m_hWnd, m_engine.Path(), m_strRules); return;
        case IDM_FIND:
            ::SetFocus(m_hFilter);
            ::SendMessageW(m_hFilter, EM_SETSEL, 0, -1);
            return;
        case IDM_NEXT_PANE: NextPane(); return;
        case IDM_EXIT: ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0); return;
        case IDC_FILTER:
            if (code == EN_CHANGE) {
                wchar_t text[512] = {};
                ::GetWindowTextW(m_hFilter, text, 512);
                m_rows.SetFilter(text);
                m_list.Show(m_rows.Item() ? &m_rows : nullptr);
            }
            return;
        default: return;
    }
}

LRESULT CMainWindow::OnNotify(const NMHDR& header) {
    LRESULT result = 0;
    if (header.hwndFrom == m_tree.Window()) {
        switch (m_tree.OnNotify(header, &result)) {
            case CItemTree::kTicksChanged: ApplyTreeTicks(m_tree.Changed()); break;
            case CItemTree::kSelectionChanged: ShowItem(m_tree.SelectedItem()); break;
            default: break;
        }
    } else if (header.hwndFrom == m_list.Window()) {
        switch (m_list.OnNotify(header)) {
            case CTraceList::kTicksChanged: ApplyListTicks(); break;
            case CTraceList::kKeptTraceTouched:
                SetStatus(WyDesktopText::Load(IDS_KEPT_TRACE));
                break;
            default: break;
        }
    }
    return result;
}

void CMainWindow::SetRunning(bool running) {
    const bool usable = m_engine.Mgr() != nullptr && m_strProblem.empty();
    // The focus leaves a control about to be disabled, or the keyboard is left with nothing.
    HWND focus = ::GetFocus();
    ::EnableWindow(m_hAnalyse, !running && usable);
    ::EnableWindow(m_hClean, !running && usable);
    ::EnableWindow(m_hStop, running);
    ::EnableWindow(m_tree.Window(), !running);
    ::EnableWindow(m_list.Window(), !running);
    ::EnableWindow(m_hFilter, !running);
    if (running) {
        ::SetFocus(m_hStop);
    } else if (focus && !::IsWindowEnabled(focus)) {
        ::SetFocus(m_tree.Window());
    }
    if (running) {
        ::SendMessageW(m_hProgress, PBM_SETRANGE32, 0, static_cast<LPARAM>(m_runner->Total()));
        ::SendMessageW(m_hProgress, PBM_SETPOS, 0, 0);
        ::SetTimer(m_hWnd, kProgressTimer, kProgressMs, nullptr);
    } else {
        ::KillTimer(m_hWnd, kProgressTimer);
        ::SetWindowTextW(m_hPath, L"");
    }
}

void CMainWindow::SetStatus(const std::wstring& text) {
    ::SendMessageW(m_hStatus, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CMainWindow::SetResult(const std::wstring& text) {
    ::SetWindowTextW(m_hResult, text.c_str());
    // Under Wine the row above the pane's first line once kept a strip of the buttons' pixels
    // after the text changed: the whole pane, frame and all, is painted anew each time.
    ::RedrawWindow(m_hResult, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// --- Analyse and clean --------------------------------------------------------------------

void CMainWindow::Analyse() {
    ITraceItemMgr* mgr = m_engine.Mgr();
    if (!mgr || !m_strProblem.empty() || Busy()) return;
    const std::vector<std::wstring> items = m_tree.Items(true);
    if (items.empty()) {
        SetStatus(WyDesktopText::Load(IDS_NOTHING_TICKED));
        return;
    }
    RunWhenFree(CEnginePass::kScan, items);
}

bool CMainWindow::CanClean() const {
    if (!m_bAnalysed || m_bCleaned) {
        ::MessageBoxW(m_hWnd,
                      WyDesktopText::Load(m_bCleaned ? IDS_CLEAN_AGAIN : IDS_ANALYSE_FIRST).c_str(),
                      WyDesktopText::Load(IDS_CONFIRM_TITLE).c_str(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void CMainWindow::Clean() {
    ITraceItemMgr* mgr = m_engine.Mgr();
    if (!mgr || Busy() || !CanClean()) return;
    // The items of the analysis still ticked; each trace as the user left its box.
    std::vector<std::wstring> work;
    TraceStatMap selected;
    size_t count = 0;
    for (ItemResult& item : m_scan.results) {
        const std::wstring& name = item.node->m_strName;
        size_t here = 0;
        for (const TraceEntry& entry : item.traces) {
            if (!entry.trace->m_bCheck) continue;
            if (!m_tree.IsTicked(name)) {
                mgr->SetTraceDataChecked(name, entry.index, FALSE);
                continue;
            }
            WyTraceFormat::AddInto(entry.trace->m_mapNumber, &selected);
            ++here;
        }
        if (here) work.push_back(name);
        count += here;
    }
    if (count == 0) {
        SetStatus(WyDesktopText::Load(IDS_NOTHING_SELECTED));
        return;
    }
    size_t hidden = 0;
    if (m_rows.Item() && m_rows.Hidden()) {
        size_t shownTicked = 0, allTicked = 0;
        for (size_t row = 0; row < m_rows.Size(); ++row)
            if (m_rows.Entry(row).trace->m_bCheck) ++shownTicked;
        for (const TraceEntry& entry : m_rows.Item()->traces)
            if (entry.trace->m_bCheck) ++allTicked;
        hidden = allTicked - shownTicked;
    }
    std::wstring question = WyDesktopText::Format(
        count == 1 ? IDS_CONFIRM_CLEAN_ONE : IDS_CONFIRM_CLEAN,
        {std::to_wstring(count), WyResultWords::CountsOf(selected)});
    // Ticked since the analysis; an item the analysis found absent is none of them.
    std::wstring unanalysed;
    for (const WyHostRules::TreeEntry& entry : EntriesOf(m_tree.Items(true))) {
        const std::wstring& name = entry.node->m_strName;
        if (ResultOf(name) ||
            std::find(m_scan.absent.begin(), m_scan.absent.end(), name) != m_scan.absent.end())
            continue;
        unanalysed += (unanalysed.empty() ? L"" : L", ") + WyTraceResults::Title(*entry.node);
    }
    if (!unanalysed.empty())
        question += L"\n\n" + WyDesktopText::Format(IDS_NOT_ANALYSED, {unanalysed});
    if (hidden)
        question += L"\n\n" + WyDesktopText::Format(IDS_CONFIRM_HIDDEN, {std::to_wstring(hidden)});
    // A program that runs now may hold what the clean would remove: said before it starts.
    for (const std::wstring& program : WyRunningPrograms::Notices(m_strRules, EntriesOf(work)))
        question += L"\n\n" + program + L".";
    if (::MessageBoxW(m_hWnd, question.c_str(), WyDesktopText::Load(IDS_CONFIRM_TITLE).c_str(),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        SetStatus(WyDesktopText::Load(IDS_NOTHING_REMOVED));
        return;
    }
    RunWhenFree(CEnginePass::kClean, work);
}

void CMainWindow::RunWhenFree(CEnginePass::Pass pass, const std::vector<std::wstring>& items) {
    std::unique_ptr<CRunLock> lock(new CRunLock());
    const CRunLock::Pass kind =
        pass == CEnginePass::kScan ? CRunLock::Pass::kScan : CRunLock::Pass::kClean;
    switch (lock->Take(kind, false, nullptr, [](const std::wstring&) {})) {
        case CRunLock::Result::kTaken:
            m_lock = std::move(lock);
            if (m_waiting.active) {
                m_waiting.active = false;
                ::KillTimer(m_hWnd, kLockTimer);
                SetRunning(false);
            }
            StartPass(pass, items);
            return;
        case CRunLock::Result::kBusy:
            if (!m_waiting.active) {
                m_waiting = {true, pass, items};
                SetRunning(true);
                ::SetTimer(m_hWnd, kLockTimer, kLockMs, nullptr);
            }
            SetStatus(WyDesktopText::Format(IDS_WAITING,
                                            {WyDesktopText::Sentence(CRunLock::Holder())}));
            return;
        default: {
            CancelWait();
            const std::wstring text = WyDesktopText::Format(
                IDS_LOCK_FAILED, {WyDesktopText::Sentence(lock->FailureText())});
            SetStatus(text);
            SetResult(text);
            return;
        }
    }
}

void CMainWindow::OnLockTimer() {
    if (!m_waiting.active) return;
    const Waiting waiting = m_waiting;
    RunWhenFree(waiting.pass, waiting.items);
}

void CMainWindow::CancelWait() {
    if (!m_waiting.active) return;
    m_waiting = Waiting();
    ::KillTimer(m_hWnd, kLockTimer);
    SetRunning(false);
}

void CMainWindow::StartPass(CEnginePass::Pass pass, const std::vector<std::wstring>& items) {
    if (pass == CEnginePass::kScan)
        StartAnalysis(items);
    else
        StartClean(items);
    // A pass that did not start gives the lock back at once.
    if (!m_runner->Running()) m_lock.reset();
}

void CMainWindow::StartAnalysis(const std::vector<std::wstring>& items) {
    ScanOutcome scan;
    scan.rulesPath = m_strRules;
    scan.items = EntriesOf(items);
    // The keep list is read before anything is scanned: nothing goes on without it.
    std::wstring error;
    if (!WyScanFlow::Prepare(*m_pRoot, &scan, &error)) {
        const std::wstring text = WyDesktopText::Format(IDS_KEEP_UNREADABLE, {error});
        SetStatus(text);
        ::MessageBoxW(m_hWnd, text.c_str(), WyDesktopText::Load(IDS_APP_TITLE).c_str(),
                      MB_OK | MB_ICONERROR);
        return;
    }
    // The last analysis goes before the engine's worker starts on the next.
    m_rows.Reset(nullptr);
    m_list.Show(nullptr);
    m_scan = std::move(scan);
    m_bAnalysed = false;
    m_bCleaned = false;
    for (const WyHostRules::TreeEntry& entry : m_vecTree) {
        if (entry.node->m_bGroup) continue;
        m_tree.SetLabel(entry.node->m_strName, std::wstring());
        m_tree.ShowTickedAs(entry.node->m_strName, WyCheckImages::kTicked);
    }
    if (!m_runner->Start(CEnginePass::kScan, items)) {
        SetStatus(WyDesktopText::Load(IDS_ENGINE_BUSY));
        return;
    }
    // What may keep a clean from its traces is said before the analysis, as the console does.
    SetResult(WyResultWords::Notices(m_scan));
    SetRunning(true);
    SetStatus(
        WyDesktopText::Format(IDS_ANALYSING, {L"\x2026", L"0", std::to_wstring(items.size())}));
}

void CMainWindow::StartClean(const std::vector<std::wstring>& items) {
    if (!m_runner->Start(CEnginePass::kClean, items)) {
        SetStatus(WyDesktopText::Load(IDS_ENGINE_BUSY));
        return;
    }
    SetRunning(true);
    SetStatus(
        WyDesktopText::Format(IDS_CLEANING, {L"\x2026", L"0", std::to_wstring(items.size())}));
}

void CMainWindow::StopPass() {
    if (m_waiting.active) {
        CancelWait();
        SetStatus(WyDesktopText::Load(IDS_WAIT_CANCELLED));
        return;
    }
    if (!m_runner->Running()) return;
    SetStatus(WyDesktopText::Load(IDS_STOPPING));
    // Returns when the worker has ended; its end message follows in the queue.
    m_runner->Stop();
}

void CMainWindow::OnItemBegun(size_t index) {
    if (!m_runner->Running()) return;
    ::SendMessageW(m_hProgress, PBM_SETPOS, index, 0);
    const std::wstring item = index < m_runner->Total() ? m_runner->Items()[index] : std::wstring();
    std::wstring title = item;
    for (const WyHostRules::TreeEntry& entry : m_vecTree)
        if (entry.node->m_strName == item) title = WyTraceResults::Title(*entry.node);
    const UINT words = m_runner->CurrentPass() == CEnginePass::kScan ? IDS_ANALYSING : IDS_CLEANING;
    SetStatus(WyDesktopText::Format(
        words, {title, std::to_wstring(index + 1), std::to_wstring(m_runner->Total())}));
}

void CMainWindow::OnTimer() {
    ITraceItemMgr* mgr = m_engine.Mgr();
    if (!mgr || !m_runner->Running()) return;
    wchar_t path[MAX_PATH + 1] = {};
    if (mgr->GetCurrentPath(path, MAX_PATH + 1)) ::SetWindowTextW(m_hPath, path);
}

void CMainWindow::OnPassEnded(bool stopped) {
    if (!m_runner->Running()) return;
    const CEnginePass::Pass pass = m_runner->CurrentPass();
    stopped = stopped || m_runner->Stopped();
    m_runner->Finish();
    ::SendMessageW(m_hProgress, PBM_SETPOS, m_runner->Total(), 0);
    if (pass == CEnginePass::kScan)
        AfterScan(stopped);
    else
        AfterClean(stopped);
    // The results are read: another program's scan or clean may go on.
    m_lock.reset();
    // Last: the buttons say the pass is over once its results are shown.
    SetRunning(false);
}

void CMainWindow::AfterScan(bool stopped) {
    WyScanFlow::Conclude(m_engine.Mgr(), stopped, false, &m_scan);
    // A clean goes only after an analysis that saw everything it was asked to look at.
    m_bAnalysed = !stopped;
    ShowCounts();
    std::wstring selected = m_tree.SelectedItem();
    if (!ResultOf(selected) || ResultOf(selected)->traces.empty())
        for (const ItemResult& item : m_scan.results)
            if (!item.traces.empty()) {
                selected = item.node->m_strName;
                break;
            }
    m_tree.Select(selected);
    ShowItem(selected);

    std::vector<std::wstring> absent;
    for (const WyHostRules::TreeEntry& entry : EntriesOf(m_scan.absent))
        absent.push_back(WyTraceResults::Title(*entry.node));
    SetResult(WyResultWords::AfterScan(m_scan, absent));
    SetStatus(WyResultWords::FoundSummary(m_scan.results, stopped));
}

void CMainWindow::AfterClean(bool stopped) {
    WyTraceResults::JudgeClean(&m_scan.results);
    m_bCleaned = true;
    m_list.Redraw();
    SetResult(WyResultWords::AfterClean(m_scan.results, stopped));
    const std::wstring summary = WyTraceResults::CleanSummary(m_scan.results);
    SetStatus(summary + (stopped ? L" " + WyDesktopText::Load(IDS_STOPPED) : std::wstring()));
}

// --- Ticks, keeps ---------------------------------------------------------------------------

ItemResult* CMainWindow::ResultOf(const std::wstring& item) {
    for (ItemResult& result : m_scan.results)
        if (result.node->m_strName == item) return &result;
    return nullptr;
}

std::vector<WyHostRules::TreeEntry> CMainWindow::EntriesOf(
    const std::vector<std::wstring>& items) const {
    std::vector<WyHostRules::TreeEntry> entries;
    for (const std::wstring& name : items)
        for (const WyHostRules::TreeEntry& entry : m_vecTree)
            if (!entry.node->m_bGroup && entry.node->m_strName == name) entries.push_back(entry);
    return entries;
}

void CMainWindow::ShowItem(const std::wstring& item) {
    m_rows.Reset(ResultOf(item));
    m_list.Show(m_rows.Item() ? &m_rows : nullptr);
}

void CMainWindow::ShowCounts() {
    for (const ItemResult& item : m_scan.results) {
        m_tree.SetLabel(item.node->m_strName, WyResultWords::ItemLabel(item));
        RefreshItemBox(item.node->m_strName);
    }
    for (const WyHostRules::TreeEntry& entry : EntriesOf(m_scan.absent)) {
        const std::wstring title = WyTraceResults::Title(*entry.node);
        m_tree.SetLabel(entry.node->m_strName, WyDesktopText::Format(IDS_ITEM_ABSENT, {title}));
    }
}

// A ticked item's box: ticked when every trace that may be is, partly when some are.
void CMainWindow::RefreshItemBox(const std::wstring& name) {
    const ItemResult* item = ResultOf(name);
    size_t open = 0, ticked = 0;
    if (item)
        for (const TraceEntry& entry : item->traces) {
            if (entry.kept) continue;
            ++open;
            if (entry.trace->m_bCheck) ++ticked;
        }
    m_tree.ShowTickedAs(name, ticked < open ? WyCheckImages::kPartly : WyCheckImages::kTicked);
}

// An item ticked or unticked in the tree ticks or unticks each of its traces that may be.
void CMainWindow::ApplyTreeTicks(const std::vector<std::wstring>& items) {
    ITraceItemMgr* mgr = m_engine.Mgr();
    for (const std::wstring& name : items) {
        ItemResult* item = ResultOf(name);
        if (!item || !mgr) continue;
        const BOOL tick = m_tree.IsTicked(name) ? TRUE : FALSE;
        for (const TraceEntry& entry : item->traces)
            if (!entry.kept && entry.trace->m_bCheck != tick)
                mgr->SetTraceDataChecked(name, entry.index, tick);
        RefreshItemBox(name);
    }
    m_list.Redraw();
}

// Traces ticked or unticked in the list; their item is ticked while any of them is.
void CMainWindow::ApplyListTicks() {
    ITraceItemMgr* mgr = m_engine.Mgr();
    ItemResult* item = m_rows.Item();
    if (!mgr || !item) return;
    const std::wstring& name = item->node->m_strName;
    for (size_t row : m_list.Changed()) {
        const TraceEntry& entry = m_rows.Entry(row);
        mgr->SetTraceDataChecked(name, entry.index, entry.trace->m_bCheck ? FALSE : TRUE);
    }
    const bool any =
        std::any_of(item->traces.begin(), item->traces.end(),
                    [](const TraceEntry& entry) { return entry.trace->m_bCheck != FALSE; });
    m_tree.SetTicked(name, any);
    RefreshItemBox(name);
    m_list.Redraw();
}

void CMainWindow::TickSelected(bool tick) {
    if (Busy()) return;
    switch (m_list.SetSelectedTicks(tick)) {
        case CTraceList::kTicksChanged: ApplyListTicks(); break;
        case CTraceList::kKeptTraceTouched: SetStatus(WyDesktopText::Load(IDS_KEPT_TRACE)); break;
        default: break;
    }
}

// The selected traces go on the user's keep list (ITEM:path or value), the one every clean of
// either host honours, every other line of the list kept, and are unticked here at once.
void CMainWindow::AlwaysKeep() {
    ItemResult* item = m_rows.Item();
    if (!item || Busy()) return;
    std::vector<TraceEntry*> kept;
    std::vector<std::wstring> texts;
    std::vector<CKeepPattern> rules;
    for (size_t row : m_list.SelectedRows()) {
        TraceEntry& entry = m_rows.Entry(row);
        const std::wstring text =
            item->node->m_strName + L":" + WyTraceFormat::Describe(*entry.trace);
        CKeepPattern rule;
        std::wstring why;
        if (!CKeepPattern::Parse(text, false, &rule, &why)) continue;
        kept.push_back(&entry);
        texts.push_back(text);
        rules.push_back(rule);
    }
    if (kept.empty()) return;
    std::wstring error;
    if (!WyKeepList::Add(texts, &error)) {
        SetStatus(WyDesktopText::Format(IDS_KEEP_FAILED, {error}));
        return;
    }
    m_scan.keeps.insert(m_scan.keeps.end(), rules.begin(), rules.end());
    for (TraceEntry* entry : kept) WyScanFlow::Keep(m_engine.Mgr(), *item, entry);
    RefreshItemBox(item->node->m_strName);
    m_list.Redraw();
    SetStatus(kept.size() == 1
                  ? WyDesktopText::Format(IDS_KEEP_ADDED, {texts[0]})
                  : WyDesktopText::Format(IDS_KEEP_ADDED_MANY, {std::to_wstring(kept.size())}));
}

// The sites of the selected traces (a browser's history or cookies of a host), as keep rules:
// "site:*.mybank.com" keeps the host and every host below it in every browser. A host's
// "www." is the site itself.
std::vector<std::wstring> CMainWindow::SelectedSites() const {
    std::vector<std::wstring> sites;
    if (!m_rows.Item()) return sites;
    for (size_t row : m_list.SelectedRows()) {
        std::wstring host = WyTraceFormat::Field(*m_rows.Entry(row).trace, TraceField::kSite);
        if (host.compare(0, 4, L"www.") == 0 && host.size() > 4) host.erase(0, 4);
        const std::wstring text = std::wstring(CSitePattern::kPrefix) + L"*." + host;
        CKeepPattern rule;
        std::wstring why;
        if (host.empty() || !CKeepPattern::Parse(text, false, &rule, &why)) continue;
        if (std::find(sites.begin(), sites.end(), text) == sites.end()) sites.push_back(text);
    }
    return sites;
}

// The selected traces' sites go on the keep list; every trace of those sites, in every item of
// the analysis, is kept here at once.
void CMainWindow::AlwaysKeepSite() {
    if (Busy()) return;
    const std::vector<std::wstring> sites = SelectedSites();
    if (sites.empty()) {
        SetStatus(WyDesktopText::Load(IDS_KEEP_NO_SITE));
        return;
    }
    std::wstring error;
    if (!WyKeepList::Add(sites, &error)) {
        SetStatus(WyDesktopText::Format(IDS_KEEP_FAILED, {error}));
        return;
    }
    std::vector<CKeepPattern> rules;
    for (const std::wstring& text : sites) {
        CKeepPattern rule;
        std::wstring why;
        if (CKeepPattern::Parse(text, false, &rule, &why)) rules.push_back(rule);
    }
    m_scan.keeps.insert(m_scan.keeps.end(), rules.begin(), rules.end());
    WyScanFlow::ApplyKeeps(m_engine.Mgr(), rules, &m_scan.results);
    for (const ItemResult& item : m_scan.results) RefreshItemBox(item.node->m_strName);
    m_list.Redraw();
    SetStatus(sites.size() == 1
                  ? WyDesktopText::Format(IDS_KEEP_ADDED, {sites[0]})
                  : WyDesktopText::Format(IDS_KEEP_SITES_ADDED, {std::to_wstring(sites.size())}));
}

// --- Tools ----------------------------------------------------------------------------------

std::set<std::wstring> CMainWindow::ItemNames() const {
    std::set<std::wstring> names;
    for (const WyHostRules::TreeEntry& entry : m_vecTree)
        if (!entry.node->m_bGroup) names.insert(entry.node->m_strName);
    return names;
}

void CMainWindow::Settings() {
    if (Busy() || !CKeepListDialog::Run(m_hWnd, ItemNames())) return;
    // A rule taken off shows at the next analysis; one added holds from now on.
    std::vector<CKeepPattern> rules;
    std::wstring error;
    if (!WyKeepList::Load(&rules, &error) || m_bCleaned) return;
    m_scan.keeps = rules;
    WyScanFlow::ApplyKeeps(m_engine.Mgr(), m_scan.keeps, &m_scan.results);
    for (const ItemResult& item : m_scan.results) RefreshItemBox(item.node->m_strName);
    m_list.Redraw();
}

void CMainWindow::UndoRegistryClean() {
    if (Busy()) return;
    std::wstring report, summary;
    if (!CRegistryUndo::Run(m_hWnd, &report, &summary)) return;
    SetResult(summary + L"\r\n" + report);
    SetStatus(summary);
}

// --- Keyboard and menus ---------------------------------------------------------------------

void CMainWindow::NextPane() {
    const HWND panes[] = {m_tree.Window(), m_hFilter, m_list.Window(), m_hResult};
    const size_t count = sizeof(panes) / sizeof(panes[0]);
    HWND focus = ::GetFocus();
    size_t at = count - 1;
    for (size_t i = 0; i < count; ++i)
        if (panes[i] == focus) at = i;
    for (size_t step = 1; step <= count; ++step) {
        HWND next = panes[(at + step) % count];
        if (::IsWindowEnabled(next)) {
            ::SetFocus(next);
            return;
        }
    }
}

bool CMainWindow::Busy() const {
    return m_waiting.active || (m_runner && m_runner->Running());
}

void CMainWindow::OnInitMenu(HMENU menu) {
    const bool running = Busy();
    const bool usable = m_engine.Mgr() != nullptr && m_strProblem.empty();
    const bool rows = m_rows.Item() && !m_list.SelectedRows().empty() && !running;
    struct Rule {
        UINT id;
        bool enabled;
    };
    const Rule rules[] = {
        {IDM_ANALYSE, usable && !running},
        {IDM_CLEAN, usable && !running},
        {IDM_STOP, running},
        {IDM_TICK, rows},
        {IDM_UNTICK, rows},
        {IDM_ALWAYS_KEEP, rows},
        {IDM_KEEP_SITE, rows && !SelectedSites().empty()},
        {IDM_UNDO_REGISTRY, !running},
        {IDM_SETTINGS, !running},
    };
    for (const Rule& rule : rules)
        ::EnableMenuItem(menu, rule.id, MF_BYCOMMAND | (rule.enabled ? MF_ENABLED : MF_GRAYED));
}

void CMainWindow::OnContextMenu(LPARAM position) {
    POINT at = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (position == -1) {
        // From the keyboard: beside the focused row, or the list's corner.
        RECT row = {};
        const int focused = ListView_GetNextItem(m_list.Window(), -1, LVNI_FOCUSED);
        if (focused < 0 || !ListView_GetItemRect(m_list.Window(), focused, &row, LVIR_LABEL))
            ::GetClientRect(m_list.Window(), &row);
        at = {row.left, row.bottom};
        ::ClientToScreen(m_list.Window(), &at);
    }
    HMENU popup = ::GetSubMenu(m_traceMenu.get(), 0);
    if (!popup) return;
    OnInitMenu(popup);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
}

void CMainWindow::OnActivate(bool active) {
    if (!active) {
        m_hFocus = ::GetFocus();
        return;
    }
    ::SetFocus(m_hFocus && ::IsWindowEnabled(m_hFocus) ? m_hFocus : m_tree.Window());
}

void CMainWindow::OnClose() {
    CancelWait();
    if (m_runner->Running()) m_runner->Stop();
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (::GetWindowPlacement(m_hWnd, &placement)) m_settings.SavePlacement(placement);
    if (!m_vecTree.empty()) m_settings.SaveTicks(m_tree.Items(true), m_tree.Items(false));
    ::DestroyWindow(m_hWnd);
}
