// CleanerMlImporter.cpp: CCleanerMlImporter.
#include "CleanerMlImporter.h"

#include <windows.h>
#include <tinyxml2.h>

#include <map>
#include <set>

#include "Utf8Text.h"
#include "ImportRefusals.h"
#include "PathWords.h"
#include "WildcardText.h"

namespace {

using tinyxml2::XMLElement;

const wchar_t kWindows[] = L"windows";

std::wstring Text(const XMLElement* element, const char* child) {
    const XMLElement* found = element->FirstChildElement(child);
    const char* text = found ? found->GetText() : nullptr;
    return text ? FromUtf8(text) : std::wstring();
}

std::wstring Attribute(const XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text ? FromUtf8(text) : std::wstring();
}

// No "os", or one naming Windows.
bool ForWindows(const XMLElement* element) {
    const char* os = element->Attribute("os");
    return !os || FromUtf8(os) == kWindows;
}

// A basename regex of the simple forms cleaners use ("\.log$", "^cache_", "\.(tmp|bak)$",
// "^f_[0-9a-f]{6}$" is not one) as name patterns; false when it is not of them.
bool RegexPatterns(const std::wstring& regex, std::vector<std::wstring>* out) {
    std::vector<std::wstring> patterns(1);
    size_t i = 0, end = regex.size();
    const bool anchoredStart = !regex.empty() && regex[0] == L'^';
    if (anchoredStart) ++i;
    const bool anchoredEnd =
        end > i && regex[end - 1] == L'$' && (end < 2 || regex[end - 2] != L'\\');
    if (anchoredEnd) --end;
    if (!anchoredStart) patterns[0] = L"*";
    auto appendAll = [&](const std::wstring& text) {
        for (std::wstring& pattern : patterns) pattern += text;
    };
    while (i < end) {
        const wchar_t c = regex[i];
        if (c == L'\\') {
            if (i + 1 >= end) return false;
            const wchar_t escaped = regex[i + 1];
            if (iswalnum(escaped)) return false;  // \d, \w, \b ... are classes, not characters
            appendAll(std::wstring(1, escaped));
            i += 2;
        } else if (c == L'.') {
            if (i + 1 < end && regex[i + 1] == L'*') {
                appendAll(L"*");
                i += 2;
            } else if (i + 1 < end && regex[i + 1] == L'+') {
                appendAll(L"?*");
                i += 2;
            } else {
                appendAll(L"?");
                ++i;
            }
        } else if (c == L'(') {
            const size_t close = regex.find(L')', i);
            if (close == std::wstring::npos || close > end) return false;
            std::vector<std::wstring> choices;
            for (size_t start = i + 1; start <= close;) {
                size_t bar = regex.find(L'|', start);
                if (bar == std::wstring::npos || bar > close) bar = close;
                const std::wstring choice = regex.substr(start, bar - start);
                if (choice.find_first_of(L".^$*+?{}[]\\()") != std::wstring::npos) return false;
                choices.push_back(choice);
                start = bar + 1;
            }
            std::vector<std::wstring> expanded;
            for (const std::wstring& pattern : patterns)
                for (const std::wstring& choice : choices) expanded.push_back(pattern + choice);
            patterns.swap(expanded);
            i = close + 1;
        } else if (std::wstring(L"^$*+?{}[]|)").find(c) != std::wstring::npos) {
            return false;
        } else {
            appendAll(std::wstring(1, c));
            ++i;
        }
    }
    if (!anchoredEnd) appendAll(L"*");
    *out = patterns;
    return true;
}

std::wstring JoinPatterns(const std::vector<std::wstring>& patterns) {
    std::wstring list;
    for (const std::wstring& pattern : patterns) list += (list.empty() ? L"" : L";") + pattern;
    return list;
}

class CCleaner {
public:
    CCleaner(const XMLElement* cleaner, ImportResult* out, std::set<std::wstring>* taken)
        : m_cleaner(cleaner), m_out(*out), m_taken(*taken) {
        m_id = Attribute(cleaner, "id");
        m_label = Text(cleaner, "label");
        if (m_label.empty()) m_label = m_id;
        for (const XMLElement* var = cleaner->FirstChildElement("var"); var;
             var = var->NextSiblingElement("var")) {
            std::vector<std::wstring>& values = m_vars[Attribute(var, "name")];
            for (const XMLElement* value = var->FirstChildElement("value"); value;
                 value = value->NextSiblingElement("value"))
                if (ForWindows(value) && value->GetText())
                    values.push_back(FromUtf8(value->GetText()));
        }
        // A running program's image name becomes the item's "process": hosts say when it runs.
        for (const XMLElement* running = cleaner->FirstChildElement("running"); running;
             running = running->NextSiblingElement("running")) {
            if (!ForWindows(running) || !running->GetText()) continue;
            const std::wstring name = FromUtf8(running->GetText());
            const bool image = Attribute(running, "type") == L"exe" && name.size() > 4 &&
                               _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0 &&
                               name.find_first_of(L"\\/|") == std::wstring::npos;
            if (image)
                m_process += (m_process.empty() ? L"" : L"|") + name;
            else
                m_running.push_back(L"running " + Attribute(running, "type") + L"=" + name);
        }
    }

