// TraceAtomIni.cpp: CTraceAtomIni, the "ini" atom (see TraceAtomIni.h).
#include "TraceAtoms/TraceAtomIni.h"

#include <tinyxml2.h>

#include <map>
#include <memory>
#include <unordered_map>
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
    std::wstring text;
    text.reserve(section.size() + key.size() + value.size() + 2);
    text.append(section).append(1, L'\n').append(key).append(1, L'\n').append(value);
    return text;
}

// Counts the twins of each text as they come, in file order.
typedef std::map<std::wstring, size_t> TwinCounts;
size_t NextTwin(TwinCounts* twins, const std::wstring& text) { return (*twins)[text]++; }

// Where the traces of the file stand, as the scan offers them: for each twin key, the lines of
// its twins in file order (the sections in section mode, the entries with "=" of the first
// section of each name in key mode); a trace's occurrence indexes them.
struct Twins {
    size_t first = 0;
    std::vector<size_t> later;  // of a text given more than once
    size_t Count() const { return 1 + later.size(); }
    size_t At(size_t occurrence) const { return occurrence ? later[occurrence - 1] : first; }
};
typedef std::unordered_map<std::wstring, Twins> Places;

void AddPlace(Places* places, std::wstring key, size_t line) {
    auto made = places->emplace(std::move(key), Twins());
    if (made.second) {
        made.first->second.first = line;
    } else {
        made.first->second.later.push_back(line);
    }
}

Places PlacesOf(const CIniText& ini, bool wholeSections) {
    Places places;
    const std::vector<IniLine>& lines = ini.Lines();
    places.reserve(wholeSections ? ini.Headers().size() : lines.size());
    for (size_t header : ini.NamedHeaders()) {
        const std::wstring& section = lines[header].name;
        if (wholeSections) {
            AddPlace(&places, TwinKey(section, std::wstring(), std::wstring()), header);
            continue;
        }
        if (ini.FirstOfName(section) != header) continue;
        for (size_t entry : ini.Entries(header)) {
            if (lines[entry].hasEquals)
                AddPlace(&places, TwinKey(section, lines[entry].name, lines[entry].value), entry);
        }
    }
    return places;
}

// A text field of the trace; empty when absent.
const std::wstring& TextOf(const CTraceData& trace, const std::wstring& key) {
    static const std::wstring kEmpty;
    auto found = trace.m_mapString.find(key);
    return found == trace.m_mapString.end() ? kEmpty : found->second;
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
    static const std::wstring kIniTypeKey = TraceField::kIniType;
    static const std::wstring kAppNameKey = TraceField::kAppName;
    static const std::wstring kKeyNameKey = TraceField::kKeyName;
    static const std::wstring kStringKey = TraceField::kString;
    static const std::wstring kOccurrenceKey = kOccurrence;
    CIniText ini;
    if (!ini.Parse(bytes)) return FALSE;
    std::unique_ptr<Places> places[2];  // of sections, of keys: made when a trace asks
    for (CTraceData* trace : traces) {
        const bool wholeSection = TextOf(*trace, kIniTypeKey) == kSectionMode;
        std::unique_ptr<Places>& made = places[wholeSection ? 0 : 1];
        if (!made) made.reset(new Places(PlacesOf(ini, wholeSection)));
        const std::wstring& section = TextOf(*trace, kAppNameKey);
        auto twins = made->find(wholeSection ? TwinKey(section, L"", L"")
                                             : TwinKey(section, TextOf(*trace, kKeyNameKey),
                                                       TextOf(*trace, kStringKey)));
        const std::wstring& occurrenceText = TextOf(*trace, kOccurrenceKey);
        const size_t occurrence = wcstoul(occurrenceText.c_str(), nullptr, 10);
        if (occurrenceText.empty() || twins == made->end() || occurrence >= twins->second.Count()) {
            removals->push_back(Removal::kGone);  // what it was made from is not there any more
            continue;
        }
        const size_t line = twins->second.At(occurrence);
        removals->push_back(Removal::kTakeOut);
        ranges->push_back(wholeSection ? ini.SectionRange(line) : ini.EntryRange(line));
    }
    return TRUE;
}
