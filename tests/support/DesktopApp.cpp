// DesktopApp.cpp: CDesktopApp.
#include "DesktopApp.h"

#include <commctrl.h>

#include <vector>

#include "TestSupport.h"

namespace WyTest {

namespace {

const wchar_t kWindowClass[] = L"WyTraceClearWindow";
const int kStatusBar = 1008;  // the status bar's control identifier
const int kTraceList = 1004;
const int kItemTree = 1001;
const int kStopButton = 40003;
const DWORD kPollMs = 20;

struct FindWindowOf {
    DWORD process;
    const wchar_t* cls;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<FindWindowOf*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    if (process == search->process && ::IsWindowVisible(hwnd) && wcscmp(cls, search->cls) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindTopWindow(DWORD process, const wchar_t* cls) {
    FindWindowOf search = {process, cls, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(kPollMs);
    }
    return true;
}

// Sent messages reach a thread in the order sent and before its posted ones: a notify message
// does not wait, and the WM_NULL after it returns once the window has handled it, or is in the
// modal loop of a box it opened (which handles sent messages too).
void SendAndSync(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ::SendNotifyMessageW(hwnd, message, wParam, lParam);
    DWORD_PTR unused = 0;
    ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &unused);
}

}  // namespace

class CDesktopApp::CRemote {
public:
    CRemote(HANDLE process, size_t bytes)
        : m_process(process),
          m_pMemory(::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                     PAGE_READWRITE)) {}
    ~CRemote() {
        if (m_pMemory) ::VirtualFreeEx(m_process, m_pMemory, 0, MEM_RELEASE);
    }
    CRemote(const CRemote&) = delete;
    CRemote& operator=(const CRemote&) = delete;

    bool valid() const { return m_pMemory != nullptr; }
    char* at(size_t offset) const { return static_cast<char*>(m_pMemory) + offset; }
    bool Write(size_t offset, const void* data, size_t bytes) const {
        SIZE_T done = 0;
        return ::WriteProcessMemory(m_process, at(offset), data, bytes, &done) && done == bytes;
    }
    bool Read(size_t offset, void* data, size_t bytes) const {
        SIZE_T done = 0;
        return ::ReadProcessMemory(m_process, at(offset), data, bytes, &done) && done == bytes;
    }

private:
    HANDLE m_process;
    void* m_pMemory;
};

CDesktopApp::~CDesktopApp() {
    if (m_process) Close();
}

bool CDesktopApp::Start(const std::wstring& args, DWORD timeoutMs, const std::wstring& exe) {
    const std::wstring program = exe.empty() ? ExeFolder() + L"\\WyTraceClear.exe" : exe;
    std::wstring line = L"\"" + program + L"\" " + args;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info))
        return false;
    m_process.reset(info.hProcess);
    m_thread.reset(info.hThread);
    m_dwProcessId = info.dwProcessId;
    m_dwThreadId = info.dwThreadId;
    return WaitFor(
        [this] { return (m_hWnd = FindTopWindow(m_dwProcessId, kWindowClass)) != nullptr; },
        timeoutMs);
}

