// TraceIdentity.cpp: WyTraceIdentity.
#include "TraceIdentity.h"

#include <windows.h>

#include <cwchar>

#include "FinalPath.h"
#include "HostFiles.h"
#include "TraceFormat.h"
#include "UniqueHandle.h"
#include "WyTraceVocabulary.h"

namespace WyTraceIdentity {

namespace {

const int kFileType = 1;
const wchar_t kSizeField[] = L"filesize";

// The text fields that are what the trace is rather than where: left out of its key.
const wchar_t* const kIdentityFields[] = {
    TraceField::kScanPlace, TraceField::kFileTime, TraceField::kFileId, TraceField::kDataHash,
    TraceField::kString,    TraceField::kValue,
};
// Said after a clean, neither name nor identity.
const wchar_t* const kOutcomeFields[] = {TraceField::kLeftReason};

template <typename List>
bool In(const List& list, const std::wstring& name) {
    for (const wchar_t* entry : list)
        if (name == entry) return true;
    return false;
}

}  // namespace

std::wstring Key(const std::wstring& item, const CTraceData& trace) {
    std::wstring key = item + L'\x1e' + std::to_wstring(trace.m_nType);
    for (const auto& field : trace.m_mapString) {
        if (In(kIdentityFields, field.first) || In(kOutcomeFields, field.first)) continue;
        key += L'\x1e' + field.first + L'\x1f' + field.second;
    }
    return key;
}

Identity Of(const CTraceData& trace, bool readFiles) {
    Identity identity;
    for (const auto& field : trace.m_mapString)
        if (In(kIdentityFields, field.first)) identity[field.first] = field.second;
    if (trace.m_nType != kFileType) return identity;
    identity[kSizeField] = std::to_wstring(WyTraceFormat::Get(trace.m_mapNumber, TraceField::kFileSize));
    if (!readFiles || (identity.count(TraceField::kFileTime) && identity.count(TraceField::kFileId)))
        return identity;
    std::wstring fileTime, fileId;
    if (ReadFileIdentity(WyTraceFormat::Field(trace, TraceField::kFilePath), &fileTime, &fileId)) {
        identity.emplace(TraceField::kFileTime, fileTime);  // the engine's own, where it gave one
        identity.emplace(TraceField::kFileId, fileId);
    }
    return identity;
}

bool Holds(const Identity& planned, const Identity& fresh) {
    for (const auto& field : planned) {
        auto found = fresh.find(field.first);
        if (found == fresh.end() || found->second != field.second) return false;
    }
    return true;
}

bool ReadFileIdentity(const std::wstring& path, std::wstring* fileTime, std::wstring* fileId) {
    if (path.empty()) return false;
    const std::wstring working = WyHostFiles::LiteralForm(path);
    UniqueFile file(WyFinalPath::OpenNoFollow(working, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!file || !WyFinalPath::FileIsItself(file.get(), working) ||
        !::GetFileInformationByHandle(file.get(), &info))
        return false;
    wchar_t text[64];
    swprintf(text, 64, L"%08lX%08lX", info.ftLastWriteTime.dwHighDateTime,
             info.ftLastWriteTime.dwLowDateTime);
    *fileTime = text;
    swprintf(text, 64, L"%08lX:%08lX%08lX", info.dwVolumeSerialNumber, info.nFileIndexHigh,
             info.nFileIndexLow);
    *fileId = text;
    return true;
}

}  // namespace WyTraceIdentity