    void Carry() {
        for (const XMLElement* option = m_cleaner->FirstChildElement("option"); option;
             option = option->NextSiblingElement("option"))
            Option(option);
    }

private:
    void Option(const XMLElement* option) {
        ImportedItem item;
        ImportedEntry report;
        const std::wstring optionId = Attribute(option, "id");
        report.entry = m_id + L"." + optionId;
        item.title = Text(option, "label");
        if (item.title.empty()) item.title = optionId;
        item.group = m_id;
        item.groupTitle = m_label;
        const std::wstring warning = Text(option, "warning");
        item.tips = warning.empty() ? Text(option, "description") : warning;
        item.recommend = warning.empty();
        bool forWindows = false;
        for (const XMLElement* action = option->FirstChildElement("action"); action;
             action = action->NextSiblingElement("action"))
            forWindows = Action(action, &item, &report) || forWindows;
        item.process = m_process;
        for (const std::wstring& running : m_running)
            report.notes.push_back({running, L"only a program's image name (NAME.exe) is carried "
                                             L"over: close the program before you clean"});
        if (!forWindows) {
            report.outcome = ImportOutcome::kNone;
            report.why = L"none of its actions is for Windows";
            report.notes.clear();
        } else if (item.atoms.empty()) {
            report.outcome = ImportOutcome::kNone;
            report.why = L"none of its actions could be carried over";
        } else {
            report.outcome = report.notes.empty() ? ImportOutcome::kWhole : ImportOutcome::kPart;
            item.name = UniqueName(report.entry);
            report.item = item.name;
            m_out.items.push_back(item);
        }
        m_out.entries.push_back(report);
    }

    std::wstring UniqueName(const std::wstring& name) {
        std::wstring unique = name;
        for (int n = 2; m_taken.count(unique); ++n)
            unique = name + L" (" + std::to_wstring(n) + L")";
        m_taken.insert(unique);
        return unique;
    }

    static std::wstring Shown(const XMLElement* action) {
        std::wstring text = L"action";
        for (const tinyxml2::XMLAttribute* a = action->FirstAttribute(); a; a = a->Next())
            text += L" " + FromUtf8(a->Name()) + L"=\"" + FromUtf8(a->Value()) + L"\"";
        return text;
    }

    // The path with every "$$var$$" replaced by each of the variable's Windows values, and then
    // in our words; empty with *why when it cannot be.
    std::vector<std::wstring> Paths(const std::wstring& path, std::wstring* why) {
        std::vector<std::wstring> spelled(1, path), ours;
        for (size_t guard = 0; guard < 8; ++guard) {
            std::vector<std::wstring> next;
            bool replaced = false;
            for (const std::wstring& text : spelled) {
                const size_t open = text.find(L"$$");
                const size_t close = open == std::wstring::npos ? open : text.find(L"$$", open + 2);
                if (close == std::wstring::npos) {
                    next.push_back(text);
                    continue;
                }
                const std::wstring name = text.substr(open + 2, close - open - 2);
                auto found = m_vars.find(name);
                if (found == m_vars.end() || found->second.empty()) {
                    *why = L"the variable $$" + name + L"$$ has no value for Windows";
                    return {};
                }
                replaced = true;
                for (const std::wstring& value : found->second)
                    next.push_back(text.substr(0, open) + value + text.substr(close + 2));
            }
            spelled.swap(next);
            if (!replaced) break;
        }
        for (const std::wstring& text : spelled) {
            std::vector<std::wstring> paths;
            if (!CPathWords::Translate(text, CPathWords::Format::kCleanerMl, &paths, why))
                return {};
            for (std::wstring& p : paths) {
                while (p.size() > 1 && p.back() == L'\\') p.pop_back();
                ours.push_back(p);
            }
        }
        return ours;
    }

    // false when the action is for another system.
    bool Action(const XMLElement* action, ImportedItem* item, ImportedEntry* report) {
        if (!ForWindows(action)) return false;
        const std::wstring path = Attribute(action, "path");
        if (!path.empty() && path[0] == L'/') return false;  // a Unix path: for another system
        std::wstring command = Attribute(action, "command");
        if (command.empty()) command = L"delete";
        const std::wstring shown = Shown(action);
        std::wstring why;
        if (command == L"delete") why = Delete(action, path, item);
        else if (command == L"winreg") why = WinReg(action, path, item);
        else why = L"the command " + command + L" is not carried over";
        if (!why.empty()) report->notes.push_back({shown, why});
        return true;
    }

