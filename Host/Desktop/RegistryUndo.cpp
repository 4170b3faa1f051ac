// RegistryUndo.cpp: CRegistryUndo.
#include "RegistryUndo.h"

#include <vector>

#include "DesktopText.h"
#include "RegistryBackup.h"
#include "Resource.h"
#include "TraceFormat.h"

namespace {

const size_t kNamedInQuestion = 15;

void Tell(HWND owner, const std::wstring& text, UINT icon) {
    ::MessageBoxW(owner, text.c_str(), WyDesktopText::Load(IDS_UNDO_TITLE).c_str(), MB_OK | icon);
}

}  // namespace

bool CRegistryUndo::Run(HWND owner, std::wstring* report, std::wstring* summary) {
    const CRegistryBackup backup;
    std::wstring file;
    std::vector<WyRegBackupEntry> entries;
    if (!backup.Available() || !backup.Path(&file)) {
        Tell(owner, WyDesktopText::Load(IDS_UNDO_MISSING), MB_ICONERROR);
        return false;
    }
    if (!backup.List(&entries)) {
        Tell(owner, WyDesktopText::Format(IDS_UNDO_UNREADABLE, {file}), MB_ICONERROR);
        return false;
    }
    if (entries.empty()) {
        Tell(owner, WyDesktopText::Load(IDS_UNDO_NONE), MB_ICONINFORMATION);
        return false;
    }
    std::wstring listing;
    for (size_t i = 0; i < entries.size() && i < kNamedInQuestion; ++i)
        listing += CRegistryBackup::ValueText(entries[i]) + L"\n";
    if (entries.size() > kNamedInQuestion)
        listing += L"\x2026 and " + std::to_wstring(entries.size() - kNamedInQuestion) + L" more\n";
    // The console's question; with every value there again nothing is asked: each is said to
    // stay as it is.
    const size_t absent = backup.AbsentCount(entries);
    const std::wstring question = WyDesktopText::Format(
        IDS_UNDO_CONFIRM, {WyTraceFormat::Plural(entries.size(), L"value", L"values"), listing,
                           CRegistryBackup::Question(absent, entries.size())});
    if (absent && ::MessageBoxW(owner, question.c_str(),
                                WyDesktopText::Load(IDS_UNDO_TITLE).c_str(),
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    size_t restored = 0, left = 0, failed = 0;
    report->clear();
    for (const WyRegBackupEntry& entry : entries) {
        DWORD error = 0;
        const DWORD result = backup.Restore(entry, &error);
        restored += result == kWyRegRestored;
        left += result == kWyRegPresentNow;
        failed += result == kWyRegRestoreFailed;
        *report += CRegistryBackup::OutcomeLine(entry, result, error) + L"\r\n";
    }
    *summary = WyDesktopText::Format(
        IDS_UNDO_DONE, {std::to_wstring(restored), std::to_wstring(left), std::to_wstring(failed)});
    return true;
}
