// ReportBench.cpp: the report benchmark (bench/run-reports drives it, one mode a process, since
// the report settings are read once a process). A scan and a clean of three items of one file
// each (four report rows a pass) with reports switched on and sent to a loopback port that is
// closed, or to a loopback server that takes the connection and never answers; beside them the
// same passes with reports off, the floor. Also the time until the passes' reports are sent or
// dropped, and one report sent at once to the closed port (the connect's own cost).
//   ReportBench DIR none|closed|silent
// Prints one line of "key=value" fields.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Common/ReportQueue.h"
#include "Common/WyReportMgr.h"
#include "BenchKit.h"
#include "TraceMgr/TraceItemMgr.h"
#include "WyTraceVocabulary.h"

namespace {

using WyBench::Clock;

// A loopback listener: closed at once (a port nothing listens on), or one that takes every
// connection and holds it without a word until it goes.
class Listener {
public:
    explicit Listener(bool hold) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_socket, 16);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (!hold) {
            closesocket(m_socket);
            m_socket = INVALID_SOCKET;
            return;
        }
        m_thread = std::thread([this] {
            for (;;) {
                SOCKET client = accept(m_socket, nullptr, nullptr);
                if (client == INVALID_SOCKET) return;
                m_held.push_back(client);
            }
        });
    }
    ~Listener() {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        if (m_thread.joinable()) m_thread.join();
        for (SOCKET held : m_held) closesocket(held);
    }
    unsigned short port() const { return m_port; }

private:
    SOCKET m_socket;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::vector<SOCKET> m_held;
};

void Configure(unsigned short port) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WyRegistry::kConfigKey, 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD bits = 5120;
    RegSetValueExW(key, L"WyCfgRPTCNT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bits),
                   sizeof(bits));
    const std::vector<BYTE> all(640, 0xFF);
    RegSetValueExW(key, L"WyCfgRPTSwitches", 0, REG_BINARY, all.data(), 640);
    const std::wstring server = L"127.0.0.1:" + std::to_wstring(port);
    RegSetValueExW(key, L"WyCfgRPTServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void Unconfigure() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WyRegistry::kConfigKey, 0, KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    for (const wchar_t* name : {L"WyCfgRPTCNT", L"WyCfgRPTSwitches", L"WyCfgRPTServer"})
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

std::string ToUtf8(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // the bench's folder is ASCII
}

std::string Rules(const std::wstring& dir) {
    std::string items;
    for (int i = 0; i < 3; ++i) {
        items += "<node name=\"rpt" + std::to_string(i) + "\" type=\"item\" recommend=\"true\">"
                 "<title>Files</title><iconurl>i.png</iconurl><atom type=\"file\" path=\"" +
                 ToUtf8(dir) + "\\d" + std::to_string(i) + "\"/></node>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><trace><filters><filter name=\"rptunused\" "
           "column=\"filename\" relation=\"is\" value=\"x\" action=\"exclude\"/></filters><tree>"
           "<node name=\"rptgroup\" type=\"group\"><title>Bench</title><iconurl>i.png</iconurl>" +
           items + "</node></tree></trace>";
}

void MakeFiles(const std::wstring& dir) {
    CreateDirectoryW(dir.c_str(), nullptr);
    for (int i = 0; i < 3; ++i) {
        const std::wstring folder = dir + L"\\d" + std::to_wstring(i);
        CreateDirectoryW(folder.c_str(), nullptr);
        HANDLE file = CreateFileW((folder + L"\\f.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "0123456789", 10, &written, nullptr);
        FILETIME old = {0, 0x01D00000};  // long ago: out of the guard for files of the last run
        SetFileTime(file, nullptr, &old, &old);
        CloseHandle(file);
    }
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) {
        fprintf(stderr, "usage: ReportBench DIR none|closed|silent\n");
        return 2;
    }
    const std::wstring dir = argv[1], mode = argv[2];
    WyBench::ForgetLastRun();
    Listener listener(mode == L"silent");
    if (mode == L"none") Unconfigure();
    else Configure(listener.port());
    MakeFiles(dir);

    CTraceItemMgr* engine = new CTraceItemMgr();
    ITraceItemMgr* mgr = nullptr;
    engine->AsHostInterface()->QueryInterface(IID_ITraceItemMgr, reinterpret_cast<void**>(&mgr));
    WyBench::PassSink sink;
    mgr->SetHostCallBack(&sink);
    if (!mgr->LoadRules(Rules(dir).c_str())) {
        fprintf(stderr, "rules refused\n");
        return 2;
    }
    for (int i = 0; i < 3; ++i) mgr->AddScanItem(L"rpt" + std::to_wstring(i));
    const Clock::time_point passes = Clock::now();
    Clock::time_point start = Clock::now();
    if (!mgr->StartScan() || !sink.Wait(120000)) return 2;
    mgr->Stop(FALSE);  // the pass's closing steps, the reports' rows among them
    const double scan = WyBench::SecondsSince(start);
    start = Clock::now();
    if (!mgr->StartClean() || !sink.Wait(120000)) return 2;
    mgr->Stop(FALSE);
    const double clean = WyBench::SecondsSince(start);
    WyReportMgr::CReportManager& reports = WyReportMgr::CReportManager::GetInstance();
    reports.WaitForReports(2 * CReportQueue::kPassBudgetMs + 1000);
    const double idle = WyBench::SecondsSince(passes);
    const CReportQueue::Counts counts = CReportQueue::Instance().GetCounts();

    double oneSend = 0;
    if (mode == L"closed") {
        start = Clock::now();
        reports.SendStatisticsReport(WyReports::StatisticsRecord());
        oneSend = WyBench::SecondsSince(start);
    }
    printf("mode=%ls scan_s=%.4f clean_s=%.4f reports_done_s=%.4f attempted=%lu delivered=%lu "
           "dropped=%lu one_send_closed_s=%.4f\n",
           mode.c_str(), scan, clean, idle, counts.attempted, counts.delivered, counts.dropped,
           oneSend);
    mgr->Release();
    Unconfigure();
    return 0;
}
