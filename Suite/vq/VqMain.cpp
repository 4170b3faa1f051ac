// VqMain.cpp: module entry and exports of vq.dll, the suite's report client library. Every
// export is a boundary: nothing throws out of it.
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "IReportClient.h"
#include "ReportClient.h"
#include "HexText.h"
#include "MachineIdentity.h"

namespace {

volatile LONG g_nWinsock = 0;  // 1 once WSAStartup succeeded

bool EnsureWinsock() {
    if (g_nWinsock) return true;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    if (InterlockedExchange(&g_nWinsock, 1) == 1) WSACleanup();  // another thread won
    return true;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" {

BOOL WINAPI Init(int) {
    try {
        return EnsureWinsock();
    } catch (...) {
        return FALSE;
    }
}

IReportClient* WINAPI CreateIReportClient(const char* host, unsigned short port, int) {
    if (!host || !*host || port == 0) return nullptr;
    try {
        if (!EnsureWinsock()) return nullptr;
        return new CReportClient(host, port);
    } catch (...) {
        return nullptr;
    }
}

void WINAPI ReleaseIReportClient(IReportClient* client) {
    delete static_cast<CReportClient*>(client);
}

BOOL WINAPI GetGuid(unsigned char* guid16) {
    if (!guid16) return FALSE;
    try {
        std::string id;
        return WyMachineIdentity::GetOrCreate(L"InstallGuid", &id) && WyHex::Decode(id, guid16, 16);
    } catch (...) {
        return FALSE;
    }
}

void WINAPI UnInit() {}

}  // extern "C"
