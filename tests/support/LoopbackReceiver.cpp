// LoopbackReceiver.cpp: a bounded report server on 127.0.0.1 (see LoopbackReceiver.h).
#include "support/LoopbackReceiver.h"

namespace WyTest {

namespace {

const DWORD kLifetimeMs = 10000;
const DWORD kReadMs = 2000;

DWORD Remaining(DWORD deadline) {
    LONG left = static_cast<LONG>(deadline - GetTickCount());
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

bool Readable(SOCKET s, DWORD timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv = {static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &tv) == 1;
}

bool ReadExactly(SOCKET s, unsigned char* out, size_t bytes, DWORD deadline) {
    while (bytes > 0) {
        if (!Readable(s, Remaining(deadline))) return false;
        int got = recv(s, reinterpret_cast<char*>(out), static_cast<int>(bytes), 0);
        if (got <= 0) return false;
        out += got;
        bytes -= static_cast<size_t>(got);
    }
    return true;
}

bool ReadBlock(SOCKET s, std::vector<unsigned char>* block, DWORD deadline) {
    unsigned char count[4];
    if (!ReadExactly(s, count, 4, deadline)) return false;
    size_t size = (size_t(count[0]) << 24) | (size_t(count[1]) << 16) | (size_t(count[2]) << 8) |
                  count[3];
    if (size > 1024 * 1024) return false;
    block->resize(size);
    return size == 0 || ReadExactly(s, block->data(), size, deadline);
}

}  // namespace

CLoopbackReceiver::CLoopbackReceiver(size_t maxConnections, unsigned char answer, bool silent,
                                     unsigned short port)
    : m_nMax(maxConnections), m_answer(answer), m_bSilent(silent), m_listener(INVALID_SOCKET),
      m_port(0), m_bStop(false) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET) return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof(address);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

CLoopbackReceiver::~CLoopbackReceiver() {
    m_bStop = true;
    Finish();
    WSACleanup();
}

bool CLoopbackReceiver::ReadReport(SOCKET client, ReceivedReport* report) {
    DWORD deadline = GetTickCount() + kReadMs;
    report->header.resize(18);
    return ReadExactly(client, report->header.data(), 18, deadline) &&
           ReadBlock(client, &report->block1, deadline) &&
           ReadBlock(client, &report->block2, deadline);
}

bool CLoopbackReceiver::WaitForClient(DWORD deadline) {
    // Short slices, so that Stop() is seen at once.
    while (!m_bStop && Remaining(deadline) > 0) {
        DWORD slice = Remaining(deadline) < 50 ? Remaining(deadline) : 50;
        if (Readable(m_listener, slice)) return true;
    }
    return false;
}

void CLoopbackReceiver::Run() {
    DWORD deadline = GetTickCount() + kLifetimeMs;
    for (size_t taken = 0; taken < m_nMax && WaitForClient(deadline); ++taken) {
        SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) break;
        InterlockedIncrement(&m_nAccepted);
        ReceivedReport report;
        if (ReadReport(client, &report)) {
            if (!m_bSilent) send(client, reinterpret_cast<const char*>(&m_answer), 1, 0);
            std::lock_guard<std::mutex> lock(m_lock);
            m_reports.push_back(report);
        }
        if (m_bSilent) {
            m_held.push_back(client);
        } else {
            closesocket(client);
        }
    }
    // A silent receiver holds its connections until it is stopped.
    while (m_bSilent && !m_bStop && Remaining(deadline) > 0) Sleep(10);
    for (SOCKET held : m_held) closesocket(held);
    m_held.clear();
    closesocket(m_listener);
    m_listener = INVALID_SOCKET;
}

std::vector<ReceivedReport> CLoopbackReceiver::Finish() {
    if (m_thread.joinable()) m_thread.join();
    if (m_listener != INVALID_SOCKET) {
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
    }
    return Received();
}

std::vector<ReceivedReport> CLoopbackReceiver::Stop() {
    m_bStop = true;
    return Finish();
}

std::vector<ReceivedReport> CLoopbackReceiver::Received() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reports;
}

unsigned BigEndian(const std::vector<unsigned char>& bytes, size_t offset, size_t width) {
    unsigned value = 0;
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

unsigned LittleEndian(const std::vector<unsigned char>& bytes, size_t offset, size_t width) {
    unsigned value = 0;
    for (size_t i = width; i > 0; --i)
        if (offset + i - 1 < bytes.size()) value = (value << 8) | bytes[offset + i - 1];
    return value;
}

}  // namespace WyTest
