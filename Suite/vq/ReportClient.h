// ReportClient.h: CReportClient, one report on its way to the report server over TCP.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "IReportClient.h"

class CReportClient : public IReportClient {
public:
    CReportClient(const std::string& host, unsigned short port);
    virtual ~CReportClient();

    BOOL STDMETHODCALLTYPE SetHeader(const void* header, DWORD bytes) override;
    BOOL STDMETHODCALLTYPE SetCommonBlock(const void* block, DWORD bytes) override;
    BOOL STDMETHODCALLTYPE SetReportBlock(const void* block, DWORD bytes) override;
    DWORD STDMETHODCALLTYPE Send() override;

    // How long the connect may take, and the whole exchange after it started.
    static const DWORD kConnectTimeoutMs = kReportConnectTimeoutMs;
    static const DWORD kExchangeTimeoutMs = kReportExchangeTimeoutMs;

private:
    std::string m_strHost;
    unsigned short m_nPort;
    std::vector<BYTE> m_header;
    std::vector<BYTE> m_common;
    std::vector<BYTE> m_report;
};
