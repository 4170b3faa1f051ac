// TraceAtomFileWildcard.cpp: the "file" atom's walk options beside the specified ones: folder
// segments with wildcards, the "pattern" list of file names, and the removal of the folders a
// clean empties ("removefolder").
#include "TraceAtoms/TraceAtomFile.h"

#include <shlwapi.h>
#include <tinyxml2.h>

#include <cstring>

#include "Common/WyLog.h"
#include "FinalPath.h"
#include "TraceAtoms/TraceText.h"
#include "TraceAtoms/WildcardFolders.h"

namespace {

const wchar_t kLogSource[] = L"TraceAtoms/TraceAtomFile";

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, NameStart(path)); }

}  // namespace

BOOL CTraceAtomFile::ParseWalkOptions(const tinyxml2::XMLElement* atom) {
    const char* pattern = atom->Attribute("pattern");
    if (pattern && *pattern) {
        std::wstring text;
        // A list with no pattern in it would take every name: the atom is left out.
        if (!Utf8ToWide(pattern, &text) || !m_patterns.Parse(text)) return FALSE;
    }
    const char* removal = atom->Attribute("removefolder");
    if (!removal || !*removal || strcmp(removal, "no") == 0) {
        m_nRemoveFolder = FolderRemoval::kNone;
    } else if (strcmp(removal, "emptied") == 0) {
        m_nRemoveFolder = FolderRemoval::kEmptied;
    } else if (strcmp(removal, "self") == 0) {
        m_nRemoveFolder = FolderRemoval::kSelf;
    } else {
        return FALSE;  // a removal the rule did not mean to ask for is not guessed
    }
    return TRUE;
}

void CTraceAtomFile::WalkWildcardPath() {
    m_bRuleNamesFile = false;
    const std::wstring fixed = CWildcardFolders::FixedPart(m_strExpandPath);
    if (!::PathIsDirectoryW(fixed.c_str())) return;
    // Wildcards right below a folder the engine never walks would walk it all the same: a
    // drive, the Users folder, a profile, the Windows folder ... The rule is left out.
    const std::wstring refusal = RefusalOf(fixed);
    if (!refusal.empty()) return OfferRefusal(refusal);
    ResolveRuleFolder();  // the fixed part: every match lies below it
    LoadSkipList();
    CWildcardFolders::ForEachMatch(
        m_strExpandPath,
        [this](const std::wstring& folder) {
            WalkRulePath(folder);  // which judges each match as the rule's own folder
            return CheckContinue() != FALSE;
        },
        [this] { return CheckContinue() != FALSE; });
}

std::wstring CTraceAtomFile::RemovalTopOf(const std::wstring& folder) const {
    if (CWildcardFolders::HasWildcard(m_strExpandPath))
        return CWildcardFolders::MatchOf(m_strExpandPath, folder);
    return m_bRuleNamesFile ? FolderOf(m_strExpandPath) : m_strExpandPath;
}

void CTraceAtomFile::NoteRemovedFile(const std::wstring& path, const std::wstring& place) {
    if (m_nRemoveFolder == FolderRemoval::kNone) return;
    std::wstring folder = FolderOf(path);
    while (folder.size() > 1 && folder.back() == L'\\') folder.pop_back();
    m_emptied.Note(folder, place);  // the folder must still be where the scan saw it
}

void CTraceAtomFile::RemoveEmptiedFolders() {
    if (m_nRemoveFolder == FolderRemoval::kNone || m_emptied.IsEmpty()) return;
    const std::vector<std::wstring> removed = m_emptied.RemoveEmptied(
        [this](const std::wstring& folder) { return RemovalTopOf(folder); },
        m_nRemoveFolder == FolderRemoval::kSelf);
    for (const std::wstring& folder : removed)
        LogTrace(kLogSource, __LINE__, L"CTraceAtomFile::RemoveEmptiedFolders",
                 L"removed the emptied folder %s", folder.c_str());
    m_emptied.Clear();
}
