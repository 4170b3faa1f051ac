// TraceResults.cpp: WyTraceResults.
#include "TraceResults.h"

#include <algorithm>
#include <map>

#include "LeftFiles.h"
#include "TraceFormat.h"
#include "TraceKinds.h"
#include "WyTraceVocabulary.h"

namespace WyTraceResults {

namespace {

using WyTraceFormat::Get;
using WyTraceFormat::Plural;

const int kFileType = 1;

std::wstring PadRight(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

std::wstring PadLeft(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : std::wstring(width - text.size(), L' ') + text;
}

// One table row: the title, then the four columns.
std::vector<std::wstring> Cells(const std::wstring& title, const TraceStatMap& stat) {
    return {title, std::to_wstring(Get(stat, TraceField::kFileCount)),
            WyTraceFormat::HumanSize(Get(stat, TraceField::kFileSize)),
            std::to_wstring(Get(stat, TraceField::kRegCount)),
            std::to_wstring(Get(stat, TraceField::kTraceCount))};
}

const wchar_t* FateName(TraceFate fate) {
    switch (fate) {
    case TraceFate::kKept: return L"kept";
    case TraceFate::kRemoved: return L"removed";
    case TraceFate::kLeft: return L"left in place";
    case TraceFate::kNotReached: return L"not reached";
    default: return L"found";
    }
}

std::wstring SizeText(const CTraceData& trace) {
    if (Get(trace.m_mapNumber, TraceField::kFileCount) == 0) return std::wstring();
    return WyTraceFormat::HumanSize(Get(trace.m_mapNumber, TraceField::kFileSize));
}

// "(in use)" when every trace left in place gives one reason, else "(2 in use, 1 read-only)".
std::wstring ReasonsText(const std::map<std::wstring, size_t>& reasons) {
    if (reasons.size() == 1) return L"(" + reasons.begin()->first + L")";
    std::wstring text;
    for (const auto& reason : reasons) {
        if (!text.empty()) text += L", ";
        text += std::to_wstring(reason.second) + L" " + reason.first;
    }
    return L"(" + text + L")";
}

}  // namespace

std::wstring Note(const TraceEntry& entry) {
    if (entry.fate == TraceFate::kLeft) return L"  [left in place: " + entry.reason + L"]";
    const std::wstring out = WyTraceFormat::LeftOutText(*entry.trace);
    if (!out.empty()) return L"  [left out: " + out + L"]";
    const std::wstring left = WyTraceFormat::LeftInPlaceText(*entry.trace);
    if (!left.empty()) return L"  [left in place: " + left + L"]";
    if (entry.fate == TraceFate::kNotReached) return L"  [not reached]";
    if (entry.kept) return entry.reason.empty() ? L"  [kept]" : L"  [kept: " + entry.reason + L"]";
    return std::wstring();
}

std::vector<ItemResult> Collect(ITraceItemMgr* mgr,
                                const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<ItemResult> results;
    for (const WyHostRules::TreeEntry& entry : items) {
        ItemResult result{entry.node, entry.groupPath, TraceStatMap(), {}, {}};
        const std::wstring& name = entry.node->m_strName;
        mgr->GetItemResult(name, &result.totals, TRUE);
        CTraceDataPtr trace;
        for (int index = 0; mgr->GetTraceData(name, index, &trace); ++index) {
            TraceEntry found;
            found.index = index;
            found.trace = trace;
            result.traces.push_back(std::move(found));
        }
        results.push_back(std::move(result));
    }
    return results;
}

void JudgeClean(std::vector<ItemResult>* items) {
    CLeftFiles files;  // files are looked up one listing a folder
    for (ItemResult& item : *items) {
        for (TraceEntry& entry : item.traces) {
            // It stands for an atom the engine left out, not for a trace.
            if (!WyTraceFormat::LeftOutText(*entry.trace).empty()) continue;
            if (!entry.trace->m_bCleaned) {
                // An atom that left a trace in place says why.
                const std::wstring left = WyTraceFormat::LeftInPlaceText(*entry.trace);
                if (!left.empty()) {
                    entry.fate = TraceFate::kLeft;
                    entry.reason = left;
                    continue;
                }
                entry.fate = entry.trace->m_bCheck ? TraceFate::kNotReached : TraceFate::kKept;
                continue;
            }
            const WyTraceKinds::DiskCheck check =
                entry.trace->m_nType == kFileType
                    ? files.Check(WyTraceFormat::Field(*entry.trace, TraceField::kFilePath))
                    : WyTraceKinds::CheckCleaned(*entry.trace);
            entry.fate = check.presence == WyTraceKinds::Presence::kStillThere ? TraceFate::kLeft
                                                                               : TraceFate::kRemoved;
            entry.reason = check.reason;
        }
    }
}

std::vector<ItemResult> WithFate(const std::vector<ItemResult>& items, TraceFate fate) {
    std::vector<ItemResult> out;
    for (const ItemResult& item : items) {
        ItemResult result{item.node, item.groupPath, TraceStatMap(), {}, {}};
        for (const TraceEntry& entry : item.traces) {
            if (entry.fate != fate) continue;
            WyTraceFormat::AddInto(entry.trace->m_mapNumber, &result.totals);
            result.traces.push_back(entry);
        }
        out.push_back(std::move(result));
    }
    return out;
}

TraceStatMap Total(const std::vector<ItemResult>& items) {
    TraceStatMap total;
    for (const ItemResult& item : items) WyTraceFormat::AddInto(item.totals, &total);
    return total;
}

size_t Count(const std::vector<ItemResult>& items, TraceFate fate) {
    size_t count = 0;
    for (const ItemResult& item : items)
        for (const TraceEntry& entry : item.traces)
            if (entry.fate == fate) ++count;
    return count;
}

size_t SelectedCount(const std::vector<ItemResult>& items) {
    size_t count = 0;
    for (const ItemResult& item : items)
        for (const TraceEntry& entry : item.traces)
            if (entry.trace->m_bCheck) ++count;
    return count;
}

size_t TraceCount(const std::vector<ItemResult>& items) {
    size_t count = 0;
    for (const ItemResult& item : items) count += item.traces.size();
    return count;
}

size_t KeptCount(const std::vector<ItemResult>& items) {
    size_t count = 0;
    for (const ItemResult& item : items)
        for (const TraceEntry& entry : item.traces)
            if (entry.kept) ++count;
    return count;
}

size_t InUseItems(const std::vector<ItemResult>& items) {
    size_t count = 0;
    for (const ItemResult& item : items)
        if (Get(item.totals, TraceField::kInUse)) ++count;
    return count;
}

std::wstring CleanSummary(const std::vector<ItemResult>& items) {
    const TraceStatMap removed = Total(WithFate(items, TraceFate::kRemoved));
    const size_t files = Get(removed, TraceField::kFileCount);
    // Traces that are no files; one trace may stand for many files (a browser's cache).
    size_t others = 0;
    for (const ItemResult& item : items)
        for (const TraceEntry& entry : item.traces)
            if (entry.fate == TraceFate::kRemoved && !Get(entry.trace->m_mapNumber, TraceField::kFileCount))
                ++others;
    std::wstring text = L"Freed " + WyTraceFormat::HumanSize(Get(removed, TraceField::kFileSize)) +
                        L": " + Plural(files, L"file", L"files");
    if (others) text += L" and " + Plural(others, L"other trace", L"other traces");
    text += L" removed";
    const size_t kept = Count(items, TraceFate::kKept);
    if (kept) text += L", " + std::to_wstring(kept) + L" kept";
    std::map<std::wstring, size_t> reasons;
    for (const ItemResult& item : items)
        for (const TraceEntry& entry : item.traces)
            if (entry.fate == TraceFate::kLeft) ++reasons[entry.reason];
    const size_t left = Count(items, TraceFate::kLeft);
    if (left) text += L", " + std::to_wstring(left) + L" left in place " + ReasonsText(reasons);
    const size_t missed = Count(items, TraceFate::kNotReached);
    if (missed) text += L", " + std::to_wstring(missed) + L" not reached";
    if (const size_t unread = InUseItems(items))
        text += L"; " + Plural(unread, L"item", L"items") + L" could not be read (in use)";
    return text + L".";
}

std::wstring Title(const TraceNode& node) {
    return node.m_strTitle.empty() ? node.m_strName : node.m_strTitle;
}

std::wstring FoundSummary(const std::vector<ItemResult>& items) {
    std::wstring summary = L"Found " + Plural(TraceCount(items), L"trace", L"traces") + L", " +
                           WyTraceFormat::HumanSize(Get(Total(items), TraceField::kFileSize));
    const size_t kept = KeptCount(items);
    if (kept) summary += L"; " + std::to_wstring(kept) + L" kept";
    return summary + L".";
}

std::wstring NotesText(const ItemResult& item) {
    std::wstring text;
    for (const std::wstring& note : item.notes) text += (text.empty() ? L"" : L"; ") + note;
    return text;
}

std::vector<std::wstring> TableLines(const std::vector<ItemResult>& items) {
    std::vector<std::vector<std::wstring>> rows;
    rows.push_back({L"Item", L"Files", L"Size", L"Registry", L"Other"});
    for (const ItemResult& item : items) rows.push_back(Cells(Title(*item.node), item.totals));
    rows.push_back(Cells(L"Total", Total(items)));
    std::vector<std::wstring> notes(rows.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].notes.empty()) notes[i + 1] = L"  " + NotesText(items[i]);

    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 == rows.size()) {
            size_t ruler = 0;
            for (size_t width : widths) ruler += width + 2;
            lines.push_back(std::wstring(ruler - 2, L'-'));
        }
        std::wstring line = PadRight(rows[i][0], widths[0]);
        for (size_t column = 1; column < rows[i].size(); ++column)
            line += L"  " + PadLeft(rows[i][column], widths[column]);
        lines.push_back(line + notes[i]);
    }
    return lines;
}

