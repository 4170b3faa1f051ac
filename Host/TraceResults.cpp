// TraceResults.cpp: WyTraceResults.
#include "TraceResults.h"

#include <algorithm>

#include "HostOutput.h"
#include "JsonWriter.h"
#include "TraceFormat.h"

namespace WyTraceResults {

namespace {

const wchar_t* const kStatNames[] = {L"filecount", L"filesize", L"regcount", L"tracecount"};

std::wstring Title(const ItemResult& item) {
    return item.node->m_strTitle.empty() ? item.node->m_strName : item.node->m_strTitle;
}

std::wstring PadRight(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

std::wstring PadLeft(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : std::wstring(width - text.size(), L' ') + text;
}

// One table row: the title, then the four columns.
std::vector<std::wstring> Cells(const std::wstring& title, const TraceStatMap& stat) {
    using WyTraceFormat::Get;
    return {title, std::to_wstring(Get(stat, L"filecount")),
            WyTraceFormat::HumanSize(Get(stat, L"filesize")),
            std::to_wstring(Get(stat, L"regcount")), std::to_wstring(Get(stat, L"tracecount"))};
}

}  // namespace

std::vector<ItemResult> Collect(ITraceItemMgr* mgr,
                                const std::vector<WyHostRules::TreeEntry>& items) {
    std::vector<ItemResult> results;
    for (const WyHostRules::TreeEntry& entry : items) {
        ItemResult result{entry.node, entry.groupPath, TraceStatMap(), {}};
        const std::wstring& name = entry.node->m_strName;
        mgr->GetItemResult(name, &result.totals, TRUE);
        CTraceDataPtr trace;
        for (int index = 0; mgr->GetTraceData(name, index, &trace); ++index)
            result.traces.emplace_back(index, trace);
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<ItemResult> Removed(const std::vector<ItemResult>& scanned) {
    std::vector<ItemResult> removed;
    for (const ItemResult& item : scanned) {
        ItemResult result{item.node, item.groupPath, TraceStatMap(), {}};
        for (const auto& trace : item.traces) {
            if (!trace.second->m_bCleaned) continue;
            WyTraceFormat::AddInto(trace.second->m_mapNumber, &result.totals);
            result.traces.push_back(trace);
        }
        removed.push_back(std::move(result));
    }
    return removed;
}

TraceStatMap Total(const std::vector<ItemResult>& items) {
    TraceStatMap total;
    for (const ItemResult& item : items) WyTraceFormat::AddInto(item.totals, &total);
    return total;
}

void PrintTable(const std::vector<ItemResult>& items) {
    std::vector<std::vector<std::wstring>> rows;
    rows.push_back({L"Item", L"Files", L"Size", L"Registry", L"Other"});
    for (const ItemResult& item : items) rows.push_back(Cells(Title(item), item.totals));
    rows.push_back(Cells(L"Total", Total(items)));

    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    CHostOutput& out = CHostOutput::Out();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 == rows.size()) {
            size_t ruler = 0;
            for (size_t width : widths) ruler += width + 2;
            out.Line(std::wstring(ruler - 2, L'-'));
        }
        std::wstring line = PadRight(rows[i][0], widths[0]);
        for (size_t column = 1; column < rows[i].size(); ++column)
            line += L"  " + PadLeft(rows[i][column], widths[column]);
        out.Line(line);
    }
}

void PrintTraces(const std::vector<ItemResult>& items) {
    CHostOutput& out = CHostOutput::Out();
    for (const ItemResult& item : items)
        for (const auto& trace : item.traces)
            out.Line(L"  " + item.node->m_strName + L":" + std::to_wstring(trace.first) + L"  " +
                     WyTraceFormat::Describe(*trace.second));
}

void WriteJsonTotals(CJsonWriter& json, const TraceStatMap& totals) {
    for (const wchar_t* name : kStatNames) json.Key(name).Number(WyTraceFormat::Get(totals, name));
}

void WriteJson(CJsonWriter& json, const std::vector<ItemResult>& items) {
    json.BeginArray();
    for (const ItemResult& item : items) {
        json.BeginObject();
        json.Key(L"name").String(item.node->m_strName);
        json.Key(L"title").String(item.node->m_strTitle);
        json.Key(L"group").String(item.groupPath);
        WriteJsonTotals(json, item.totals);
        json.Key(L"traces").BeginArray();
        for (const auto& entry : item.traces) {
            const CTraceData& trace = *entry.second;
            json.BeginObject();
            json.Key(L"index").Int(entry.first);
            json.Key(L"type").Int(trace.m_nType);
            json.Key(L"checked").Bool(trace.m_bCheck != FALSE);
            json.Key(L"fields").BeginObject();
            for (const auto& field : trace.m_mapString) json.Key(field.first).String(field.second);
            json.EndObject();
            json.Key(L"counts").BeginObject();
            for (const auto& count : trace.m_mapNumber) json.Key(count.first).Number(count.second);
            json.EndObject();
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace WyTraceResults
