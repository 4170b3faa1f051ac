// ReportClient.cpp: one connection per report; no retry (see IReportClient.h for the framing).
#include "ReportClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Closes the socket on every path out of Send.
class ScopedSocket {
public:
    explicit ScopedSocket(SOCKET s) : m_socket(s) {}
    ~ScopedSocket() { if (m_socket != INVALID_SOCKET) closesocket(m_socket); }
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;
    SOCKET get() const { return m_socket; }

private:
    SOCKET m_socket;
};

class ScopedAddrInfo {
public:
    ScopedAddrInfo() : m_info(nullptr) {}
    ~ScopedAddrInfo() { if (m_info) freeaddrinfo(m_info); }
    ScopedAddrInfo(const ScopedAddrInfo&) = delete;
    ScopedAddrInfo& operator=(const ScopedAddrInfo&) = delete;
    addrinfo** out() { return &m_info; }
    addrinfo* get() const { return m_info; }

private:
    addrinfo* m_info;
};

DWORD Remaining(DWORD deadline) {
    LONG left = static_cast<LONG>(deadline - GetTickCount());
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

bool WaitReady(SOCKET s, bool forWrite, DWORD timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv;
    tv.tv_sec = static_cast<long>(timeoutMs / 1000);
    tv.tv_usec = static_cast<long>((timeoutMs % 1000) * 1000);
    int ready = forWrite ? select(0, nullptr, &set, nullptr, &tv)
                         : select(0, &set, nullptr, nullptr, &tv);
    return ready == 1;
}

// A non-blocking connect that fails is told in the exception set, one that is made in the
// write set: waiting on the write set alone waits out the whole time for a refused connection.
bool WaitConnected(SOCKET s, DWORD timeoutMs) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv;
    tv.tv_sec = static_cast<long>(timeoutMs / 1000);
    tv.tv_usec = static_cast<long>((timeoutMs % 1000) * 1000);
    return select(0, nullptr, &writable, &failed, &tv) > 0 && !FD_ISSET(s, &failed) &&
           FD_ISSET(s, &writable);
}

bool ConnectWithin(SOCKET s, const addrinfo* address, DWORD timeoutMs) {
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
    if (connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    if (!WaitConnected(s, timeoutMs)) return false;
    int error = 0;
    int length = sizeof(error);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return false;
    return error == 0;
}

bool SendAll(SOCKET s, const BYTE* data, size_t bytes, DWORD deadline) {
    while (bytes > 0) {
        if (!WaitReady(s, true, Remaining(deadline))) return false;
        int sent = send(s, reinterpret_cast<const char*>(data), static_cast<int>(bytes), 0);
        if (sent <= 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return false;
        }
        data += sent;
        bytes -= static_cast<size_t>(sent);
    }
    return true;
}

bool SendBlock(SOCKET s, const std::vector<BYTE>& block, DWORD deadline) {
    DWORD size = static_cast<DWORD>(block.size());
    BYTE count[4] = {static_cast<BYTE>(size >> 24), static_cast<BYTE>(size >> 16),
                     static_cast<BYTE>(size >> 8), static_cast<BYTE>(size)};
    return SendAll(s, count, sizeof(count), deadline) &&
           SendAll(s, block.data(), block.size(), deadline);
}

bool ReadAnswer(SOCKET s, DWORD deadline, BYTE* answer) {
    for (;;) {
        if (!WaitReady(s, false, Remaining(deadline))) return false;
        int got = recv(s, reinterpret_cast<char*>(answer), 1, 0);
        if (got == 1) return true;
        if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return false;
    }
}

bool Assign(std::vector<BYTE>* target, const void* data, DWORD bytes) {
    if (!data && bytes) return false;
    const BYTE* begin = static_cast<const BYTE*>(data);
    target->assign(begin, begin + bytes);
    return true;
}

}  // namespace

CReportClient::CReportClient(const std::string& host, unsigned short port)
    : m_strHost(host), m_nPort(port) {}

CReportClient::~CReportClient() {}

BOOL STDMETHODCALLTYPE CReportClient::SetHeader(const void* header, DWORD bytes) {
    if (bytes != sizeof(ReportHeader)) return FALSE;
    return Assign(&m_header, header, bytes);
}

BOOL STDMETHODCALLTYPE CReportClient::SetCommonBlock(const void* block, DWORD bytes) {
    return Assign(&m_common, block, bytes);
}

BOOL STDMETHODCALLTYPE CReportClient::SetReportBlock(const void* block, DWORD bytes) {
    return Assign(&m_report, block, bytes);
}

DWORD STDMETHODCALLTYPE CReportClient::Send() {
    if (m_header.size() != sizeof(ReportHeader)) return 0;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ScopedAddrInfo address;
    std::string port = std::to_string(m_nPort);
    if (getaddrinfo(m_strHost.c_str(), port.c_str(), &hints, address.out()) != 0 ||
        !address.get())
        return 0;
    ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (s.get() == INVALID_SOCKET) return 0;
    if (!ConnectWithin(s.get(), address.get(), kConnectTimeoutMs)) return 0;
    DWORD deadline = GetTickCount() + kExchangeTimeoutMs;
    BYTE answer = 0;
    if (!SendAll(s.get(), m_header.data(), m_header.size(), deadline) ||
        !SendBlock(s.get(), m_common, deadline) || !SendBlock(s.get(), m_report, deadline) ||
        !ReadAnswer(s.get(), deadline, &answer))
        return 0;
    return answer;
}
