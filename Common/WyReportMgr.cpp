// WyReportMgr.cpp: the report gate and the send sequence (see WyReportMgr.h).
#include "Common/WyReportMgr.h"

#include <psapi.h>

#include <cstdio>

#include "CritSecLock.h"
#include "HexText.h"
#include "ProductRegistry.h"
#include "Common/ProcessUtils.h"
#include "Common/SecurityUtils.h"
#include "FinalPath.h"
#include "UniqueHandle.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyLog.h"
#include "Common/WyRegistryHandle.h"
#include "IWyCommonConfig.h"

namespace WyReportMgr {

namespace {

const wchar_t kIeKey[] = L"SOFTWARE\\Microsoft\\Internet Explorer";
const wchar_t kBuildVersionText[] = L"1.0.0.1";
const wchar_t kPreviewVariable[] = L"WYTRACE_REPORT_PREVIEW";
const char kDefaultServer[] = "127.0.0.1";
// Bit 0 of both switch tables, the configured and the shared one, belongs to this number.
const unsigned kFirstReport = 5000;
const DWORD kMaxSwitchBits = 65536;

// The retired numbers: 447 of them, 5006 to 5452.
const unsigned kRetiredFirst = 5006;
const unsigned kRetiredLast = 5452;

// The common configuration of WyCommon.dll for one scope.
class ScopedConfig {
public:
    ScopedConfig() : m_pConfig(nullptr) {
        if (auto create = WyCommonLib::WyCreateCommonConfigFn()) {
            // A failed create may have touched the pointer; null keeps the destructor from
            // destroying it and makes Read fail, so callers keep their defaults.
            if (!create(&m_pConfig)) m_pConfig = nullptr;
        }
    }
    ~ScopedConfig() {
        if (!m_pConfig) return;
        if (auto destroy = WyCommonLib::WyDestroyCommonConfigFn()) destroy(m_pConfig);
    }
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

