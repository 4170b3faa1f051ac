// RegistryTestKit.h: scratch keys for the registry tests: one under HKLM\Software in a chosen
// view (the 32-bit view is redirected there, the 64-bit one is not), and value helpers.
#pragma once

#include <windows.h>

#include <string>

#include "support/TestSupport.h"

namespace RegTest {

// HKLM\Software\WyTraceTests\<unique> in the view given (KEY_WOW64_32KEY or KEY_WOW64_64KEY),
// deleted first and last in that view only.
class ViewScratchKey {
public:
    ViewScratchKey(const wchar_t* tag, REGSAM view);
    // The same path as other, in the other view given.
    ViewScratchKey(const ViewScratchKey& other, REGSAM view);
    ~ViewScratchKey();
    ViewScratchKey& operator=(const ViewScratchKey&) = delete;

    const std::wstring& subKey() const { return m_subKey; }  // below HKLM
    std::wstring fullPath() const { return L"HKEY_LOCAL_MACHINE\\" + m_subKey; }
    HKEY key() const { return m_key; }

private:
    ViewScratchKey(const std::wstring& subKey, REGSAM view);

    std::wstring m_subKey;
    REGSAM m_view;
    HKEY m_key;
};

// A sub-key path below parent in view (0: default), created as needed; the handle is closed.
bool CreateKey(HKEY parent, const std::wstring& subKey, REGSAM view = 0);
bool SetString(HKEY parent, const std::wstring& subKey, const wchar_t* name,
               const std::wstring& text, REGSAM view = 0);
bool ValueExists(HKEY parent, const std::wstring& subKey, const wchar_t* name, REGSAM view = 0);
bool KeyExists(HKEY parent, const std::wstring& subKey, REGSAM view = 0);
// A link key parent\subKey pointing at the kernel path target ("\REGISTRY\USER\...").
bool CreateLinkKey(HKEY parent, const std::wstring& subKey, const std::wstring& target);
// Deletes a link key itself (never its target).
bool DeleteLinkKey(HKEY parent, const std::wstring& subKey);
// Gives parent\subKey an empty DACL (no one may open it for reading) or a null one (everyone
// may). The owner keeps WRITE_DAC, so the second undoes the first.
bool DenyAll(HKEY parent, const std::wstring& subKey);
bool AllowAll(HKEY parent, const std::wstring& subKey);
// The kernel path of HKCU\subKey ("\REGISTRY\USER\<sid>\subKey").
std::wstring KernelPathOfUserKey(const std::wstring& subKey);

}  // namespace RegTest
