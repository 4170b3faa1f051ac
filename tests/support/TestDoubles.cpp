// TestDoubles.cpp: the recorders of the test-double kit (see TestDoubles.h).
#include "support/TestDoubles.h"

#include <cstdarg>
#include <cwchar>
#include <new>

#include "Common/LogExHolder.h"

namespace WyTest {

void RecordingHost::Record(const std::wstring& event, const std::wstring& name,
                           const wchar_t* suffix) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event + L" " + name + suffix);
    }
    if (hook) hook(event, name);
}

void STDMETHODCALLTYPE RecordingHost::OnScanBegin(const std::wstring& name) {
    Record(L"scan-begin", name, L"");
}

void STDMETHODCALLTYPE RecordingHost::OnScanEnd(const std::wstring& name, BOOL cancelled) {
    Record(L"scan-end", name, cancelled ? L" 1" : L" 0");
    if (name == L"root") rootEnded.Set();
}

void STDMETHODCALLTYPE RecordingHost::OnCleanBegin(const std::wstring& name) {
    Record(L"clean-begin", name, L"");
}

void STDMETHODCALLTYPE RecordingHost::OnCleanEnd(const std::wstring& name, BOOL cancelled) {
    Record(L"clean-end", name, cancelled ? L" 1" : L" 0");
    if (name == L"root") rootEnded.Set();
}

std::vector<std::wstring> RecordingHost::Events() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

void RecordingHost::ClearEvents() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
    rootEnded.Reset();
}

void RecordingReports::SetSource(unsigned short value) { source = value; }

void RecordingReports::SetMode(unsigned short mode) {
    if (failMode) throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(m_lock);
    m_modes.push_back(mode);
}

void RecordingReports::AddRow(const DataReportRow& row) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rows.push_back(row);
}

void RecordingReports::OfferRunTiming(const RunTimingRecord& record) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_timings.push_back(record);
    }
    timingOffered.Set();
}

std::vector<DataReportRow> RecordingReports::Rows() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rows;
}

std::vector<RunTimingRecord> RecordingReports::Timings() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timings;
}

std::vector<unsigned short> RecordingReports::Modes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_modes;
}

BOOL RecordingHistory::AddCleanRecord(const std::string& type, const std::wstring& path,
                                      long long fileSize) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_vecRows.push_back({type, path, fileSize});
    }
    ::InterlockedIncrement(&records);
    return TRUE;
}

void RecordingHistory::CommitAndClose() { ::InterlockedIncrement(&commits); }

RecordingLog::RecordingLog() {
    LogExHolder* holder = GetLogHolder();
    m_previous = holder->m_pLog;
    m_bPreviousBroken = holder->m_bBroken;
    holder->m_pLog = this;
    holder->m_bBroken = FALSE;
}

RecordingLog::~RecordingLog() {
    LogExHolder* holder = GetLogHolder();
    holder->m_pLog = m_previous;
    holder->m_bBroken = m_bPreviousBroken;
}

HRESULT STDMETHODCALLTYPE RecordingLog::QueryInterface(REFIID, void** ppv) {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

void STDMETHODCALLTYPE RecordingLog::Write(const LogExRecord* record) {
    if (!record || !record->formatW) return;
    wchar_t text[2048] = {};
    if (record->args) {
        va_list copy;
        va_copy(copy, *record->args);
        _vsnwprintf(text, 2047, record->formatW, copy);
        va_end(copy);
    } else {
        wcsncpy(text, record->formatW, 2047);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(text);
}

std::vector<std::wstring> RecordingLog::Lines() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
}

bool RecordingLog::Has(std::initializer_list<std::wstring> texts) {
    for (const std::wstring& line : Lines()) {
        bool all = true;
        for (const std::wstring& text : texts) all = all && line.find(text) != std::wstring::npos;
        if (all) return true;
    }
    return false;
}

}  // namespace WyTest
