// MainWindow.h: CMainWindow, the desktop app's window: the item tree on the left, the selected
// item's traces and the result pane on the right, the progress, the current path and the
// buttons below. It drives the engine through the host's own logic (item choice, keep list,
// results and their words) and runs each pass on the engine's worker (CPassRunner); the
// window procedure hands each message to a named handler.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DesktopSettings.h"
#include "DpiScale.h"
#include "EngineHandle.h"
#include "GuiHandles.h"
#include "HostRules.h"
#include "ItemTree.h"
#include "KeepPattern.h"
#include "PassRunner.h"
#include "TraceList.h"
#include "TraceResults.h"
#include "TraceRows.h"

// What the command line asks for.
struct DesktopOptions {
    std::wstring rules;    // --rules FILE; empty: the suite's rules, else those beside the app
    bool analyse = false;  // --analyse: analyse the ticked items at once
};

class CMainWindow {
public:
    explicit CMainWindow(const DesktopOptions& options) : m_options(options) {}
    ~CMainWindow();
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // Registers the window class, opens the engine and the rules, creates and shows the window.
    bool Create(HINSTANCE instance, int show);
    HWND Window() const { return m_hWnd; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Messages.
    bool OnCreate();
    void OnSize();
    void OnCommand(UINT id, UINT code);
    LRESULT OnNotify(const NMHDR& header);
    void OnTimer();
    void OnItemBegun(size_t index);
    void OnPassEnded(bool stopped);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnInitMenu(HMENU menu);
    void OnContextMenu(LPARAM position);
    void OnActivate(bool active);
    void OnClose();

    // Commands.
    void Analyse();
    void Clean();
    void StopPass();
    void AlwaysKeep();
    void TickSelected(bool tick);
    void UndoRegistryClean();
    void Settings();
    void NextPane();

    // Parts.
    bool OpenEngine();
    void CreateControls();
    void ApplyDpi(UINT dpi);
    void Layout();
    void FitFirstColumn();
    int TextWidth(HWND control) const;
    void SetRunning(bool running);
    void SetStatus(const std::wstring& text);
    void SetResult(const std::wstring& text);
    void ShowItem(const std::wstring& item);
    void ApplyTreeTicks(const std::vector<std::wstring>& items);
    void ApplyListTicks();
    void RefreshItemBox(const std::wstring& item);
    void ShowCounts();
    void AfterScan(bool stopped);
    void AfterClean(bool stopped);
    ItemResult* ResultOf(const std::wstring& item);
    std::vector<WyHostRules::TreeEntry> EntriesOf(const std::vector<std::wstring>& items) const;
    bool CanClean() const;

    DesktopOptions m_options;
    HINSTANCE m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    CItemTree m_tree;
    CTraceList m_list;
    CTraceRows m_rows;
    HWND m_hFilterLabel = nullptr, m_hFilter = nullptr, m_hResult = nullptr;
    HWND m_hProgress = nullptr, m_hPath = nullptr, m_hStatus = nullptr;
    HWND m_hAnalyse = nullptr, m_hClean = nullptr, m_hStop = nullptr;
    HWND m_hFocus = nullptr;  // the control that had the focus when the window lost it

    CEngineHandle m_engine;
    std::wstring m_strRules;                        // the rules file loaded
    std::wstring m_strProblem;                      // why the engine or the rules are not usable
    std::vector<WyHostRules::TreeEntry> m_vecTree;  // every node of the rules, in order
    std::unique_ptr<CPassRunner> m_runner;

    // The last analysis: its results, the keep rules it applied, what the guard held back.
    std::vector<ItemResult> m_vecResults;
    std::vector<CKeepPattern> m_vecKeeps;
    long long m_llHeldBackUntil = 0;  // read before the scan, which moves the stored time on
    std::wstring m_strHeldBack;
    bool m_bAnalysed = false;  // an analysis ran to its end
    bool m_bCleaned = false;   // its clean has run: the next one needs a new analysis

    CDpiScale m_scale;
    UniqueFont m_font;
    UniqueImageList m_treeImages, m_listImages;
    UniqueMenu m_traceMenu;
    CDesktopSettings m_settings;
};
