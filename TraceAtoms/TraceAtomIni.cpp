// TraceAtomIni.cpp: CTraceAtomIni, the "ini" atom (see TraceAtomIni.h).
#include "TraceAtoms/TraceAtomIni.h"

#include <tinyxml2.h>

#include <new>
#include <vector>

#include "TraceAtoms/ReplaceCopy.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const DWORD kProfileChars = 32767;
const DWORD kTooSmall = kProfileChars - 2;  // what the profile calls return when cut short
const wchar_t kSectionMode[] = L"app";
const wchar_t kAbsent[] = L"\x01\x02";      // a default no INI text holds

// Calls use(item) for each item of a double-null-terminated list.
template <typename Use>
BOOL ForEachItem(const wchar_t* list, Use use) {
    for (const wchar_t* item = list; *item; item += wcslen(item) + 1) {
        if (!use(std::wstring(item))) return FALSE;
    }
    return TRUE;
}

// TRUE when the file still holds what the trace names: a clean with nothing to remove writes
// nothing.
BOOL StillPresent(const std::wstring& path, const std::wstring& section, const std::wstring* key) {
    std::vector<wchar_t> buffer(kProfileChars, L'\0');
    if (key) {
        GetPrivateProfileStringW(section.c_str(), key->c_str(), kAbsent, buffer.data(),
                                 kProfileChars, path.c_str());
        return wcscmp(buffer.data(), kAbsent) != 0;
    }
    const DWORD read = GetPrivateProfileSectionNamesW(buffer.data(), kProfileChars, path.c_str());
    if (read == 0) return FALSE;
    BOOL found = FALSE;
    ForEachItem(buffer.data(), [&](const std::wstring& name) {
        found = _wcsicmp(name.c_str(), section.c_str()) == 0;
        return !found;
    });
    return found;
}

}  // namespace

CTraceAtomIni::CTraceAtomIni() { m_nType = TRACE_INI; }

CTraceAtomIni::~CTraceAtomIni() {}

BOOL CTraceAtomIni::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomFile::Parse(itemName, atom)) return FALSE;
    const char* iniType = atom->Attribute("initype");
    try {
        if (iniType && *iniType && !Utf8ToWide(iniType, &m_strIniType)) return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

void CTraceAtomIni::OnFileFound(const std::wstring& path, unsigned long long) {
    try {
        std::vector<wchar_t> names(kProfileChars, L'\0');
        std::vector<wchar_t> section(kProfileChars, L'\0');
        const DWORD read = GetPrivateProfileSectionNamesW(names.data(), kProfileChars, path.c_str());
        if (read == kTooSmall || read == 0) return;
        ForEachItem(names.data(), [&](const std::wstring& name) {
            BOOL pass = FALSE;
            if (!CheckFilter(TraceField::kAppName, name.c_str(), &pass)) return FALSE;
            if (!pass) return TRUE;
            if (m_strIniType == kSectionMode) {
                MakeTrace(path, name, L"", L"");
                return TRUE;
            }
            return ScanSection(path, name, section.data());
        });
    } catch (const std::bad_alloc&) {
        // No memory: the traces made so far stay.
    }
}

BOOL CTraceAtomIni::ScanSection(const std::wstring& path, const std::wstring& section,
                                wchar_t* buffer) {
    const DWORD read = GetPrivateProfileSectionW(section.c_str(), buffer, kProfileChars,
                                                 path.c_str());
    if (read == kTooSmall) return FALSE;
    if (read == 0) return TRUE;
    return ForEachItem(buffer, [&](const std::wstring& line) {
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) return FALSE;
        const std::wstring key = line.substr(0, equals);
        BOOL pass = FALSE;
        if (!CheckFilter(TraceField::kKeyName, key.c_str(), &pass)) return FALSE;
        if (pass) MakeTrace(path, section, key, line.substr(equals + 1));
        return TRUE;
    });
}

void CTraceAtomIni::MakeTrace(const std::wstring& path, const std::wstring& section,
                              const std::wstring& key, const std::wstring& text) {
    if (!m_pCallBack) return;
    CTraceDataPtr trace(new CTraceData);
    trace->m_nType = m_nType;
    trace->m_mapString[TraceField::kFilePath] = path;
    trace->m_mapString[TraceField::kAppName] = section;
    trace->m_mapString[TraceField::kIniType] = m_strIniType == kSectionMode ? kSectionMode : L"";
    trace->m_mapString[TraceField::kKeyName] = key;
    trace->m_mapString[TraceField::kString] = text;
    trace->m_mapNumber[TraceField::kTraceCount] = 1;
    AddTrace(trace.get());
}

BOOL CTraceAtomIni::CleanTrace(CTraceData* trace) {
    if (!trace) return -1;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        const std::wstring section = trace->m_mapString[TraceField::kAppName];
        const std::wstring key = trace->m_mapString[TraceField::kKeyName];
        const BOOL wholeSection = trace->m_mapString[TraceField::kIniType] == kSectionMode;
        if (IsProgressDue()) SetProgress(path.c_str());
        if (StillPresent(path, section, wholeSection ? nullptr : &key)) {
            CReplaceCopy copy(path, ExpectedFinalPath(path));
            if (copy.CopyOriginal() &&
                WritePrivateProfileStringW(section.c_str(), wholeSection ? nullptr : key.c_str(),
                                           nullptr, copy.CopyPath().c_str()))
                copy.Commit();
        }
        m_mapStat[TraceField::kTraceCount] -= trace->m_mapNumber[TraceField::kTraceCount];
    } catch (const std::bad_alloc&) {
        // No memory: the file is left as it was.
    }
    trace->m_bCheck = FALSE;
    trace->m_bCleaned = TRUE;
    return 0;
}
