// RunningPrograms.cpp: WyRunningPrograms.
#include "RunningPrograms.h"

#include <windows.h>
#include <tlhelp32.h>

#include <set>

#include "ItemNotes.h"
#include "UniqueHandle.h"

namespace WyRunningPrograms {

namespace {

std::wstring Lower(std::wstring text) {
    if (!text.empty())
        ::CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

std::map<std::wstring, std::vector<std::wstring>> NamedBy(
    const std::wstring& rulesPath, const std::vector<WyHostRules::TreeEntry>& items) {
    const std::map<std::wstring, std::vector<std::wstring>> programs =
        WyHostRules::ItemPrograms(rulesPath);
    std::map<std::wstring, std::vector<std::wstring>> named;
    for (const WyHostRules::TreeEntry& entry : items) {
        auto found = programs.find(entry.node->m_strName);
        if (found == programs.end()) continue;
        const std::wstring& title =
            entry.node->m_strTitle.empty() ? entry.node->m_strName : entry.node->m_strTitle;
        for (const std::wstring& image : found->second) named[Lower(image)].push_back(title);
    }
    return named;
}

std::vector<std::wstring> RunningImages() {
    std::vector<std::wstring> images;
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return images;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry))
        images.push_back(Lower(entry.szExeFile));
    return images;
}

std::vector<std::wstring> Notices(const std::wstring& rulesPath,
                                  const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<std::wstring> notices;
    const std::map<std::wstring, std::vector<std::wstring>> named = NamedBy(rulesPath, items);
    if (named.empty()) return notices;
    const std::vector<std::wstring> running = RunningImages();
    const std::set<std::wstring> now(running.begin(), running.end());
    for (const auto& program : named)
        if (now.count(program.first)) notices.push_back(WyItemNotes::ProgramRunning(program.first, program.second));
    return notices;
}

}  // namespace WyRunningPrograms
