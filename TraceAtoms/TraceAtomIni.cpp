// TraceAtomIni.cpp: CTraceAtomIni, the "ini" atom (see TraceAtomIni.h).
#include "TraceAtoms/TraceAtomIni.h"

#include <tinyxml2.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/IniText.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kSectionMode[] = L"app";
// How many earlier traces of the file read exactly as this one: tells twins apart for the clean.
const wchar_t kOccurrence[] = L"occurrence";

// One text of the names that tell a trace: two traces are twins when it is the same.
std::wstring TwinKey(const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) {
    return section + L'\n' + key + L'\n' + value;
}

// Counts the twins of each text as they come, in file order.
typedef std::map<std::wstring, size_t> TwinCounts;
size_t NextTwin(TwinCounts* twins, const std::wstring& text) { return (*twins)[text]++; }

// Where each trace of the file stands, by its twin key and occurrence: the sections (section
// mode) or the entries with "=" of the first section of each name (key mode), as the scan
// offers them.
std::map<std::wstring, size_t> Places(const CIniText& ini, bool wholeSections) {
    std::map<std::wstring, size_t> places;
    TwinCounts twins;
    const std::vector<IniLine>& lines = ini.Lines();
    for (size_t header : ini.NamedHeaders()) {
        const std::wstring& section = lines[header].name;
        if (wholeSections) {
            const std::wstring key = TwinKey(section, L"", L"");
            places[key + L'\n' + std::to_wstring(NextTwin(&twins, key))] = header;
            continue;
        }
        if (ini.FirstOfName(section) != header) continue;
        for (size_t entry : ini.Entries(header)) {
            if (!lines[entry].hasEquals) continue;
            const std::wstring key = TwinKey(section, lines[entry].name, lines[entry].value);
            places[key + L'\n' + std::to_wstring(NextTwin(&twins, key))] = entry;
        }
    }
    return places;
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
        ReadDocument(path);
    } catch (const std::bad_alloc&) {
        // No memory: the traces made so far stay.
    }
}

void CTraceAtomIni::ScanDocument(const std::wstring& path, const std::string& bytes) {
    CIniText ini;
    if (!ini.Parse(bytes)) return;
    const std::vector<IniLine>& lines = ini.Lines();
    const std::vector<size_t> headers = ini.NamedHeaders();
    std::vector<std::wstring> names;
    for (size_t header : headers) names.push_back(lines[header].name);
    // As the profile functions' list of section names: too long a list ends the file.
    if (names.empty() || CIniText::IsTooLongForList(names)) return;
    const bool wholeSections = m_strIniType == kSectionMode;
    TwinCounts sections;
    TwinCounts keys;
    for (size_t header : headers) {
        const std::wstring& section = lines[header].name;
        const size_t occurrence = NextTwin(&sections, TwinKey(section, L"", L""));
        // The lines of a later section of a name read as the first one's: offered once.
        if (!wholeSections && ini.FirstOfName(section) != header) continue;
        BOOL pass = FALSE;
        if (!CheckFilter(TraceField::kAppName, section.c_str(), &pass)) return;
        if (!pass) continue;
        if (wholeSections)
            MakeTrace(path, section, L"", L"", occurrence);
        else if (!ScanSection(path, ini, header, &keys))
            return;
    }
}

BOOL CTraceAtomIni::ScanSection(const std::wstring& path, const CIniText& ini, size_t header,
                                std::map<std::wstring, size_t>* twins) {
    const std::vector<IniLine>& lines = ini.Lines();
    const std::vector<size_t> entries = ini.Entries(header);
    std::vector<std::wstring> texts;
    for (size_t entry : entries)
        texts.push_back(lines[entry].hasEquals ? lines[entry].name + L"=" + lines[entry].value
                                               : lines[entry].name);
    // As the profile functions' read of the section: too long a section ends the file.
    if (CIniText::IsTooLongForList(texts)) return FALSE;
    const std::wstring& section = lines[header].name;
    for (size_t entry : entries) {
        const IniLine& line = lines[entry];
        if (!line.hasEquals) return FALSE;
        const size_t occurrence = NextTwin(twins, TwinKey(section, line.name, line.value));
        BOOL pass = FALSE;
        if (!CheckFilter(TraceField::kKeyName, line.name.c_str(), &pass)) return FALSE;
        if (pass) MakeTrace(path, section, line.name, line.value, occurrence);
    }
    return TRUE;
}

void CTraceAtomIni::MakeTrace(const std::wstring& path, const std::wstring& section,
                              const std::wstring& key, const std::wstring& text,
                              size_t occurrence) {
    if (!m_pCallBack) return;
    const wchar_t* const iniType = m_strIniType == kSectionMode ? kSectionMode : L"";
    AddDocumentTrace(NewCountedTrace(m_nType, {{TraceField::kFilePath, path},
                                               {TraceField::kAppName, section},
                                               {TraceField::kIniType, iniType},
                                               {TraceField::kKeyName, key},
                                               {TraceField::kString, text},
                                               {kOccurrence, std::to_wstring(occurrence)}}));
}

BOOL CTraceAtomIni::PlanRemovals(const std::string& bytes, const std::vector<CTraceData*>& traces,
                                 std::vector<Removal>* removals, std::vector<ByteRange>* ranges) {
    CIniText ini;
    if (!ini.Parse(bytes)) return FALSE;
    const std::map<std::wstring, size_t> sections = Places(ini, true);
    const std::map<std::wstring, size_t> keys = Places(ini, false);
    for (CTraceData* trace : traces) {
        std::map<std::wstring, std::wstring>& text = trace->m_mapString;
        const bool wholeSection = text[TraceField::kIniType] == kSectionMode;
        const std::wstring twin =
            wholeSection ? TwinKey(text[TraceField::kAppName], L"", L"")
                         : TwinKey(text[TraceField::kAppName], text[TraceField::kKeyName],
                                   text[TraceField::kString]);
        const std::map<std::wstring, size_t>& places = wholeSection ? sections : keys;
        auto found = places.find(twin + L'\n' + text[kOccurrence]);
        if (found == places.end()) {
            removals->push_back(Removal::kGone);  // what it was made from is not there any more
            continue;
        }
        removals->push_back(Removal::kTakeOut);
        ranges->push_back(wholeSection ? ini.SectionRange(found->second)
                                       : ini.EntryRange(found->second));
    }
    return TRUE;
}