size_t LabelWidth(const std::vector<ItemResult>& items) {
    size_t width = 0;
    for (const ItemResult& item : items)
        if (!item.traces.empty())
            width = std::max(width, item.node->m_strName.size() + 1 +
                                        std::to_wstring(item.traces.back().index).size());
    return width;
}

std::wstring TraceLine(const ItemResult& item, const TraceEntry& entry, size_t labelWidth) {
    const std::wstring size = SizeText(*entry.trace);
    const std::wstring label = item.node->m_strName + L":" + std::to_wstring(entry.index);
    return L"  " + PadRight(label, labelWidth) + L"  " +
           (size.empty() ? std::wstring() : PadLeft(size, 8) + L"  ") +
           WyTraceFormat::Describe(*entry.trace) + Note(entry);
}

std::vector<std::wstring> TraceLines(const std::vector<ItemResult>& items, Detail detail) {
    std::vector<std::wstring> lines;
    if (detail == Detail::kQuiet) return lines;
    const size_t width = LabelWidth(items);
    for (const ItemResult& item : items) {
        size_t shown = 0;
        for (const TraceEntry& entry : item.traces) {
            if (detail == Detail::kFirstTen && shown == kFirstTraces) break;
            ++shown;
            lines.push_back(TraceLine(item, entry, width));
        }
        if (shown < item.traces.size())
            lines.push_back(L"  \x2026 and " + std::to_wstring(item.traces.size() - shown) +
                            L" more (--details lists them all)");
    }
    return lines;
}

