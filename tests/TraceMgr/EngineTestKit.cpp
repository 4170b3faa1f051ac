// EngineTestKit.cpp: the engine tests' shared recorders and builders (see EngineTestKit.h).
#include "EngineTestKit.h"

#include <cstdio>
#include <new>

#include "support/TestSupport.h"

namespace EngineTest {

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

BOOL RecordingHistory::AddCleanRecord(const std::string&, const std::wstring&, long long) {
    ::InterlockedIncrement(&records);
    return TRUE;
}

void RecordingHistory::CommitAndClose() { ::InterlockedIncrement(&commits); }

bool Manager::WaitWorkerDone(DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (get()->GetState() != CBThread::kFinished) {
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(2);
    }
    return true;
}

static BOOL StartPass(Manager& mgr, PassMode mode) {
    return mode == PassMode::kClean ? mgr->StartClean() : mgr->StartScan();
}

bool RunPass(Manager& mgr, RecordingHost& host, PassMode mode) {
    host.ClearEvents();
    mgr->SetHostCallBack(&host);
    if (!StartPass(mgr, mode)) return false;
    return host.rootEnded.Wait() && mgr.WaitWorkerDone();
}

bool StartPausedAt(Manager& mgr, RecordingHost& host, Gate& gate, PassMode mode,
                   const wchar_t* beginEvent, const wchar_t* item) {
    host.ClearEvents();
    gate.Reset();
    const std::wstring event = beginEvent, name = item;
    host.hook = [&gate, event, name](const std::wstring& seen, const std::wstring& of) {
        if (seen == event && of == name) gate.Hold();
    };
    mgr->SetHostCallBack(&host);
    if (!StartPass(mgr, mode) || !gate.WaitReached()) return false;
    mgr->Pause();
    gate.Release();
    return true;
}

AddressSpaceHold::AddressSpaceHold() {
    m_blocks.reserve(40000);
    for (SIZE_T size = SIZE_T(1) << 30; size >= (SIZE_T(256) << 10); size /= 2) {
        while (m_blocks.size() < m_blocks.capacity()) {
            void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
            if (!block) break;
            m_blocks.push_back(block);
        }
    }
}

void AddressSpaceHold::Free() {
    for (void* block : m_blocks) ::VirtualFree(block, 0, MEM_RELEASE);
    m_blocks.clear();
}

LastCleanLock::LastCleanLock()
    : m_mutex(::CreateMutexW(nullptr, FALSE, L"Local\\WyTraceEngineTests_LastCleanTime")) {
    DWORD wait = ::WaitForSingleObject(m_mutex.get(), 120000);
    (void)wait;  // WAIT_ABANDONED: a crashed test held it; the lock is ours all the same
}

LastCleanLock::~LastCleanLock() { ::ReleaseMutex(m_mutex.get()); }

std::string Rules(const std::string& nodes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace>"
           "<filters><filter name=\"unused\" column=\"filename\" relation=\"is\" value=\"x\" "
           "action=\"include\"/></filters>"
           "<tree>" + nodes + "</tree></trace>";
}

std::string Item(const std::string& name, const std::string& atoms, bool recommend,
                 const std::string& title) {
    return "<node name=\"" + name + "\" type=\"item\" recommend=\"" +
           (recommend ? "true" : "false") + "\"><title>" + (title.empty() ? name : title) +
           "</title><iconurl>icon</iconurl>" + atoms + "</node>";
}

std::string Group(const std::string& name, const std::string& children,
                  const std::string& title) {
    return "<node name=\"" + name + "\" type=\"group\"><title>" +
           (title.empty() ? name : title) + "</title><iconurl>icon</iconurl>" + children +
           "</node>";
}

std::string FileAtom(const std::wstring& folder) {
    return "<atom type=\"file\" path=\"" + WyTest::ToUtf8(folder) + "\" level=\"-1\"/>";
}

std::vector<std::wstring> MakeFiles(const std::wstring& folder, int count, size_t size) {
    // 2001-01-01, years away from any last-clean time a test run can store.
    SYSTEMTIME old = {2001, 1, 1, 1, 0, 0, 0, 0};
    FILETIME oldTime = {};
    ::SystemTimeToFileTime(&old, &oldTime);

    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"\\f%03d.dat", i);
        std::wstring path = folder + name;
        WyTest::WriteFileBytes(path, std::string(size, 'x'));
        UniqueFile file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        if (file) ::SetFileTime(file.get(), &oldTime, &oldTime, &oldTime);
        paths.push_back(path);
    }
    return paths;
}

int CountExisting(const std::vector<std::wstring>& paths) {
    int existing = 0;
    for (const auto& path : paths) existing += WyTest::FileExists(path) ? 1 : 0;
    return existing;
}

CTraceDataPtr MakeTrace(unsigned long long filecount, unsigned long long filesize,
                        unsigned long long regcount, unsigned long long tracecount) {
    CTraceDataPtr trace(new CTraceData);
    const struct {
        const wchar_t* name;
        unsigned long long value;
    } counts[] = {{L"filecount", filecount},
                  {L"filesize", filesize},
                  {L"regcount", regcount},
                  {L"tracecount", tracecount}};
    for (const auto& count : counts)
        if (count.value) trace->m_mapNumber[count.name] = count.value;
    return trace;
}

}  // namespace EngineTest
