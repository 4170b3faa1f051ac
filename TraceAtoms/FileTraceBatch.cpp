// FileTraceBatch.cpp: a folder's file traces, compact until a host or the clean asks for one.
#include "TraceAtoms/FileTraceBatch.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <unordered_set>
#include <utility>

#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/FileIdentity.h"
#include "WyTraceVocabulary.h"

size_t NameStart(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

void FillFileFields(CTraceData& trace, const std::wstring& path, unsigned long long size) {
    const size_t name = NameStart(path);
    trace.m_mapString[TraceField::kFilePath] = path;
    trace.m_mapString[TraceField::kDirPath] = name ? path.substr(0, name - 1) : path;
    trace.m_mapString[TraceField::kFileName] = path.substr(name);
    trace.m_mapNumber[TraceField::kFileCount] = 1;
    trace.m_mapNumber[TraceField::kFileSize] = size;
}

namespace {

// What the scan saw of the file, for the clean to check it against: its folder's place, its
// last write and its file id (each left out when unknown).
void FillScanFields(CTraceData& trace, const std::wstring& place, DWORD volumeSerial,
                    unsigned long long lastWrite, unsigned long long index) {
    if (!place.empty()) trace.m_mapString[TraceField::kScanPlace] = place;
    if (lastWrite) trace.m_mapString[TraceField::kFileTime] = FileTimeText(lastWrite);
    const std::wstring id = FileIdText(volumeSerial, index);
    if (!id.empty()) trace.m_mapString[TraceField::kFileId] = id;
}

}  // namespace

CFileTraceBatch::CFileTraceBatch(const void* owner, int type, std::wstring folder,
                                 std::wstring place, DWORD volumeSerial)
    : m_pOwner(owner),
      m_nType(type),
      m_strFolder(std::move(folder)),
      m_strPlace(std::move(place)),
      m_dwVolumeSerial(volumeSerial) {}

bool CFileTraceBatch::HoldsFolderOf(const std::wstring& path, size_t nameStart,
                                    const std::wstring& place) const {
    return nameStart == m_strFolder.size() &&
           wmemcmp(path.c_str(), m_strFolder.c_str(), nameStart) == 0 && place == m_strPlace;
}

void CFileTraceBatch::Add(const wchar_t* name, size_t nameChars, const FoundFile& found) {
    const size_t offset = m_vecNames.size();
    if (offset + nameChars + 1 > 0x3FFFFFFF) throw std::bad_alloc();
    m_vecEntry.push_back(
        Entry{found.size, found.lastWrite, found.index, CTraceDataPtr(), static_cast<DWORD>(offset),
              found.badName ? 0u : 1u, found.badName ? 1u : 0u});
    try {
        m_vecNames.insert(m_vecNames.end(), name, name + nameChars);
        m_vecNames.push_back(L'\0');
    } catch (...) {
        m_vecEntry.pop_back();
        m_vecNames.resize(offset);
        throw;
    }
}

void CFileTraceBatch::Seal() {
    try {
        m_vecEntry.shrink_to_fit();
        m_vecNames.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // Kept as they are: only the spare room stays.
    }
}

void CFileTraceBatch::DropFilesOf(const CFileTraceBatch& earlier) {
    std::unordered_set<unsigned long long> indexes;
    std::unordered_set<std::wstring> names;  // of the files without an index, in upper case
    auto upper = [](std::wstring name) {
        if (!name.empty()) ::CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
        return name;
    };
    for (const Entry& entry : earlier.m_vecEntry) {
        if (entry.index)
            indexes.insert(entry.index);
        else
            names.insert(upper(&earlier.m_vecNames[entry.nameOffset]));
    }
    auto twin = [&](const Entry& entry) {
        return entry.index ? indexes.count(entry.index) != 0
                           : names.count(upper(&m_vecNames[entry.nameOffset])) != 0;
    };
    m_vecEntry.erase(std::remove_if(m_vecEntry.begin(), m_vecEntry.end(), twin), m_vecEntry.end());
}

void CFileTraceBatch::AddFoundCounts(TraceStatMap& into) const {
    unsigned long long bytes = 0;
    for (const Entry& entry : m_vecEntry) bytes += entry.size;
    into[TraceField::kFileCount] += m_vecEntry.size();
    into[TraceField::kFileSize] += bytes;
}

std::wstring CFileTraceBatch::PathOf(const Entry& entry) const {
    return m_strFolder + &m_vecNames[entry.nameOffset];
}

CTraceDataPtr CFileTraceBatch::Trace(size_t index) {
    Entry& entry = m_vecEntry.at(index);
    if (entry.made) return entry.made;
    CTraceDataPtr trace(new CTraceData);
    trace->m_nType = m_nType;
    FillFileFields(*trace, PathOf(entry), entry.size);
    FillScanFields(*trace, m_strPlace, m_dwVolumeSerial, entry.lastWrite, entry.index);
    if (entry.badName) trace->m_mapString[TraceField::kLeftReason] = TraceLeft::kBadName;
    trace->m_bCheck = entry.check;
    entry.made = trace;
    return trace;
}

BOOL CFileTraceBatch::IsCleaned(size_t index) const {
    const Entry& entry = m_vecEntry.at(index);
    return entry.made ? entry.made->m_bCleaned : FALSE;  // only a made record can be cleaned
}

BOOL CFileTraceBatch::IsChecked(size_t index) const {
    const Entry& entry = m_vecEntry.at(index);
    return entry.made ? entry.made->m_bCheck : static_cast<BOOL>(entry.check);
}

BOOL CFileTraceBatch::IsLeft(size_t index) const {
    const Entry& entry = m_vecEntry.at(index);
    return entry.made ? IsNeverRemovable(*entry.made) : static_cast<BOOL>(entry.badName);
}

void CFileTraceBatch::SetChecked(size_t index, BOOL checked) {
    Entry& entry = m_vecEntry.at(index);
    if (checked && IsLeft(index)) return;  // nothing the clean could do with it
    if (entry.made)
        entry.made->m_bCheck = checked;
    else
        entry.check = checked ? 1 : 0;
}

void CFileTraceBatch::SetVisibleChecked(BOOL checked) {
    for (size_t i = 0; i < m_vecEntry.size(); ++i)
        if (!IsCleaned(i)) SetChecked(i, checked);
}

void CFileTraceBatch::AddVisibleCounts(TraceStatMap& into) const {
    for (const Entry& entry : m_vecEntry) {
        if (!entry.made) {
            into[TraceField::kFileCount] += 1;
            into[TraceField::kFileSize] += entry.size;
        } else if (!entry.made->m_bCleaned) {
            for (const auto& count : entry.made->m_mapNumber) into[count.first] += count.second;
        }
    }
}

int CFileTraceBatch::VisibleCheckState() const {
    int common = 0;
    for (size_t i = 0; i < m_vecEntry.size(); ++i) {
        if (IsCleaned(i) || IsLeft(i)) continue;
        const int state = IsChecked(i) ? kTraceChecked : kTraceUnchecked;
        if (common == 0)
            common = state;
        else if (state != common)
            return kTraceMixed;
    }
    return common;
}
