// TraceAtomIni.cpp: CTraceAtomIni, the "ini" atom (see TraceAtomIni.h).
#include "TraceAtoms/TraceAtomIni.h"

#include <tinyxml2.h>

#include <new>
#include <string>
#include <vector>

#include "FinalPath.h"
#include "TraceAtoms/AccessTimeKeeper.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/ReplaceCopy.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const DWORD kProfileChars = 32767;
const DWORD kTooSmall = kProfileChars - 2;  // what the profile calls return when cut short
const wchar_t kSectionMode[] = L"app";
// How many later sections of a section trace's name the file held; read by the clean.
const wchar_t kAppPosition[] = L"appposition";

// Calls use(item) for each item of a double-null-terminated list.
template <typename Use>
BOOL ForEachItem(const wchar_t* list, Use use) {
    for (const wchar_t* item = list; *item; item += wcslen(item) + 1) {
        if (!use(std::wstring(item))) return FALSE;
    }
    return TRUE;
}

// Whether the profile calls take the two names of sections or keys for one: they match them
// case-insensitively, and read and remove only the first of a name.
bool IsSameName(const std::wstring& one, const std::wstring& other) {
    return WyFinalPath::IsSame(one, other);
}

// The file's section names in order, repeats included; FALSE when none or not all can be read.
BOOL ReadSectionNames(const std::wstring& path, std::vector<std::wstring>* names) {
    std::vector<wchar_t> buffer(kProfileChars, L'\0');
    const DWORD read = GetPrivateProfileSectionNamesW(buffer.data(), kProfileChars, path.c_str());
    if (read == kTooSmall || read == 0) return FALSE;
    return ForEachItem(buffer.data(), [names](const std::wstring& name) {
        names->push_back(name);
        return TRUE;
    });
}

// Where the first of the names the profile calls take for name stands (names.size(): nowhere).
size_t FirstOfName(const std::vector<std::wstring>& names, const std::wstring& name) {
    size_t at = 0;
    while (at < names.size() && !IsSameName(names[at], name)) ++at;
    return at;
}

// The number of names after names[at] that the profile calls take for the same one, as text.
std::wstring RepeatsAfter(const std::vector<std::wstring>& names, size_t at) {
    size_t repeats = 0;
    for (size_t i = at + 1; i < names.size(); ++i) repeats += IsSameName(names[i], names[at]);
    return std::to_wstring(repeats);
}

// TRUE when the section a removal of the name takes, the first of that name, is the one the
// trace was made from: named exactly so, with as many later sections of the name.
BOOL IsFirstOfItsName(const std::wstring& path, const std::wstring& section,
                      const std::wstring& position) {
    std::vector<std::wstring> names;
    if (!ReadSectionNames(path, &names)) return FALSE;
    const size_t first = FirstOfName(names, section);
    return first < names.size() && names[first] == section &&
           RepeatsAfter(names, first) == position;
}

// TRUE when the line a removal of the key takes, the first of the section with that key, is
// key=value exactly: a twin of the key (another line of the name, in any case) or a line
// changed since is not the one the trace was made from.
BOOL IsFirstOfItsKey(const std::wstring& path, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) {
    std::vector<wchar_t> buffer(kProfileChars, L'\0');
    const DWORD read = GetPrivateProfileSectionW(section.c_str(), buffer.data(), kProfileChars,
                                                 path.c_str());
    if (read == kTooSmall) return FALSE;
    BOOL first = FALSE;
    ForEachItem(buffer.data(), [&](const std::wstring& line) {
        const size_t equals = line.find(L'=');
        const std::wstring lineKey = line.substr(0, equals);  // a line without "=" is a key
        if (!IsSameName(lineKey, key)) return TRUE;
        first = equals != std::wstring::npos && lineKey == key &&
                line.compare(equals + 1, std::wstring::npos, value) == 0;
        return FALSE;  // the first line of the key decides
    });
    return first;
}

}  // namespace

CTraceAtomIni::CTraceAtomIni() { m_nType = TRACE_INI; }

CTraceAtomIni::~CTraceAtomIni() {}

BOOL CTraceAtomIni::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    if (!CTraceAtomFile::Parse(itemName, atom)) return FALSE;
    const char* iniType = atom->Attribute("initype");
    return !iniType || !*iniType || Utf8ToWide(iniType, &m_strIniType);
}

void CTraceAtomIni::OnFileFound(const std::wstring& path, unsigned long long) {
    try {
        const CAccessTimeKeeper keeper(path);  // reading is no use of the user's
        std::vector<std::wstring> names;
        if (!ReadSectionNames(path, &names)) return;
        std::vector<wchar_t> section(kProfileChars, L'\0');
        const BOOL wholeSections = m_strIniType == kSectionMode;
        for (size_t i = 0; i < names.size(); ++i) {
            // The lines of a later section of a name read as the first one's: offered once.
            if (!wholeSections && FirstOfName(names, names[i]) != i) continue;
            BOOL pass = FALSE;
            if (!CheckFilter(TraceField::kAppName, names[i].c_str(), &pass)) return;
            if (!pass) continue;
            if (wholeSections)
                MakeTrace(path, names[i], L"", L"", RepeatsAfter(names, i));
            else if (!ScanSection(path, names[i], section.data()))
                return;
        }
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
        if (pass) MakeTrace(path, section, key, line.substr(equals + 1), L"");
        return TRUE;
    });
}

void CTraceAtomIni::MakeTrace(const std::wstring& path, const std::wstring& section,
                              const std::wstring& key, const std::wstring& text,
                              const std::wstring& position) {
    if (!m_pCallBack) return;
    const BOOL wholeSection = m_strIniType == kSectionMode;
    const wchar_t* const iniType = wholeSection ? kSectionMode : L"";
    CTraceDataPtr trace(NewCountedTrace(m_nType, {{TraceField::kFilePath, path},
                                                  {TraceField::kAppName, section},
                                                  {TraceField::kIniType, iniType},
                                                  {TraceField::kKeyName, key},
                                                  {TraceField::kString, text}}));
    if (!trace) return;
    if (wholeSection) trace->m_mapString[kAppPosition] = position;
    AddTrace(trace.get());
}

BOOL CTraceAtomIni::CleanTrace(CTraceData* trace) {
    if (!trace) return FALSE;
    try {
        const std::wstring path = trace->m_mapString[TraceField::kFilePath];
        const std::wstring section = trace->m_mapString[TraceField::kAppName];
        const std::wstring key = trace->m_mapString[TraceField::kKeyName];
        const BOOL wholeSection = trace->m_mapString[TraceField::kIniType] == kSectionMode;
        if (IsProgressDue()) SetProgress(path.c_str());
        // Only what the trace was made from: a removal by name takes the first of the name.
        if (wholeSection ? IsFirstOfItsName(path, section, trace->m_mapString[kAppPosition])
                         : IsFirstOfItsKey(path, section, key,
                                           trace->m_mapString[TraceField::kString])) {
            CReplaceCopy copy(path, ExpectedFinalPath(path));
            if (copy.CopyOriginal() &&
                WritePrivateProfileStringW(section.c_str(), wholeSection ? nullptr : key.c_str(),
                                           nullptr, copy.CopyPath().c_str()))
                copy.Commit();
        }
    } catch (const std::bad_alloc&) {
        // No memory: the file is left as it was.
    }
    MarkCountedTraceCleaned(trace, &m_mapStat);
    return FALSE;
}
