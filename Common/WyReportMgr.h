// WyReportMgr.h: WyReportMgr::CReportManager, the process's gateway for usage reports. It loads
// the report client library vq.dll, decides per report number whether a report may go
// (configured switches, retired numbers, switches a peer process of the suite shares), gathers
// the machine and product description once, and sends each report as one connection.
//
// Nothing is enabled until switches are configured, and reports go only to the configured
// server (loopback by default). The engine's reports leave from their own queue (CReportQueue),
// so that no scan or clean waits for the server; the Send calls send at once. With
// WYTRACE_REPORT_PREVIEW set to a file name, nothing is sent: each report offered is appended to
// that file with the gate's verdict, for a host to show.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/ReportQueue.h"
#include "Common/ReportRecords.h"
#include "Common/Singleton.h"
#include "IReportClient.h"

namespace WyReportMgr {

// Why a report went or did not.
enum class GateVerdict {
    kSend,           // passed the gate
    kShutdown,       // the process is ending
    kNoLibrary,      // no accepted report client library
    kSwitchOff,      // not enabled by the configured switches
    kRetired,        // a number that is never sent
    kSharedSwitch,   // a peer process's switches turn it off
    kNoCommonData,   // the machine description could not be gathered
};
const char* VerdictName(GateVerdict verdict);

// Report numbers that are never sent.
bool IsRetiredReport(unsigned number);

class CReportManager : public WyUtils::CSingleton<CReportManager> {
public:
    CReportManager();
    virtual ~CReportManager();
    CReportManager(const CReportManager&) = delete;
    CReportManager& operator=(const CReportManager&) = delete;

    // path: the client library, empty for the host's folder then the install folder. True when
    // the library is loaded. Version, supply id and switches are read either way.
    bool Init(const wchar_t* path);
    bool IsReportEnabled(unsigned number);
    // Send at once; true when the server stored the report.
    bool SendStatisticsReport(const WyReports::StatisticsRecord& record);
    bool SendRunTimingReport(const RunTimingRecord& record);
    // Gate at once, send from the queue; true when the report passed the gate and was queued.
    bool PostStatisticsReport(const WyReports::StatisticsRecord& record);
    bool PostRunTimingReport(const RunTimingRecord& record);
    // The reports posted from now on belong to a new pass (a scan or a clean).
    void BeginPass();
    // Waits until the queued reports are sent or dropped, or the time is up.
    bool WaitForReports(DWORD timeoutMs);

    // What Init read.
    unsigned long long ClientVersion() const { return m_ullClientVersion; }
    unsigned long SupplyId() const { return m_dwSupplyId; }
    const std::vector<BYTE>& Switches() const { return m_vecSwitch; }
    bool IsClientLoaded() const { return m_bClientLoaded; }
    std::string ServerHost() const { return m_strServerHost; }
    unsigned short ServerPort() const { return m_nServerPort; }

    // For tests: the names of the shared switch blocks (a peer's), and the preview file.
    void SetSharedBlockNamesForTest(const std::wstring& lockName, const std::wstring& dataName);
    void SetPreviewFileForTest(const std::wstring& path);

    static const wchar_t kSharedLockName[];
    static const wchar_t kSharedDataName[];

private:
    struct ClientLibrary {
        HMODULE module;
        PFN_VqInit init;
        PFN_VqCreateIReportClient create;
        PFN_VqReleaseIReportClient release;
        PFN_VqGetGuid getGuid;
        PFN_VqUnInit unInit;
    };

    bool LoadClientLibrary(const std::wstring& path);
    std::wstring ChooseLibrary(const wchar_t* path) const;
    void ReadVersionAndSupplyId();
    void ReadSettings();
    bool SwitchAllows(unsigned number) const;
    bool SharedSwitchAllows(unsigned number) const;
    GateVerdict Gate(unsigned number);
    // Gathers the machine description once; true when it is there.
    bool InitCommonData();
    void RefreshPrivateBytes();
    CReportQueue::Report MakeReport(unsigned short number, const std::vector<unsigned char>& block);
    bool Offer(unsigned short number, const std::vector<unsigned char>& report, bool queued);
    void WritePreview(unsigned short number, GateVerdict verdict,
                      const std::vector<unsigned char>& report);

    unsigned long long m_ullClientVersion;
    unsigned long long m_ullAccount;
    unsigned long m_dwSupplyId;
    unsigned short m_nProductId;                           // never set here: 0
    std::unique_ptr<WyReports::ReportCommonData> m_pCommon;  // null until gathered
    ClientLibrary m_client;
    bool m_bClientLoaded;
    std::vector<BYTE> m_vecSwitch;   // bit k of byte j enables report 5000 + 8j + k
    CRITICAL_SECTION m_cs;
    volatile bool m_bShutdown;
    std::string m_strServerHost;
    unsigned short m_nServerPort;
    std::wstring m_strPreviewFile;   // non-empty: write reports there instead of sending
    std::wstring m_strLockName;
    std::wstring m_strDataName;
};

}  // namespace WyReportMgr
