// Winapp2Importer.cpp: CWinapp2Importer.
#include "Winapp2Importer.h"

#include <windows.h>

#include <map>
#include <set>

#include "ImportRefusals.h"
#include "PathWords.h"

namespace {

// LangSecRef numbers and the groups they stand for.
struct LangSection {
    int number;
    const wchar_t* name;
};
const LangSection kLangSections[] = {
    {3001, L"Internet Explorer"}, {3005, L"Microsoft Edge (legacy)"}, {3006, L"Microsoft Edge"},
    {3021, L"Applications"},      {3022, L"Internet"},                {3023, L"Multimedia"},
    {3024, L"Utilities"},         {3025, L"Windows"},                 {3026, L"Firefox"},
    {3027, L"Opera"},             {3028, L"Safari"},                  {3029, L"Google Chrome"},
    {3030, L"Thunderbird"},       {3031, L"Windows Store"},           {3033, L"Vivaldi"},
    {3034, L"Brave"},
};

const wchar_t kOtherGroup[] = L"Other";

bool Same(const std::wstring& a, const wchar_t* b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

std::wstring Trim(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(separator, start);
        if (end == std::wstring::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "FileKey12" is of kind "FileKey"; Detect and DetectFile may go without a number.
bool IsNumbered(const std::wstring& key, const wchar_t* kind, bool numberOptional) {
    const size_t length = wcslen(kind);
    if (key.size() < length || !Same(key.substr(0, length), kind)) return false;
    const std::wstring number = key.substr(length);
    if (number.empty()) return numberOptional;
    return number.find_first_not_of(L"0123456789") == std::wstring::npos;
}

struct Line {
    std::wstring key, value;
};
struct Section {
    std::wstring name;
    std::vector<Line> lines;
};

std::vector<Section> ReadSections(const std::wstring& text) {
    std::vector<Section> sections;
    for (std::wstring line : Split(text, L'\n')) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[' && line.back() == L']') {
            sections.push_back({Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const size_t equals = line.find(L'=');
        if (sections.empty()) continue;  // text before the first entry belongs to none
        if (equals == std::wstring::npos) {
            sections.back().lines.push_back({line, L""});
            continue;
        }
        sections.back().lines.push_back(
            {Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    }
    return sections;
}

// An entry being carried over.
class CEntry {
public:
    CEntry(const Section& section, ImportedItem* item, ImportedEntry* report)
        : m_section(section), m_item(*item), m_report(*report) {}

    void Carry() {
        bool hadDetection = false;
        size_t detectionKept = 0;
        for (const Line& line : m_section.lines) {
            const std::wstring& key = line.key;
            if (Same(key, L"LangSecRef")) Group(LangSecRef(line.value));
            else if (Same(key, L"Section")) Group(line.value);
            else if (Same(key, L"Warning")) Warning(line.value);
            else if (Same(key, L"Default")) Default(line);
            else if (IsNumbered(key, L"DetectFile", true)) {
                hadDetection = true;
                detectionKept += DetectFile(line);
            } else if (IsNumbered(key, L"Detect", true)) {
                hadDetection = true;
                detectionKept += DetectKey(line);
            } else if (IsNumbered(key, L"FileKey", false)) FileKey(line);
            else if (IsNumbered(key, L"RegKey", false)) RegKey(line);
            else if (IsNumbered(key, L"ExcludeKey", false)) ExcludeKey(line);
            else if (Same(key, L"DetectOS"))
                Note(line, L"the engine does not tell Windows versions apart this way; the item "
                           L"is offered on every version its detection finds");
            else if (Same(key, L"SpecialDetect"))
                Note(line, L"a detection of the format's own program; the item is offered by its "
                           L"other detection, or everywhere");
            else Note(line, L"unknown key, not carried over");
        }
        if (m_bExclusionLost)
            return Refuse(
                L"an ExcludeKey could not be carried over, and without it "
                L"the entry would take what it keeps");
        if (hadDetection && detectionKept == 0)
            return Refuse(L"none of its detection could be carried over, and without it the entry "
                          L"would be offered everywhere");
        if (m_item.atoms.empty())
            return Refuse(m_bHadRemoval
                              ? L"none of its FileKey and RegKey keys could be carried over"
                              : L"it has no FileKey or RegKey");
        if (m_item.group.empty()) Group(kOtherGroup);
        m_report.outcome = m_report.notes.empty() ? ImportOutcome::kWhole : ImportOutcome::kPart;
    }

private:
    static std::wstring LangSecRef(const std::wstring& value) {
        const int number = _wtoi(value.c_str());
        for (const LangSection& section : kLangSections)
            if (section.number == number) return section.name;
        return L"LangSecRef " + value;
    }

    void Group(const std::wstring& name) {
        if (!m_item.group.empty() || Trim(name).empty()) return;
        m_item.group = Trim(name);
        m_item.groupTitle = m_item.group;
    }

    void Warning(const std::wstring& text) {
        m_item.recommend = false;
        m_item.tips = text;
    }

    void Default(const Line& line) {
        if (Same(line.value, L"False")) m_item.recommend = false;
        else if (!Same(line.value, L"True"))
            Note(line, L"neither True nor False; the entry is kept as it is");
    }

    void Note(const Line& line, const std::wstring& why) {
        m_report.notes.push_back({line.key + L"=" + line.value, why});
    }

    void Refuse(const std::wstring& why) {
        m_report.outcome = ImportOutcome::kNone;
        m_report.why = why;
        m_item.atoms.clear();
    }

    // The path in our words (one or two of them), or a note and nothing.
    std::vector<std::wstring> Paths(const Line& line, const std::wstring& path) {
        std::vector<std::wstring> paths;
        std::wstring why;
        if (path.empty()) {
            Note(line, L"no path");
            return paths;
        }
        if (!CPathWords::Translate(path, CPathWords::Format::kWinapp2, &paths, &why)) {
            Note(line, why);
            paths.clear();
        }
        for (std::wstring& p : paths)
            while (p.size() > 1 && p.back() == L'\\') p.pop_back();
        return paths;
    }

    // A registry key in our words: its root in the full name; empty (with a note) otherwise.
    std::wstring Key(const Line& line, const std::wstring& text) {
        std::wstring key, why;
        if (CPathWords::RegistryKey(text, &key, &why)) return key;
        Note(line, why);
        return std::wstring();
    }

    size_t DetectFile(const Line& line) {
        size_t kept = 0;
        for (const std::wstring& path : Paths(line, line.value)) {
            const std::wstring why = CImportRefusals::LookedAtPath(path);
            if (!why.empty()) {
                Note(line, why);
                return 0;
            }
            m_item.detects.push_back(
                ImportedElement{"detect", {}}.Set("type", L"file").Set("path", path));
            ++kept;
        }
        return kept;
    }

    size_t DetectKey(const Line& line) {
        const std::wstring key = Key(line, line.value);
        if (key.empty()) return 0;
        m_item.detects.push_back(
            ImportedElement{"detect", {}}.Set("type", L"reg").Set("path", key));
        return 1;
    }

    void FileKey(const Line& line) {
        m_bHadRemoval = true;
        const std::vector<std::wstring> parts = Split(line.value, L'|');
        const std::wstring patterns = parts.size() > 1 ? Trim(parts[1]) : std::wstring();
        if (patterns.find_first_not_of(L"; ") == std::wstring::npos)
            return Note(line, L"no file pattern");
        if (patterns.find(L'\\') != std::wstring::npos || patterns.find(L'/') != std::wstring::npos)
            return Note(line, L"a pattern with a folder in it is not carried over");
        bool recurse = false, removeSelf = false;
        for (size_t i = 2; i < parts.size(); ++i) {
            const std::wstring option = Trim(parts[i]);
            if (Same(option, L"RECURSE")) recurse = true;
            else if (Same(option, L"REMOVESELF")) recurse = removeSelf = true;
            else return Note(line, L"unknown option " + option);
        }
        const std::vector<std::wstring> paths = Paths(line, Trim(parts[0]));
        for (const std::wstring& path : paths) {
            const std::wstring why = CImportRefusals::FileRule(path, patterns);
            if (!why.empty()) return Note(line, why);
        }
        const bool everything = patterns == L"*" || patterns == L"*.*";
        for (const std::wstring& path : paths) {
            ImportedElement atom{"atom", {}};
            atom.Set("type", L"file").Set("path", path).Set("pattern", patterns);
            atom.Set("level", recurse ? L"-1" : L"1");
            // REMOVESELF takes the emptied folder itself; RECURSE over every name its emptied
            // sub-folders.
            if (removeSelf) atom.Set("removefolder", L"self");
            else if (recurse && everything) atom.Set("removefolder", L"emptied");
            m_item.atoms.push_back(atom);
        }
    }

    void RegKey(const Line& line) {
        m_bHadRemoval = true;
        const size_t bar = line.value.find(L'|');
        const std::wstring key = Key(line, Trim(line.value.substr(0, bar)));
        if (key.empty()) return;
        const std::wstring value =
            bar == std::wstring::npos ? std::wstring() : line.value.substr(bar + 1);
        const std::wstring why = CImportRefusals::RegistryRule(key, value);
        if (!why.empty()) return Note(line, why);
        ImportedElement atom{"atom", {}};
        atom.Set("type", L"reg").Set("path", key);
        if (!value.empty()) atom.Set("valuename", value);
        m_item.atoms.push_back(atom);
    }

    void ExcludeKey(const Line& line) {
        const size_t before = m_report.notes.size();
        CarryExclusion(line);
        if (m_report.notes.size() != before) m_bExclusionLost = true;
    }

    void CarryExclusion(const Line& line) {
        const std::vector<std::wstring> parts = Split(line.value, L'|');
        const std::wstring kind = Trim(parts[0]);
        if (Same(kind, L"REG")) {
            if (parts.size() < 2) return Note(line, L"no key");
            const std::wstring key = Key(line, Trim(parts[1]));
            if (key.empty()) return;
            ImportedElement exclude{"exclude", {}};
            exclude.Set("type", L"reg").Set("path", key);
            if (parts.size() > 2 && !Trim(parts[2]).empty()) exclude.Set("pattern", Trim(parts[2]));
            m_item.excludes.push_back(exclude);
            return;
        }
        const bool file = Same(kind, L"FILE");
        if (!file && !Same(kind, L"PATH")) return Note(line, L"unknown kind " + kind);
        if (parts.size() < 2) return Note(line, L"no path");
        const std::wstring names = parts.size() > 2 ? Trim(parts[2]) : std::wstring();
        for (const std::wstring& path : Paths(line, Trim(parts[1]))) {
            const std::wstring why = CImportRefusals::LookedAtPath(path);
            if (!why.empty()) return Note(line, why);
            ImportedElement exclude{"exclude", {}};
            exclude.Set("type", file ? L"file" : L"folder").Set("path", path);
            if (names.find_first_not_of(L"; ") != std::wstring::npos) exclude.Set("pattern", names);
            m_item.excludes.push_back(exclude);
        }
    }

    const Section& m_section;
    ImportedItem& m_item;
    ImportedEntry& m_report;
    bool m_bHadRemoval = false;
    bool m_bExclusionLost = false;
};

// "Name *" is named "Name"; a name already taken gets " (2)", " (3)" ...
std::wstring ItemName(const std::wstring& entry, std::set<std::wstring>* taken) {
    std::wstring name = entry;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, L" *") == 0)
        name.resize(name.size() - 2);
    name = Trim(name);
    if (name.empty()) name = L"entry";
    std::wstring unique = name;
    for (int n = 2; taken->count(unique); ++n) unique = name + L" (" + std::to_wstring(n) + L")";
    taken->insert(unique);
    return unique;
}

}  // namespace

void CWinapp2Importer::Import(const std::wstring& text, ImportResult* out) {
    std::set<std::wstring> taken;
    for (const ImportedItem& item : out->items) taken.insert(item.name);
    for (const Section& section : ReadSections(text)) {
        ImportedItem item;
        ImportedEntry report;
        report.entry = section.name;
        item.name = ItemName(section.name, &taken);
        item.title = item.name;
        CEntry(section, &item, &report).Carry();
        if (report.outcome != ImportOutcome::kNone) {
            report.item = item.name;
            out->items.push_back(item);
        } else {
            taken.erase(item.name);
        }
        out->entries.push_back(report);
    }
}