bool CDesktopApp::Close(DWORD timeoutMs) {
    if (!m_process) return true;
    if (m_hWnd && ::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    bool ended = ::WaitForSingleObject(m_process.get(), timeoutMs) == WAIT_OBJECT_0;
    // Our own child, ended by its handle when it would not close.
    if (!ended) ::TerminateProcess(m_process.get(), 1);
    ::WaitForSingleObject(m_process.get(), 5000);
    m_process.reset();
    m_thread.reset();
    m_hWnd = nullptr;
    return ended;
}

void CDesktopApp::Command(int id) const {
    SendAndSync(m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void CDesktopApp::Key(HWND control, UINT key) const {
    SendAndSync(control, WM_KEYDOWN, key, 1);
    SendAndSync(control, WM_KEYUP, key, 0xC0000001);
}

void CDesktopApp::Type(UINT key) const {
    HWND target = Focus();
    if (!target) target = m_hWnd;
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

bool CDesktopApp::WaitFocus(HWND control, DWORD timeoutMs) const {
    return WaitFor([&] { return Focus() == control; }, timeoutMs);
}

HWND CDesktopApp::Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(m_dwThreadId, &info) ? info.hwndFocus : nullptr;
}

bool CDesktopApp::WaitIdle(DWORD timeoutMs) const {
    HWND stop = Control(kStopButton);
    return WaitFor([stop] { return !::IsWindowEnabled(stop); }, timeoutMs);
}

bool CDesktopApp::WaitStatus(const std::wstring& prefix, DWORD timeoutMs) const {
    return WaitFor([&] { return StatusText().compare(0, prefix.size(), prefix) == 0; }, timeoutMs);
}

std::wstring CDesktopApp::StatusText() const {
    return Text(kStatusBar);
}

std::wstring CDesktopApp::Text(int id) const {
    HWND control = Control(id);
    const int length = static_cast<int>(::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = static_cast<int>(
        ::SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

HWND CDesktopApp::WaitForDialog(DWORD timeoutMs) const {
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = FindTopWindow(m_dwProcessId, L"#32770")) != nullptr; },
            timeoutMs);
    return dialog;
}

std::wstring CDesktopApp::DialogText(HWND dialog) {
    // A message box's text is its static control 0xFFFF.
    wchar_t text[2048] = {};
    ::GetDlgItemTextW(dialog, 0xFFFF, text, 2048);
    return text;
}

void CDesktopApp::Answer(HWND dialog, int button) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

int CDesktopApp::RowCount() const {
    return static_cast<int>(::SendMessageW(Control(kTraceList), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring CDesktopApp::RowText(int row, int column) const {
    const size_t chars = 2048;
    CRemote remote(m_process.get(), sizeof(LVITEMW) + chars * sizeof(wchar_t));
    if (!remote.valid()) return std::wstring();
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof(LVITEMW)));
    item.cchTextMax = static_cast<int>(chars);
    if (!remote.Write(0, &item, sizeof(item))) return std::wstring();
    const LRESULT length =
        ::SendMessageW(Control(kTraceList), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(remote.at(0)));
    std::vector<wchar_t> text(chars, L'\0');
    if (length <= 0 || !remote.Read(sizeof(LVITEMW), text.data(), chars * sizeof(wchar_t)))
        return std::wstring();
    return std::wstring(text.data(), static_cast<size_t>(length));
}

int CDesktopApp::RowState(int row) const {
    const LRESULT state = ::SendMessageW(Control(kTraceList), LVM_GETITEMSTATE,
                                         static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
}

int CDesktopApp::FindRow(const std::wstring& ending) const {
    for (int row = 0; row < RowCount(); ++row) {
        const std::wstring text = RowText(row, 0);
        if (text.size() >= ending.size() &&
            text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            return row;
    }
    return -1;
}

bool CDesktopApp::SelectRow(int row) const {
    CRemote remote(m_process.get(), sizeof(LVITEMW));
    if (!remote.valid()) return false;
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Nothing else selected, then this row selected and focused.
    if (!remote.Write(0, &item, sizeof(item))) return false;
    ::SendMessageW(Control(kTraceList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(remote.at(0)));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!remote.Write(0, &item, sizeof(item))) return false;
    return ::SendMessageW(Control(kTraceList), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(remote.at(0))) != FALSE;
}

bool CDesktopApp::ClickHeader(int column) const {
    HWND header = reinterpret_cast<HWND>(::SendMessageW(Control(kTraceList), LVM_GETHEADER, 0, 0));
    CRemote remote(m_process.get(), sizeof(RECT));
    if (!header || !remote.valid()) return false;
    RECT box = {};
    if (!::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                        reinterpret_cast<LPARAM>(remote.at(0))) ||
        !remote.Read(0, &box, sizeof(box)))
        return false;
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    SendAndSync(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendAndSync(header, WM_LBUTTONUP, 0, at);
    return true;
}

void CDesktopApp::SetText(int id, const std::wstring& text) const {
    ::SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool CDesktopApp::SelectTreeItem(const std::wstring& label) const {
    HWND tree = Control(kItemTree);
    const size_t chars = 512;
    CRemote remote(m_process.get(), sizeof(TVITEMW) + chars * sizeof(wchar_t));
    if (!remote.valid()) return false;
    // Depth first over every node the tree holds.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root))
        pending.push_back(root);
    while (!pending.empty()) {
        HTREEITEM node = pending.back();
        pending.pop_back();
        TVITEMW item = {};
        item.mask = TVIF_TEXT;
        item.hItem = node;
        item.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof(TVITEMW)));
        item.cchTextMax = static_cast<int>(chars);
        std::vector<wchar_t> text(chars, L'\0');
        if (remote.Write(0, &item, sizeof(item)) &&
            ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.at(0))) &&
            remote.Read(sizeof(TVITEMW), text.data(), chars * sizeof(wchar_t)) &&
            std::wstring(text.data()).compare(0, label.size(), label) == 0)
            return ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
                                  reinterpret_cast<LPARAM>(node)) != FALSE;
        for (HTREEITEM child = TreeView_GetChild(tree, node); child;
             child = TreeView_GetNextSibling(tree, child))
            pending.push_back(child);
    }
    return false;
}

}  // namespace WyTest
