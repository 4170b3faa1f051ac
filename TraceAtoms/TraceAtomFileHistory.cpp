// TraceAtomFileHistory.cpp: the history clearing of the item "iehistory": after its files are
// deleted the system's Internet options clear the browser history, on later systems from a
// hidden desktop of their own.
#include "TraceAtoms/TraceAtomFile.h"

#include <shellapi.h>
#include <stdio.h>

#include <new>
#include <vector>

#include "UniqueHandle.h"

namespace {

const wchar_t kHiddenDesktop[] = L"MyDesktop";
const wchar_t kClearTracksArgs[] = L"inetcpl.cpl,ClearMyTracksByProcess Flags:449";
const DWORD kCreatePreserveCodeAuthzLevel = 0x02000000;

// Desktops made for the history clearing; closed when any file atom is destroyed.
std::vector<UniqueDesktop>& HiddenDesktops() {
    static std::vector<UniqueDesktop> desktops;
    return desktops;
}

// A file of the system folder by full path, so that no copy in the current or the program's
// folder is taken instead; empty when the system folder cannot be had.
std::wstring SystemFile(const wchar_t* name) {
    const DWORD size = CTraceAtomFile::kPathChars;
    wchar_t system[size] = {};
    const UINT chars = ::GetSystemDirectoryW(system, size - 1);
    if (chars == 0 || chars >= size - 1) return std::wstring();
    return std::wstring(system) + L"\\" + name;
}

}  // namespace

BOOL CTraceAtomFile::ClearIEHistory() {
    const std::wstring library = SystemFile(L"inetcpl.cpl");
    if (library.empty()) return FALSE;
    // What it needs in turn is looked for in the system folder first, too.
    UniqueModule options(::LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!options) return FALSE;
    BOOL result = FALSE;
    try {
        if (::GetProcAddress(options.get(), "ClearMyTracksByProcessW")) {
            const DWORD version = ::GetVersion();
            const DWORD major = LOBYTE(LOWORD(version));
            const DWORD minor = HIBYTE(LOWORD(version));
            if (major < 6 || (major == 6 && minor <= 1)) {
                // Up to Windows 7 the shell may start it on the user's desktop, hidden.
                const std::wstring program = SystemFile(L"rundll32.exe");
                if (!program.empty()) {
                    const HINSTANCE started = ::ShellExecuteW(nullptr, L"open", program.c_str(),
                                                              kClearTracksArgs, nullptr, SW_HIDE);
                    result = reinterpret_cast<INT_PTR>(started) > 32;
                }
            } else {
                RunOnHiddenDesktop();  // later systems would show its window: keep it unseen
            }
        }
    } catch (...) {
        result = FALSE;
    }
    return result;
}

void CTraceAtomFile::RunOnHiddenDesktop() {
    UniqueDesktop desktop(::CreateDesktopW(kHiddenDesktop, nullptr, nullptr, 0,
                                           GENERIC_ALL | DESKTOP_CREATEWINDOW, nullptr));
    if (!desktop) return;

    wchar_t desktopName[sizeof(kHiddenDesktop) / sizeof(wchar_t)];
    wcscpy(desktopName, kHiddenDesktop);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktopName;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;

    const std::wstring program = SystemFile(L"rundll32.exe");
    if (program.empty()) return;
    // Quoted: a system folder with a space must not be split into another program's name.
    wchar_t command[kPathChars - 1] = {};
    if (_snwprintf(command, kPathChars - 2, L"\"%ls\" %ls", program.c_str(), kClearTracksArgs) <
        0) {
        return;  // does not fit
    }

    PROCESS_INFORMATION process = {};
    if (::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                         kCreatePreserveCodeAuthzLevel, nullptr, nullptr, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }

    std::vector<UniqueDesktop>& desktops = HiddenDesktops();
    for (const UniqueDesktop& listed : desktops) {
        if (listed.get() == desktop.get()) {
            desktop.release();  // the same handle is already owned by the list
            return;
        }
    }
    try {
        desktops.push_back(std::move(desktop));
    } catch (const std::bad_alloc&) {
        // Closed here instead of at the next atom's destruction.
    }
}

void CTraceAtomFile::CloseHiddenDesktops() { HiddenDesktops().clear(); }