void AddJsonTotals(WyHostJson::Value* object, const TraceStatMap& totals, size_t traces) {
    using WyHostJson::Utf8;
    (*object)[Utf8(TraceField::kFileCount)] = Get(totals, TraceField::kFileCount);
    (*object)[Utf8(TraceField::kFileSize)] = Get(totals, TraceField::kFileSize);
    (*object)[Utf8(TraceField::kRegCount)] = Get(totals, TraceField::kRegCount);
    // The engine's "tracecount" counts traces that are neither files nor registry values.
    (*object)["othercount"] = Get(totals, TraceField::kTraceCount);
    (*object)[Utf8(TraceField::kTraceCount)] = traces;
}

WyHostJson::Value TotalsJson(const std::vector<ItemResult>& items) {
    WyHostJson::Value totals = WyHostJson::Value::object();
    AddJsonTotals(&totals, Total(items), TraceCount(items));
    return totals;
}

WyHostJson::Value ItemsJson(const std::vector<ItemResult>& items) {
    using WyHostJson::Utf8;
    using WyHostJson::Value;
    Value array = Value::array();
    for (const ItemResult& item : items) {
        Value object;
        object["name"] = item.node->m_strName;
        object["title"] = item.node->m_strTitle;
        object["group"] = item.groupPath;
        object["recommended"] = item.node->m_bRecommend != FALSE;
        AddJsonTotals(&object, item.totals, item.traces.size());
        for (const wchar_t* statistic :
             {TraceField::kHeldBack, TraceField::kPassedOver, TraceField::kInUse})
            object[Utf8(statistic)] = Get(item.totals, statistic);
        object["notes"] = Value::array();
        for (const std::wstring& note : item.notes) object["notes"].push_back(note);
        Value traces = Value::array();
        for (const TraceEntry& entry : item.traces) {
            const CTraceData& trace = *entry.trace;
            Value one;
            one["index"] = entry.index;
            one["type"] = trace.m_nType;
            one["typename"] = WyTraceKinds::TypeName(trace.m_nType);
            one["checked"] = trace.m_bCheck != FALSE;
            one["kept"] = entry.kept;
            if (entry.fate != TraceFate::kFound) one["result"] = FateName(entry.fate);
            if (!entry.reason.empty()) one["reason"] = entry.reason;
            Value fields = Value::object();
            for (const auto& field : trace.m_mapString) fields[Utf8(field.first)] = field.second;
            one["fields"] = std::move(fields);
            Value counts = Value::object();
            for (const auto& count : trace.m_mapNumber) counts[Utf8(count.first)] = count.second;
            one["counts"] = std::move(counts);
            traces.push_back(std::move(one));
        }
        object["traces"] = std::move(traces);
        array.push_back(std::move(object));
    }
    return array;
}

}  // namespace WyTraceResults
