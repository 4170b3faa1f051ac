// LoopbackReceiver.h: a report server for tests on 127.0.0.1: it binds port 0, tells its port,
// accepts at most a given number of connections within 10 s, reads each report (18 header
// bytes, then two blocks each led by a big-endian 32-bit byte count) within 2 s, answers a
// chosen byte and stops by itself. A silent one answers nothing and holds each connection open
// until it is stopped, as a server that hangs would.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <mutex>
#include <thread>
#include <vector>

namespace WyTest {

struct ReceivedReport {
    std::vector<unsigned char> header;
    std::vector<unsigned char> block1;
    std::vector<unsigned char> block2;
};

class CLoopbackReceiver {
public:
    // port: 0 for any free one.
    CLoopbackReceiver(size_t maxConnections, unsigned char answer, bool silent = false,
                      unsigned short port = 0);
    ~CLoopbackReceiver();
    CLoopbackReceiver(const CLoopbackReceiver&) = delete;
    CLoopbackReceiver& operator=(const CLoopbackReceiver&) = delete;

    // 0 when the listener could not be set up.
    unsigned short port() const { return m_port; }
    // Waits for the receiver to stop (all connections taken or its 10 s passed).
    std::vector<ReceivedReport> Finish();
    // Stops at once and returns what was read.
    std::vector<ReceivedReport> Stop();
    // Reports read so far.
    std::vector<ReceivedReport> Received();
    // Connections taken so far.
    size_t Accepted() const { return static_cast<size_t>(m_nAccepted); }

private:
    void Run();
    bool WaitForClient(DWORD deadline);
    bool ReadReport(SOCKET client, ReceivedReport* report);

    size_t m_nMax;
    unsigned char m_answer;
    bool m_bSilent;
    volatile LONG m_nAccepted = 0;
    std::vector<SOCKET> m_held;  // a silent receiver's connections, closed when it stops
    SOCKET m_listener;
    unsigned short m_port;
    volatile bool m_bStop;
    std::mutex m_lock;
    std::vector<ReceivedReport> m_reports;
    std::thread m_thread;
};

// 16-bit big-endian and little-endian readers for decoding what was received.
unsigned BigEndian(const std::vector<unsigned char>& bytes, size_t offset, size_t width);
unsigned LittleEndian(const std::vector<unsigned char>& bytes, size_t offset, size_t width);

}  // namespace WyTest