    bool Read(const wchar_t* name, void* buffer, DWORD bytes) const {
        return m_pConfig && m_pConfig->ReadValue(name, buffer, bytes, 0);
    }

private:
    IWyCommonConfig* m_pConfig;
};

bool ReadMachineString(const wchar_t* key, const wchar_t* name, std::wstring* text) {
    WyRegisterUtils::CWyRegistryHandle handle;
    if (handle.Open(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;
    // A longer value fails the query and counts as absent. QueryStringValue leaves the text
    // terminated, so assign stops inside the buffer; *text is untouched on failure.
    wchar_t buffer[260] = {};
    ULONG chars = ARRAYSIZE(buffer);
    if (handle.QueryStringValue(name, buffer, &chars) != ERROR_SUCCESS) return false;
    text->assign(buffer);
    return true;
}

// The decimal number at offset within a record of bytes; only digits inside the record count.
unsigned long long DecimalAt(const char* record, size_t bytes, size_t offset) {
    unsigned long long value = 0;
    // Stops at the first other character: "120x" gives 120, and no digit at all gives 0, which
    // InitCommonData takes as no account.
    for (size_t i = offset; i < bytes && record[i] >= '0' && record[i] <= '9'; ++i)
        value = value * 10 + static_cast<unsigned>(record[i] - '0');
    return value;
}

std::string ToNarrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// "host[:port]"; the port must be 1..65535.
bool ParseServer(const std::wstring& text, std::string* host, unsigned short* port) {
    // The last colon splits the text: "name:8080" gives name and 8080, while "name" alone gets the
    // default port. Host and port are written only at the end, so a refused text changes neither.
    size_t colon = text.rfind(L':');
    std::wstring name = colon == std::wstring::npos ? text : text.substr(0, colon);
    unsigned long number = kDefaultReportPort;
    if (colon != std::wstring::npos) {
        wchar_t* end = nullptr;
        number = wcstoul(text.c_str() + colon + 1, &end, 10);
        // *end refuses trailing text such as "80x". An empty port parses as 0 and is refused, and
        // a huge one comes back as the largest unsigned long, above 65535.
        if (!end || *end || number == 0 || number > 65535) return false;
    }
    if (name.empty()) return false;
    *host = ToNarrow(name);
    *port = static_cast<unsigned short>(number);
    return true;
}

std::wstring ReadPreviewVariable() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(kPreviewVariable, buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

std::vector<unsigned char> HeaderBytes(unsigned short number) {
    // The struct's own memory becomes the header block, so its field order and packing are part of
    // the format.
    ReportHeader header = {kReportHeaderMagic, 1, number, 0, 0, 0};
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(&header);
    return std::vector<unsigned char>(begin, begin + sizeof(header));
}

}  // namespace

// The peer's blocks are looked up under exactly these names; with a changed one SharedSwitchAllows
// finds nothing and allows the report.
const wchar_t CReportManager::kSharedLockName[] =
    L"WyRptLock_{CDC77D91-64F3-4da5-B528-1C9654053FC3}";
const wchar_t CReportManager::kSharedDataName[] =
    L"WyRpt_{3FE2B4B6-CD41-4a41-A833-9FCE045A8826}";

const char* VerdictName(GateVerdict verdict) {
    switch (verdict) {
        case GateVerdict::kSend: return "would be sent";
        case GateVerdict::kShutdown: return "process ending";
        case GateVerdict::kNoLibrary: return "no client library";
        case GateVerdict::kSwitchOff: return "switch off";
        case GateVerdict::kRetired: return "retired";
        case GateVerdict::kSharedSwitch: return "shared switch";
        case GateVerdict::kNoCommonData: return "no machine description";
    }
    return "unknown";
}

bool IsRetiredReport(unsigned number) {
    // Only the low 16 bits count, as in the switch lookups: 70542 is 65536 + 5006 and so is
    // retired.
    unsigned low = number & 0xFFFF;
    return low >= kRetiredFirst && low <= kRetiredLast;
}

// The preview variable is read once here, so a later change to the environment has no effect on
// this object.
CReportManager::CReportManager()
    : m_ullClientVersion(0), m_ullAccount(0), m_dwSupplyId(0), m_nProductId(0),
      m_client(), m_bClientLoaded(false), m_bShutdown(false),
      m_strServerHost(kDefaultServer), m_nServerPort(kDefaultReportPort),
      m_strPreviewFile(ReadPreviewVariable()), m_strLockName(kSharedLockName),
      m_strDataName(kSharedDataName) {
    InitializeCriticalSection(&m_cs);
}

CReportManager::~CReportManager() {
    // Set before waiting for the lock, so that Init and Gate refuse a call that gets the lock
    // after this point.
    m_bShutdown = true;
    {
        CCritSecLock lock(m_cs);
        m_vecSwitch.clear();
        m_pCommon.reset();
    }
    // Stands outside the inner block because the lock must be released before its critical section
    // is deleted.
    DeleteCriticalSection(&m_cs);
}

void CReportManager::SetSharedBlockNamesForTest(const std::wstring& lockName,
                                                const std::wstring& dataName) {
    CCritSecLock lock(m_cs);
    m_strLockName = lockName;
    m_strDataName = dataName;
}

void CReportManager::SetPreviewFileForTest(const std::wstring& path) {
    CCritSecLock lock(m_cs);
    m_strPreviewFile = path;
}

// An explicit path is final: if it is refused, the standard places are not tried. Otherwise the
// host's folder comes before the install folder. An empty result means that no library was
// accepted.
std::wstring CReportManager::ChooseLibrary(const wchar_t* path) const {
    auto check = WyCommonLib::WySafeCheckPeFn();
    auto accepted = [&](const std::wstring& candidate) {
        // Without the check export nothing is accepted, so a missing WyCommon.dll also means no
        // client library.
        return !candidate.empty() && candidate.size() < MAX_PATH &&
               GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES && check &&
               check(candidate.c_str(), MAX_PATH);
    };
    if (path && *path) return accepted(path) ? std::wstring(path) : std::wstring();
    wchar_t folder[MAX_PATH] = {};
    if (GetHostExeFolder(folder)) {
        std::wstring candidate = std::wstring(folder) + L"\\vq.dll";
        if (accepted(candidate)) return candidate;
    }
    wchar_t install[MAX_PATH] = {};
    auto installDir = WyCommonLib::WyGetInstallDirFn();
    if (installDir && installDir(install, MAX_PATH) && install[0]) {
        std::wstring candidate = install;
        if (candidate.back() != L'\\') candidate += L'\\';
        candidate += L"vq.dll";
        if (accepted(candidate)) return candidate;
    }
    return std::wstring();
}

bool CReportManager::LoadClientLibrary(const std::wstring& path) {
    // The very path that was checked, wide: a narrow copy could name another file.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    auto resolve = [&](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    };
    ClientLibrary client = {module,
                            reinterpret_cast<PFN_VqInit>(resolve("Init")),
                            reinterpret_cast<PFN_VqCreateIReportClient>(resolve("CreateIReportClient")),
                            reinterpret_cast<PFN_VqReleaseIReportClient>(resolve("ReleaseIReportClient")),
                            reinterpret_cast<PFN_VqGetGuid>(resolve("GetGuid")),
                            reinterpret_cast<PFN_VqUnInit>(resolve("UnInit"))};
    // All five functions or none: later code tests only m_bClientLoaded and then calls through
    // m_client without null checks.
    if (!client.init || !client.create || !client.release || !client.getGuid || !client.unInit) {
        FreeLibrary(module);
        return false;
    }
    client.init(1);
    m_client = client;
    m_bClientLoaded = true;
    return true;
}

bool CReportManager::Init(const wchar_t* path) {
    CCritSecLock lock(m_cs);
    if (m_bShutdown) return false;
    // After a failed load a later call tries again and reads the version and settings anew; after
    // a success it returns at once.
    if (m_bClientLoaded) return true;
    std::wstring library = ChooseLibrary(path);
    if (!library.empty()) LoadClientLibrary(library);
    // Done even when no library was loaded, because the preview works without one.
    ReadVersionAndSupplyId();
    ReadSettings();
    return m_bClientLoaded;
}

void CReportManager::ReadVersionAndSupplyId() {
    m_ullClientVersion = WyReports::PackVersion(kBuildVersionText);
    std::wstring version;
    if (ReadMachineString(WyRegistry::kProductKey, WyRegistry::kVersion, &version))
        m_ullClientVersion = WyReports::PackVersion(version.c_str());
    DWORD supply = 0;
    WyRegisterUtils::CWyRegistryHandle handle;
    if (handle.Open(HKEY_LOCAL_MACHINE, WyRegistry::kProductKey, KEY_QUERY_VALUE) != ERROR_SUCCESS ||
        handle.QueryDWORDValue(WyRegistry::kSupplyId, supply) != ERROR_SUCCESS)
        supply = 0;
    m_dwSupplyId = supply;
}

void CReportManager::ReadSettings() {
    // An empty table switches every report off. That is what remains in debug mode, which also
    // leaves the server as it was, or when either switch read fails.
    m_vecSwitch.clear();
    auto debugMode = WyCommonLib::WyGetDebugModeFn();
    if (debugMode && debugMode()) return;
    ScopedConfig config;
    DWORD bits = 0;
    // A count of 0 or beyond any real switch table is no configuration at all.
    if (config.Read(L"WyCfgRPTCNT", &bits, sizeof(bits)) && bits > 0 && bits <= kMaxSwitchBits) {
        // Rounds up to whole bytes: 10 switches take 2. The table is swapped in only when the
        // second read succeeds.
        std::vector<BYTE> switches((bits + 7) / 8, 0xFF);
        if (config.Read(L"WyCfgRPTSwitches", switches.data(), static_cast<DWORD>(switches.size())))
            m_vecSwitch.swap(switches);
    }
    wchar_t server[260] = {};
    std::string host;
    unsigned short port = 0;
    // The size passed leaves out the last character, so the zeroed buffer still ends in a null.
    if (config.Read(L"WyCfgRPTServer", server, sizeof(server) - sizeof(wchar_t)) &&
        ParseServer(server, &host, &port)) {
        m_strServerHost = host;
        m_nServerPort = port;
    }
}

bool CReportManager::SwitchAllows(unsigned number) const {
    // Number 5010 gives v = 10, which is byte 1, bit 2. Numbers below 5000 wrap to the top, 4999
    // to 65535. A bit beyond the table counts as off.
    unsigned v = (number - kFirstReport) & 0xFFFF;
    return v / 8 < m_vecSwitch.size() && (m_vecSwitch[v / 8] >> (v % 8)) & 1;
}

bool CReportManager::SharedSwitchAllows(unsigned number) const {
    unsigned v = (number - kFirstReport) & 0xFFFF;
    // Read-only and never created here: the blocks belong to the peer that publishes them.
    UniqueHandle lockBlock(OpenFileMappingW(FILE_MAP_READ, FALSE, m_strLockName.c_str()));
    // Whatever keeps the table from being opened or mapped allows the report, so a peer that is
    // not running blocks nothing.
    if (!lockBlock) return true;
    UniqueView lockView(MapViewOfFile(lockBlock.get(), FILE_MAP_READ, 0, 0, sizeof(LONG)));
    if (!lockView) return true;
    LONG size = 0;
    // The first block holds the size of the data block. It may still be 0 while the peer is
    // setting up, so it is read up to nine times without a pause, and volatile makes each a real
    // read. A size still 0 counts as no table.
    for (int attempt = 0; attempt < 9 && size == 0; ++attempt)
        size = *static_cast<const volatile LONG*>(lockView.get());
    if (size <= 0) return true;
    UniqueHandle dataBlock(OpenFileMappingW(FILE_MAP_READ, FALSE, m_strDataName.c_str()));
    if (!dataBlock) return true;
    UniqueView dataView(MapViewOfFile(dataBlock.get(), FILE_MAP_READ, 0, 0,
                                      static_cast<SIZE_T>(size)));
    if (!dataView) return true;
    // Unlike a missing table, a table too short for the number refuses it; this also keeps the
    // index inside the mapped view.
    if (v / 8 >= static_cast<unsigned>(size)) return false;
    const BYTE switches = static_cast<const volatile BYTE*>(dataView.get())[v / 8];
    return (switches >> (v % 8)) & 1;
}

bool CReportManager::IsReportEnabled(unsigned number) {
    // Asks the switches alone: true does not mean that a library is loaded or that Offer would
    // send.
    CCritSecLock lock(m_cs);
    return SwitchAllows(number) && !IsRetiredReport(number) && SharedSwitchAllows(number);
}

// Called by Offer with m_cs held. The first switch test that refuses names the verdict, so the
// shared blocks are opened only for a number that the configured table allows and that is not
// retired.
GateVerdict CReportManager::Gate(unsigned number) {
    if (m_bShutdown) return GateVerdict::kShutdown;
    const bool preview = !m_strPreviewFile.empty();
    if (!m_bClientLoaded && !preview) return GateVerdict::kNoLibrary;
    GateVerdict verdict = GateVerdict::kSend;
    if (!SwitchAllows(number)) verdict = GateVerdict::kSwitchOff;
    else if (IsRetiredReport(number)) verdict = GateVerdict::kRetired;
    else if (!SharedSwitchAllows(number)) verdict = GateVerdict::kSharedSwitch;
    // The machine is described only for a report that may go (or is only being shown).
    if (verdict == GateVerdict::kSend || preview) InitCommonData();
    // Reached without a library only in preview mode, after the description has been built for the
    // preview line.
    if (!m_bClientLoaded) return GateVerdict::kNoLibrary;
    if (verdict == GateVerdict::kSend && !m_pCommon) return GateVerdict::kNoCommonData;
    return verdict;
}

bool CReportManager::InitCommonData() {
    // Built once and kept, so account, version and machine data stay those of the first report;
    // only privateBytes is refreshed later.
    if (m_pCommon) return true;
    const bool preview = !m_strPreviewFile.empty();
    if (!m_bClientLoaded && !preview) return false;
    ScopedConfig config;
    char quick[600] = {};
    // The digits start at byte 44 of this record. Only when the account is still 0 is the longer
    // record read, with its digits at byte 600.
    if (config.Read(L"YmQuickLoginInfo", quick, sizeof(quick)))
        m_ullAccount = DecimalAt(quick, sizeof(quick), 44);
    if (m_ullAccount == 0) {
        char login[1112] = {};
        if (config.Read(L"YmLoginInfo", login, sizeof(login)))
            m_ullAccount = DecimalAt(login, sizeof(login), 600);
    }
    const wchar_t kFunction[] = L"WyReportMgr::CReportManager::InitCommonData";
    WY_LOG_TRACE_A(kFunction, "InitCommonData, LogonedYm=%I64d", m_ullAccount);

    std::unique_ptr<WyReports::ReportCommonData> data(new WyReports::ReportCommonData());
    unsigned char guid[16] = {};
    // m_bClientLoaded is tested first because there is no getGuid to call without a library. The
    // memset wipes what a failed call may have left.
    if (!m_bClientLoaded || !m_client.getGuid(guid)) memset(guid, 0, sizeof(guid));
    data->installId = WyHex::Encode(guid, sizeof(guid));
    data->supplyId = m_dwSupplyId;
    data->clientVersion = m_ullClientVersion;
    data->account = m_ullAccount;
    data->productId = m_nProductId;
    WY_LOG_TRACE_A(kFunction, "InitCommonData, Guid=%s,ProductID=%d, ClientVersion=%I64d",
                   data->installId.c_str(), m_nProductId, m_ullClientVersion);

    OSVERSIONINFOEXW os;
    const wchar_t kSysInfo[] = L"WyReportMgr::CReportManager::FillSysInfo";
    if (!GetSystemVersion(&os)) {
        WY_LOG_TRACE_A(kSysInfo, "Failed to read the system's version, err=%d",
                       static_cast<int>(GetLastError()));
    }
    data->winMajor = static_cast<unsigned short>(os.dwMajorVersion);
    data->winMinor = static_cast<unsigned short>(os.dwMinorVersion);
    data->winBuild = static_cast<unsigned short>(os.dwBuildNumber);
    data->winServicePack = os.wServicePackMajor;
    WY_LOG_TRACE_A(kSysInfo, "Windows version: %d.%d.%d (sp %d)", data->winMajor,
                   data->winMinor, data->winBuild, data->winServicePack);
    SYSTEM_INFO system = {};
    // The native call reports the real processor even to a 32-bit process on 64-bit Windows.
    GetNativeSystemInfo(&system);
    data->architecture = system.wProcessorArchitecture;
    data->language = GetSystemDefaultLangID();

    std::wstring ie;
    data->ieVersion = ReadMachineString(kIeKey, L"Version", &ie) ? WyReports::PackVersion(ie.c_str())
                                                                   : 0;
    char machine[33] = {};
    if (auto machineId = WyCommonLib::WyGetImMacID3AFn()) {
        if (machineId(machine, sizeof(machine))) data->machineId.assign(machine);
    }
    char other[33] = {};
    if (auto tdMachineId = WyCommonLib::WyGetTdMacIDAFn()) tdMachineId(other, sizeof(other));
    m_pCommon = std::move(data);
    return true;
}

void CReportManager::RefreshPrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    // Needs m_pCommon, which Offer tests before the call. A failed query reports 0.
    m_pCommon->privateBytes =
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))
            ? counters.PagefileUsage
            : 0;
}

CReportQueue::Report CReportManager::MakeReport(unsigned short number,
                                               const std::vector<unsigned char>& block) {
    CReportQueue::Report report;
    report.create = m_client.create;
    report.release = m_client.release;
    report.host = m_strServerHost;
    report.port = m_nServerPort;
    report.header = HeaderBytes(number);
    report.common = WyReports::EncodeCommonBlock(*m_pCommon);
    report.block = block;
    return report;
}

void CReportManager::WritePreview(unsigned short number, GateVerdict verdict,
                                  const std::vector<unsigned char>& report) {
    std::vector<unsigned char> header = HeaderBytes(number);
    std::vector<unsigned char> common =
        m_pCommon ? WyReports::EncodeCommonBlock(*m_pCommon) : std::vector<unsigned char>();
    std::string line = "report " + std::to_string(number) + " verdict=" + VerdictName(verdict) +
                       " header=" + WyHex::Encode(header.data(), header.size()) +
                       " block1=" + WyHex::Encode(common.data(), common.size()) +
                       " block2=" + WyHex::Encode(report.data(), report.size()) + "\r\n";
    // A link in the file's place takes no line, and no file is made where it points.
    UniqueFile file(WyFinalPath::OpenFileItself(m_strPreviewFile, FILE_APPEND_DATA, FILE_SHARE_READ));
    if (!file) return;
    DWORD written = 0;
    // One write for the whole line, which lands at the end of the file because the handle asks for
    // append access only.
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

bool CReportManager::Offer(unsigned short number, const std::vector<unsigned char>& report,
                           bool queued) {
    CCritSecLock lock(m_cs);
    GateVerdict verdict = Gate(number);
    if (m_pCommon) RefreshPrivateBytes();
    if (!m_strPreviewFile.empty()) {
        WritePreview(number, verdict, report);
        return false;
    }
    if (verdict != GateVerdict::kSend) return false;
    if (queued) return CReportQueue::Instance().Post(MakeReport(number, report)) != FALSE;
    return CReportQueue::Deliver(MakeReport(number, report));
}

bool CReportManager::SendStatisticsReport(const WyReports::StatisticsRecord& record) {
    return Offer(WyReports::kStatisticsReport, WyReports::EncodeStatisticsBlock(record), false);
}

bool CReportManager::SendRunTimingReport(const RunTimingRecord& record) {
    return Offer(WyReports::kRunTimingReport, WyReports::EncodeRunTimingBlock(record), false);
}

bool CReportManager::PostStatisticsReport(const WyReports::StatisticsRecord& record) {
    return Offer(WyReports::kStatisticsReport, WyReports::EncodeStatisticsBlock(record), true);
}

bool CReportManager::PostRunTimingReport(const RunTimingRecord& record) {
    return Offer(WyReports::kRunTimingReport, WyReports::EncodeRunTimingBlock(record), true);
}

void CReportManager::BeginPass() { CReportQueue::Instance().BeginPass(); }

bool CReportManager::WaitForReports(DWORD timeoutMs) {
    return CReportQueue::Instance().WaitIdle(timeoutMs) != FALSE;
}

}  // namespace WyReportMgr
