// IReportClient.h: the report client library vq.dll, as both the library and the engine see
// it. A connection object carries one report: operation 0 takes the 18-byte header, 1 the
// common block, 2 the report's own block, and 3 sends them and answers whether the server
// stored the report. Slot positions are part of the contract.
//
// On the wire, one TCP connection per report: the header bytes, then each block as its byte
// count (big-endian 32-bit) followed by its bytes; the server answers one byte, 1 = stored.
#pragma once

#include <windows.h>

class IReportClient {
public:
    virtual BOOL STDMETHODCALLTYPE SetHeader(const void* header, DWORD bytes) = 0;      // 0
    virtual BOOL STDMETHODCALLTYPE SetCommonBlock(const void* block, DWORD bytes) = 0;  // 1
    virtual BOOL STDMETHODCALLTYPE SetReportBlock(const void* block, DWORD bytes) = 0;  // 2
    // Low byte non-zero: the server stored the report.
    virtual DWORD STDMETHODCALLTYPE Send() = 0;                                          // 3
};

// The report header, as operation 0 takes it: native little-endian fields, 18 bytes.
#pragma pack(push, 1)
struct ReportHeader {
    DWORD magic;         // 55388
    WORD version;        // 1
    WORD number;         // the report number
    DWORD reserved1;     // 0
    DWORD reserved2;     // 0
    WORD reserved3;      // 0
};
#pragma pack(pop)
static_assert(sizeof(ReportHeader) == 18, "the header is 18 bytes on the wire");

const DWORD kReportHeaderMagic = 55388;
const unsigned short kDefaultReportPort = 36688;
// How long a connection may take to be made, and then the whole exchange: what one report may
// cost at the most, and what a pass of reports spends at the most before it gives up.
const DWORD kReportConnectTimeoutMs = 2000;
const DWORD kReportExchangeTimeoutMs = 5000;

extern "C" {
typedef BOOL(WINAPI* PFN_VqInit)(int flags);
typedef IReportClient*(WINAPI* PFN_VqCreateIReportClient)(const char* host, unsigned short port,
                                                          int flags);
typedef void(WINAPI* PFN_VqReleaseIReportClient)(IReportClient* client);
// The installation identifier: 16 random bytes made once and kept.
typedef BOOL(WINAPI* PFN_VqGetGuid)(unsigned char* guid16);
typedef void(WINAPI* PFN_VqUnInit)();
}