    std::wstring Delete(const XMLElement* action, const std::wstring& path, ImportedItem* item) {
        std::wstring search = Attribute(action, "search");
        if (search.empty()) search = L"file";
        if (Attribute(action, "type") == L"d")
            return L"removing folders as such is not carried over";
        for (const char* whole : {"wholeregex", "nwholeregex"})
            if (action->Attribute(whole))
                return L"a regular expression over the whole path is not carried over";
        if (path.empty()) return L"no path";
        std::wstring why;
        const std::vector<std::wstring> paths = Paths(path, &why);
        if (paths.empty()) return why;

        std::vector<std::wstring> names;  // of regex
        const std::wstring regex = Attribute(action, "regex");
        if (!regex.empty() && !RegexPatterns(regex, &names))
            return L"the regular expression " + regex + L" is not carried over";
        std::vector<std::wstring> kept;   // of nregex: names never offered
        const std::wstring nregex = Attribute(action, "nregex");
        if (!nregex.empty() && !RegexPatterns(nregex, &kept))
            return L"the regular expression " + nregex + L" is not carried over";

        std::vector<ImportedElement> atoms, detects, excludes;
        for (const std::wstring& each : paths) {
            std::wstring folder = each, pattern = L"*", level = L"-1", removal;
            if (search == L"file" || search == L"glob") {
                const size_t slash = each.find_last_of(L'\\');
                if (slash == std::wstring::npos) return L"no folder in the path";
                folder = each.substr(0, slash);
                pattern = each.substr(slash + 1);
                if (pattern.find_first_of(L"[]") != std::wstring::npos)
                    return L"a glob with [...] is not carried over";
                if (search == L"file" && WyWildcardText::HasWildcard(pattern))
                    return L"a wildcard in the name of search=file";
                level = L"1";
            } else if (search == L"walk.all") {
                removal = L"emptied";
            } else if (search == L"walk.top") {
                removal = L"self";
            } else if (search != L"walk.files") {
                return L"search " + search + L" is not carried over";
            }
            if (!names.empty()) {
                if (pattern != L"*")
                    return L"a glob and a regular expression together are not carried over";
                pattern = JoinPatterns(names);
            }
            why = CImportRefusals::FileRule(folder, pattern);
            if (!why.empty()) return why;
            ImportedElement atom{"atom", {}};
            atom.Set("type", L"file").Set("path", folder);
            if (search == L"file") atom.Set("filename", pattern);
            else atom.Set("pattern", pattern);
            atom.Set("level", level);
            if (!removal.empty()) atom.Set("removefolder", removal);
            atoms.push_back(atom);
            detects.push_back(
                ImportedElement{"detect", {}}.Set("type", L"file").Set("path", folder));
            if (!kept.empty())
                excludes.push_back(ImportedElement{"exclude", {}}
                                       .Set("type", L"folder")
                                       .Set("path", folder)
                                       .Set("pattern", JoinPatterns(kept)));
        }
        item->atoms.insert(item->atoms.end(), atoms.begin(), atoms.end());
        item->detects.insert(item->detects.end(), detects.begin(), detects.end());
        item->excludes.insert(item->excludes.end(), excludes.begin(), excludes.end());
        return std::wstring();
    }

    std::wstring WinReg(const XMLElement* action, const std::wstring& path, ImportedItem* item) {
        std::wstring key, why;
        if (!CPathWords::RegistryKey(path, &key, &why)) return why;
        const std::wstring value = Attribute(action, "name");
        why = CImportRefusals::RegistryRule(key, value);
        if (!why.empty()) return why;
        ImportedElement atom{"atom", {}};
        atom.Set("type", L"reg").Set("path", key);
        if (!value.empty()) atom.Set("valuename", value);
        item->atoms.push_back(atom);
        item->detects.push_back(ImportedElement{"detect", {}}.Set("type", L"reg").Set("path", key));
        return std::wstring();
    }

    const XMLElement* m_cleaner;
    ImportResult& m_out;
    std::set<std::wstring>& m_taken;
    std::wstring m_id, m_label;
    std::map<std::wstring, std::vector<std::wstring>> m_vars;
    std::vector<std::wstring> m_running;  // <running> checks that are no image name
    std::wstring m_process;               // the image names of the others
};

}  // namespace

void CCleanerMlImporter::Import(const std::string& xml, const std::wstring& source,
                                ImportResult* out) {
    tinyxml2::XMLDocument document;
    const XMLElement* cleaner = nullptr;
    if (document.Parse(xml.c_str(), xml.size()) == tinyxml2::XML_SUCCESS)
        cleaner = document.FirstChildElement("cleaner");
    if (!cleaner || Attribute(cleaner, "id").empty()) {
        ImportedEntry entry;
        entry.entry = source;
        entry.outcome = ImportOutcome::kNone;
        entry.why = cleaner ? L"a <cleaner> without an id" : L"not a CleanerML document";
        out->entries.push_back(entry);
        return;
    }
    if (!ForWindows(cleaner)) {
        ImportedEntry entry;
        entry.entry = Attribute(cleaner, "id");
        entry.outcome = ImportOutcome::kNone;
        entry.why = L"a cleaner for another system (os=" + Attribute(cleaner, "os") + L")";
        out->entries.push_back(entry);
        return;
    }
    std::set<std::wstring> taken;
    for (const ImportedItem& item : out->items) taken.insert(item.name);
    CCleaner(cleaner, out, &taken).Carry();
}
