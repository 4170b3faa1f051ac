// OlderThan.cpp: WyOlderThan.
#include "OlderThan.h"

#include <windows.h>

#include <cwchar>
#include <ctime>

#include "HostFiles.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyOlderThan {

namespace {

const int kFileType = 1;
const long long kFileTimeEpoch = 116444736000000000LL;  // 1601 to 1970 in 100 ns units
const long long kMaxDays = 100000;

// The trace's last-write time in seconds since 1970: the engine's field, else the file's own.
bool ChangedAt(const CTraceData& trace, long long* when) {
    ULARGE_INTEGER ticks = {};
    const std::wstring field = WyTraceFormat::Field(trace, TraceField::kFileTime);
    wchar_t* end = nullptr;
    if (field.size() == 16) ticks.QuadPart = wcstoull(field.c_str(), &end, 16);
    if (!end || *end) {
        const std::wstring path =
            WyHostFiles::LiteralForm(WyTraceFormat::Field(trace, TraceField::kFilePath));
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
        ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
        ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    }
    *when = (static_cast<long long>(ticks.QuadPart) - kFileTimeEpoch) / 10000000LL;
    return true;
}

}  // namespace

bool Parse(const std::wstring& text, long long* seconds) {
    if (text.size() < 2 || text.size() > 7) return false;
    const wchar_t unit = text.back();
    const std::wstring number = text.substr(0, text.size() - 1);
    if (number.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    const long long count = wcstoll(number.c_str(), nullptr, 10);
    if (count <= 0) return false;
    if (unit == L'd' && count <= kMaxDays) *seconds = count * 24 * 3600;
    else if (unit == L'h' && count <= kMaxDays * 24) *seconds = count * 3600;
    else return false;
    return true;
}

size_t Apply(ITraceItemMgr* mgr, const std::wstring& text, long long seconds,
             std::vector<ItemResult>* results, std::vector<size_t>* perItem) {
    const long long now = _time64(nullptr);
    const std::wstring reason = L"changed within " + text;
    size_t kept = 0;
    perItem->assign(results->size(), 0);
    for (size_t i = 0; i < results->size(); ++i) {
        ItemResult& item = (*results)[i];
        for (TraceEntry& entry : item.traces) {
            if (entry.kept || entry.trace->m_nType != kFileType) continue;
            long long changed = 0;
            if (ChangedAt(*entry.trace, &changed) && now - changed >= seconds) continue;
            entry.kept = true;
            entry.reason = reason;
            if (mgr) mgr->SetTraceDataChecked(item.node->m_strName, entry.index, FALSE);
            ++(*perItem)[i];
            ++kept;
        }
    }
    return kept;
}

}  // namespace WyOlderThan
