// ReportQueue.cpp: CReportQueue (see ReportQueue.h).
#include "Common/ReportQueue.h"

#include <new>

#include "CritSecLock.h"
#include "Common/WyLog.h"

namespace {

const wchar_t kSendFunction[] = L"CReportQueue::SendAll";

// What a sender thread starts with: its queue, and the module it holds while it runs.
struct SenderStart {
    CReportQueue* queue;
    HMODULE module;
};

}  // namespace

CReportQueue& CReportQueue::Instance() {
    static CReportQueue* const queue = new CReportQueue();
    return *queue;
}

CReportQueue::CReportQueue()
    : m_nPass(1),
      m_bSending(false),
      m_hIdle(::CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_nSenderPass(0),
      m_bPassFailed(false),
      m_dwPassSpentMs(0),
      m_bDropLogged(false) {
    ::InitializeCriticalSection(&m_cs);
}

void CReportQueue::BeginPass() {
    CCritSecLock lock(m_cs);
    ++m_nPass;
}

BOOL CReportQueue::Post(Report report) {
    CCritSecLock lock(m_cs);
    report.pass = m_nPass;
    try {
        m_queue.push_back(std::move(report));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    ::ResetEvent(m_hIdle);
    if (m_bSending) return TRUE;
    // The sender keeps the module loaded until it is done, whoever unloads it meanwhile.
    SenderStart* start = new (std::nothrow) SenderStart{this, nullptr};
    HANDLE thread = nullptr;
    if (start && ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                      reinterpret_cast<LPCWSTR>(&CReportQueue::SenderMain),
                                      &start->module)) {
        thread = ::CreateThread(nullptr, 0, &CReportQueue::SenderMain, start, 0, nullptr);
        if (!thread) ::FreeLibrary(start->module);
    }
    if (!thread) {
        delete start;
        m_counts.dropped += static_cast<unsigned long>(m_queue.size());
        m_queue.clear();
        ::SetEvent(m_hIdle);
        return FALSE;
    }
    ::CloseHandle(thread);
    m_bSending = true;
    return TRUE;
}

BOOL CReportQueue::WaitIdle(DWORD timeoutMs) {
    return ::WaitForSingleObject(m_hIdle, timeoutMs) == WAIT_OBJECT_0;
}

CReportQueue::Counts CReportQueue::GetCounts() {
    CCritSecLock lock(m_cs);
    return m_counts;
}

DWORD WINAPI CReportQueue::SenderMain(void* parameter) {
    SenderStart* start = static_cast<SenderStart*>(parameter);
    CReportQueue* queue = start->queue;
    const HMODULE module = start->module;
    delete start;
    queue->SendAll();
    ::FreeLibraryAndExitThread(module, 0);
    return 0;
}

bool CReportQueue::TakeNext(Report* report) {
    CCritSecLock lock(m_cs);
    if (m_queue.empty()) {
        m_bSending = false;
        ::SetEvent(m_hIdle);
        return false;
    }
    *report = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool CReportQueue::MayGo(const Report& report) {
    if (report.pass != m_nSenderPass) {
        m_nSenderPass = report.pass;
        m_bPassFailed = false;
        m_dwPassSpentMs = 0;
        m_bDropLogged = false;
    }
    if (!m_bPassFailed && m_dwPassSpentMs < kPassBudgetMs) return true;
    {
        CCritSecLock lock(m_cs);
        ++m_counts.dropped;
    }
    if (!m_bDropLogged) {
        m_bDropLogged = true;
        if (m_bPassFailed) {
            WY_LOG_TRACE(kSendFunction, L"Report server failed: the pass's other reports go");
        } else {
            WY_LOG_TRACE(kSendFunction, L"Reports took the pass's time: its other reports go");
        }
    }
    return false;
}

void CReportQueue::SendAll() {
    Report report;
    while (TakeNext(&report)) {
        if (!MayGo(report)) continue;
        {
            CCritSecLock lock(m_cs);
            ++m_counts.attempted;
        }
        const DWORD start = ::GetTickCount();
        const bool stored = Deliver(report);
        m_dwPassSpentMs += ::GetTickCount() - start;
        if (!stored) {
            m_bPassFailed = true;
            continue;
        }
        CCritSecLock lock(m_cs);
        ++m_counts.delivered;
    }
}

bool CReportQueue::Deliver(const Report& report) {
    if (!report.create || !report.release) return false;
    IReportClient* client = report.create(report.host.c_str(), report.port, 1);
    if (!client) return false;
    client->SetHeader(report.header.data(), static_cast<DWORD>(report.header.size()));
    client->SetCommonBlock(report.common.data(), static_cast<DWORD>(report.common.size()));
    client->SetReportBlock(report.block.data(), static_cast<DWORD>(report.block.size()));
    const DWORD result = client->Send();
    report.release(client);
    return (result & 0xFF) != 0;
}
