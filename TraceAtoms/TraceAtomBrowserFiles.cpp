// TraceAtomBrowserFiles.cpp: the profile atoms' kinds that are files (caches, sessions, site
// storage): one trace per profile with its files' count and size. The clean deletes each file
// through a handle that the system places where the scan saw the profile, never through a
// link; the folders stay, as the browser made them.
#include "TraceAtoms/TraceAtomBrowser.h"

#include "FinalPath.h"
#include "TraceAtoms/CountedTrace.h"
#include "UniqueHandle.h"
#include "WyTraceVocabulary.h"

namespace {

const DWORD kDeepestFolder = 64;  // browsers nest their caches a few levels deep

enum class Deletion { kRemoved, kGone, kInUse, kRefused };

bool IsDots(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

unsigned long long SizeOf(const WIN32_FIND_DATAW& data) {
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring CountText(unsigned long long count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

// Deletes the file at path, through a handle the system places at final; a file gone already
// counts as removed.
Deletion DeleteFileAt(const std::wstring& path, const std::wstring& final) {
    UniqueFile file(WyFinalPath::OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Deletion::kGone;
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Deletion::kInUse
                                                                                 : Deletion::kRefused;
    }
    if (WyFinalPath::IsLinkOrUnknown(file.get()) ||
        !WyFinalPath::IsSame(WyFinalPath::Of(file.get()), final)) {
        return Deletion::kRefused;  // a link, or a folder on the way was swapped for one
    }
    if (WyFinalPath::MarkForDeletion(file.get())) return Deletion::kRemoved;
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? Deletion::kInUse : Deletion::kRefused;
}

}  // namespace

void CTraceAtomBrowser::ScanFileSet(const Profile& profile, const FileSetRule& rule) {
    const std::wstring& base = rule.bLocal ? profile.strLocal : profile.strFolder;
    const std::wstring& final = rule.bLocal ? profile.strLocalFinal : profile.strFinal;
    if (base.empty() || final.empty()) return;
    FileCount count;
    std::wstring present;
    for (const wchar_t* name : rule.names) {
        const unsigned long long before = count.files;
        MeasureEntry(Child(base, name), &count);
        if (count.files > before) present += (present.empty() ? L"" : L", ") + std::wstring(name);
    }
    if (count.files == 0) return;
    CTraceData* trace = NewTrace(profile.strFolder, std::wstring(), final, present,
                                 CountText(count.files, L"file", L"files"));
    if (!trace) return;
    CTraceDataPtr held(trace);
    trace->m_mapString.erase(TraceField::kFilePath);
    trace->m_mapString[TraceField::kDirPath] = base;
    trace->m_mapNumber.erase(TraceField::kTraceCount);  // counted as files, as the file atom's
    trace->m_mapNumber[TraceField::kFileCount] = count.files;
    trace->m_mapNumber[TraceField::kFileSize] = count.bytes;
    AddTrace(trace);
}

void CTraceAtomBrowser::MeasureEntry(const std::wstring& path, FileCount* count) {
    WIN32_FIND_DATAW data;
    UniqueFind entry(::FindFirstFileW(LongPathForm(path).c_str(), &data));
    if (!entry || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ++count->files;
        count->bytes += SizeOf(data);
        return;
    }
    // A folder: its files, level by level, without following a link out of it.
    std::vector<std::pair<std::wstring, DWORD>> folders = {{path, 0}};
    while (!folders.empty() && CheckContinue()) {
        const std::pair<std::wstring, DWORD> folder = folders.back();
        folders.pop_back();
        UniqueFind find(::FindFirstFileW(LongPathForm(folder.first + L"\\*").c_str(), &data));
        if (!find) continue;
        do {
            if (IsDots(data.cFileName) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (folder.second < kDeepestFolder)
                    folders.emplace_back(folder.first + L"\\" + data.cFileName, folder.second + 1);
                continue;
            }
            ++count->files;
            count->bytes += SizeOf(data);
        } while (::FindNextFileW(find.get(), &data));
    }
}

void CTraceAtomBrowser::CleanFileSet(Chosen& chosen, const FileSetRule& rule) {
    // The base folder must be the one the scan saw; each file is checked again below it.
    if (!IsFolderAt(chosen.strPlace, chosen.strFinal)) {
        const DWORD error = ::GetFileAttributesW(LongPathForm(chosen.strPlace).c_str()) ==
                                    INVALID_FILE_ATTRIBUTES
                                ? ::GetLastError()
                                : ERROR_SUCCESS;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            for (CTraceData* trace : chosen.traces) MarkRemoved(trace);  // gone with its folder
        } else {
            MarkAllLeft(chosen, ReasonOf(CBrowserDatabase::Result::kElsewhere));
        }
        return;
    }
    FileCount left;
    for (const wchar_t* name : rule.names) {
        if (!CheckContinue()) return;  // a stopped clean leaves the rest chosen
        RemoveEntry(Child(chosen.strPlace, name), Child(chosen.strFinal, name), &left);
    }
    for (CTraceData* trace : chosen.traces) {
        if (left.inUse) {
            MarkLeft(trace, L"in use: " + CountText(left.inUse + left.refused, L"file", L"files") +
                                L" still there");
        } else if (left.refused) {
            MarkLeft(trace, CountText(left.refused, L"file", L"files") + L" could not be removed");
        } else {
            MarkRemoved(trace);
        }
    }
}

void CTraceAtomBrowser::RemoveEntry(const std::wstring& path, const std::wstring& final,
                                    FileCount* left) {
    WIN32_FIND_DATAW data;
    UniqueFind entry(::FindFirstFileW(LongPathForm(path).c_str(), &data));
    if (!entry || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        switch (DeleteFileAt(LongPathForm(path), final)) {
        case Deletion::kInUse: ++left->inUse; break;
        case Deletion::kRefused: ++left->refused; break;
        default: break;
        }
        return;
    }
    std::vector<std::pair<std::wstring, std::wstring>> folders = {{path, final}};
    for (DWORD level = 0; !folders.empty() && level <= kDeepestFolder; ++level) {
        std::vector<std::pair<std::wstring, std::wstring>> below;
        for (const auto& folder : folders) {
            if (!CheckContinue()) return;
            UniqueFind find(::FindFirstFileW(LongPathForm(folder.first + L"\\*").c_str(), &data));
            if (!find) continue;
            do {
                if (IsDots(data.cFileName) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    continue;
                const std::wstring child = folder.first + L"\\" + data.cFileName;
                const std::wstring childFinal = folder.second + L"\\" + data.cFileName;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    below.emplace_back(child, childFinal);
                    continue;
                }
                switch (DeleteFileAt(LongPathForm(child), childFinal)) {
                case Deletion::kInUse: ++left->inUse; break;
                case Deletion::kRefused: ++left->refused; break;
                default: break;
                }
            } while (::FindNextFileW(find.get(), &data));
        }
        folders.swap(below);
    }
}
