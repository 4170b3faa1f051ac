// ImportReport.cpp: CImportReport.
#include "ImportReport.h"

#include "HostJson.h"
#include "HostOutput.h"

namespace {

const wchar_t* OutcomeName(ImportOutcome outcome) {
    switch (outcome) {
    case ImportOutcome::kWhole: return L"whole";
    case ImportOutcome::kPart: return L"part";
    default: return L"none";
    }
}

// "Maker App" (item "Maker App (2)") when the item's name differs from the entry's.
std::wstring Named(const ImportedEntry& entry) {
    std::wstring text = entry.entry;
    if (!entry.item.empty() && entry.item != entry.entry)
        text += L" (item \"" + entry.item + L"\")";
    return text;
}

}  // namespace

size_t CImportReport::Count(ImportOutcome outcome) const {
    size_t count = 0;
    for (const ImportedEntry& entry : m_result.entries) count += entry.outcome == outcome ? 1 : 0;
    return count;
}

void CImportReport::PrintText() const {
    CHostOutput& out = CHostOutput::Out();
    const size_t whole = Count(ImportOutcome::kWhole), part = Count(ImportOutcome::kPart),
                 none = Count(ImportOutcome::kNone);
    std::wstring head = L"Imported " + std::to_wstring(whole + part) + L" of " +
                        std::to_wstring(m_result.entries.size()) + L" entries of " + m_source;
    head += m_out.empty() ? L"; no rules written" : L" into " + m_out;
    out.Line(head + L": " + std::to_wstring(whole) + L" whole, " + std::to_wstring(part) +
             L" in part, " + std::to_wstring(none) + L" not at all.");
    if (part) {
        out.Line(L"");
        out.Line(L"In part (what was left out, and why):");
        for (const ImportedEntry& entry : m_result.entries) {
            if (entry.outcome != ImportOutcome::kPart) continue;
            out.Line(L"  " + Named(entry));
            for (const ImportNote& note : entry.notes)
                out.Line(L"    " + note.key + L": " + note.why);
        }
    }
    if (none) {
        out.Line(L"");
        out.Line(L"Not at all (why):");
        for (const ImportedEntry& entry : m_result.entries) {
            if (entry.outcome != ImportOutcome::kNone) continue;
            out.Line(L"  " + entry.entry + L": " + entry.why);
            for (const ImportNote& note : entry.notes)
                out.Line(L"    " + note.key + L": " + note.why);
        }
    }
    if (!m_out.empty()) {
        out.Line(L"");
        out.Line(L"See the items: wytrace list --all --rules " + m_out);
    }
}

std::string CImportReport::Json() const {
    WyHostJson::Value json;
    json["format"] = m_format;
    json["source"] = m_source;
    json["out"] = m_out;
    json["entries"] = m_result.entries.size();
    json["items"] = m_result.items.size();
    json["whole"] = Count(ImportOutcome::kWhole);
    json["part"] = Count(ImportOutcome::kPart);
    json["none"] = Count(ImportOutcome::kNone);
    json["results"] = WyHostJson::Value::array();
    for (const ImportedEntry& entry : m_result.entries) {
        WyHostJson::Value row;
        row["entry"] = entry.entry;
        row["item"] = entry.item;
        row["outcome"] = OutcomeName(entry.outcome);
        if (!entry.why.empty()) row["why"] = entry.why;
        row["left_out"] = WyHostJson::Value::array();
        for (const ImportNote& note : entry.notes) {
            WyHostJson::Value left;
            left["key"] = note.key;
            left["why"] = note.why;
            row["left_out"].push_back(std::move(left));
        }
        json["results"].push_back(std::move(row));
    }
    return WyHostJson::Dump(json);
}
