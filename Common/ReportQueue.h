// ReportQueue.h: CReportQueue, where usage reports wait for their connection, so that no scan or
// clean ever waits for the report server: a sender thread of its own takes them one after
// another. Reports belong to the pass (a scan or a clean) that offered them; once the server
// failed or ran out of time in a pass, the rest of that pass's reports are dropped (said once in
// the log), and a pass that has spent a connect time and an exchange time on its reports sends
// no more, so that a server that is away costs a pass one connection at the most.
//
// The queue lives as long as the process (it is never destroyed: a sender still at work when the
// process ends must not meet freed memory), and its sender holds the module it runs in.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "IReportClient.h"

class CReportQueue {
public:
    typedef IReportClient*(WINAPI* CreateFn)(const char* host, unsigned short port, int flags);
    typedef void(WINAPI* ReleaseFn)(IReportClient* client);

    struct Report {
        unsigned long pass = 0;
        CreateFn create = nullptr;
        ReleaseFn release = nullptr;
        std::string host;
        unsigned short port = 0;
        std::vector<unsigned char> header;
        std::vector<unsigned char> common;
        std::vector<unsigned char> block;
    };

    // What the sender did with the reports so far.
    struct Counts {
        unsigned long attempted = 0;  // connections asked for
        unsigned long delivered = 0;  // the server stored them
        unsigned long dropped = 0;    // not sent: their pass had failed or spent its time
    };

    static CReportQueue& Instance();

    // The reports posted from now on belong to a new pass.
    void BeginPass();
    // Queues a report of the current pass; FALSE when there is no memory or no sender.
    BOOL Post(Report report);
    // Waits until every report posted so far is sent or dropped, or the time is up; TRUE when
    // the queue is idle.
    BOOL WaitIdle(DWORD timeoutMs);
    Counts GetCounts();

    // What one pass may spend on its reports.
    static const DWORD kPassBudgetMs = kReportConnectTimeoutMs + kReportExchangeTimeoutMs;

    // One report over one connection, at once; TRUE when the server stored it.
    static bool Deliver(const Report& report);

private:
    CReportQueue();
    ~CReportQueue() = delete;  // never destroyed
    CReportQueue(const CReportQueue&) = delete;
    CReportQueue& operator=(const CReportQueue&) = delete;

    static DWORD WINAPI SenderMain(void* self);
    void SendAll();
    bool TakeNext(Report* report);
    // Whether the report still goes; counts and logs it when it does not.
    bool MayGo(const Report& report);

    CRITICAL_SECTION m_cs;      // guards the members below but the sender's own
    std::deque<Report> m_queue;
    unsigned long m_nPass;      // the pass reports are posted to now
    bool m_bSending;            // a sender thread runs
    HANDLE m_hIdle;             // set while no report waits or is on its way
    Counts m_counts;
    // The sender's own: the pass it is at, whether it failed, the time it spent.
    unsigned long m_nSenderPass;
    bool m_bPassFailed;
    DWORD m_dwPassSpentMs;
    bool m_bDropLogged;
};
