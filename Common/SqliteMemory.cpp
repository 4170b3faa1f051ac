// SqliteMemory.cpp: SQLite's memory methods and their count (see SqliteMemory.h).
#include "Common/SqliteMemory.h"

#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <wchar.h>

#include "Common/SehGuard.h"
#include "ProductRegistry.h"
#include "UniqueHandle.h"
#include "Common/WyLog.h"

namespace {

typedef long long BlockHeader;  // the block's size, ahead of what SQLite sees
const size_t kHeader = sizeof(BlockHeader);
const DWORD kPublishEveryMs = 300000;
const long long kSwitchLifetimeSeconds = 43200;  // a "ResMon" switch holds for 12 hours
const unsigned kMaxWaitRounds = 1000000000u;
const DWORD kMaxResMonBytes = 518;
const wchar_t kRtpModule[] = L"SwkRTP.exe";
const LONG kSwitchUnknown = 0, kSwitchBusy = 1, kSwitchOff = 2, kSwitchOn = 3;

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

// The stored size, or 0 when the memory cannot be read.
BlockHeader ReadHeader(void* block) {
    BlockHeader size = 0;
    if (!block || !WySeh::Guarded([&] { size = *HeaderOf(block); })) return 0;
    return size;
}

long long UnixNow() { return static_cast<long long>(_time64(nullptr)); }

std::wstring HostModulePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD chars = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return chars && chars < MAX_PATH ? std::wstring(path) : std::wstring();
}

const wchar_t* FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return path.c_str() + (slash == std::wstring::npos ? 0 : slash + 1);
}

// SQLite's side: plain functions over the process account.
void* MemMalloc(int bytes) { return CSqliteMemoryAccount::Process().Allocate(bytes); }
void MemFree(void* block) { CSqliteMemoryAccount::Process().Free(block); }
void* MemRealloc(void* block, int bytes) {
    return CSqliteMemoryAccount::Process().Reallocate(block, bytes);
}
int MemSize(void* block) { return CSqliteMemoryAccount::Process().Size(block); }
int MemRoundup(int bytes) { return (bytes + 7) & ~7; }
int MemInit(void*) { return SQLITE_OK; }
void MemShutdown(void*) {}

}  // namespace

CSqliteMemoryAccount::CSqliteMemoryAccount(const Environment& environment)
    : m_env(environment), m_nBytes(0), m_dwFirstTick(0), m_dwLastWrite(0),
      m_nSwitch(kSwitchUnknown) {}

CSqliteMemoryAccount& CSqliteMemoryAccount::Process() {
    static CSqliteMemoryAccount account(Environment{::GetTickCount, UnixNow, HostModulePath(),
                                                    HKEY_LOCAL_MACHINE,
                                                    WyRegistry::kProductKey});
    return account;
}

void* CSqliteMemoryAccount::Allocate(int bytes) {
    if (bytes < 0) return nullptr;
    const size_t rounded = (static_cast<size_t>(bytes) + 7) & ~static_cast<size_t>(7);
    void* header = malloc(rounded + kHeader);
    if (!header) {
        sqlite3_log(SQLITE_NOMEM, "failed to allocate %u bytes of memory",
                    static_cast<unsigned>(rounded));
        return nullptr;  // nothing taken, nothing counted
    }
    *static_cast<BlockHeader*>(header) = static_cast<BlockHeader>(rounded);
    Count(static_cast<LONG>(rounded + kHeader));
    return static_cast<BlockHeader*>(header) + 1;
}

void CSqliteMemoryAccount::Free(void* block) {
    if (!block) return;
    WySeh::Guarded([&] {
        const BlockHeader size = *HeaderOf(block);
        if (size >= 1) Count(-static_cast<LONG>(size + kHeader));
        free(HeaderOf(block));
    });
}

void* CSqliteMemoryAccount::Reallocate(void* block, int bytes) {
    if (!block) return Allocate(bytes);
    const BlockHeader old = ReadHeader(block);  // before realloc moves or frees the block
    void* header = bytes < 0 ? nullptr : realloc(HeaderOf(block), static_cast<size_t>(bytes) + kHeader);
    if (!header) {
        sqlite3_log(SQLITE_NOMEM, "failed memory resize %u to %u bytes",
                    static_cast<unsigned>(old), static_cast<unsigned>(bytes));
        return nullptr;
    }
    *static_cast<BlockHeader*>(header) = bytes;
    Count(static_cast<LONG>(bytes - old));
    return static_cast<BlockHeader*>(header) + 1;
}

int CSqliteMemoryAccount::Size(void* block) { return static_cast<int>(ReadHeader(block)); }

DWORD CSqliteMemoryAccount::ElapsedAt(DWORD now) const {
    const DWORD first = static_cast<DWORD>(m_dwFirstTick);
    return now >= first ? now - first : now - first - 1;
}

void CSqliteMemoryAccount::Count(LONG delta) {
    if (delta == 0) return;
    ::InterlockedExchangeAdd(&m_nBytes, delta);
    const DWORD now = m_env.tick();  // one reading serves the first tick and the publication
    ::InterlockedCompareExchange(&m_dwFirstTick, static_cast<LONG>(now), 0);
    const DWORD elapsed = ElapsedAt(now);
    if (elapsed - m_dwLastWrite > kPublishEveryMs && IsSwitchOn()) {
        m_dwLastWrite = elapsed;
        Publish();
    }
}

bool CSqliteMemoryAccount::IsSwitchOn() {
    LONG state = ::InterlockedCompareExchange(&m_nSwitch, kSwitchBusy, kSwitchUnknown);
    if (state == kSwitchUnknown) {
        state = EvaluateSwitch() ? kSwitchOn : kSwitchOff;
        ::InterlockedExchange(&m_nSwitch, state);
    }
    for (unsigned round = 0; state == kSwitchBusy; ++round) {
        if (round >= kMaxWaitRounds) {
            ::InterlockedExchange(&m_nSwitch, kSwitchOff);
            return false;
        }
        ::Sleep(0);
        state = m_nSwitch;
    }
    return state == kSwitchOn;
}

bool CSqliteMemoryAccount::EvaluateSwitch() {
    // File names are compared without case, as the process utilities compare them.
    if (_wcsicmp(FileNameOf(m_env.strModulePath), kRtpModule) != 0) return false;
    UniqueKey key;
    if (::RegOpenKeyExW(m_env.hRoot, m_env.strKey.c_str(), 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    wchar_t text[kMaxResMonBytes / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kMaxResMonBytes;
    if (::RegQueryValueExW(key.get(), WyRegistry::kResMon, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(text), &bytes) != ERROR_SUCCESS) {
        return false;
    }
    int stamp = 0, flag = 0;
    if (swscanf(text, L"%d:%d", &stamp, &flag) != 2) return false;
    const long long age = m_env.now() - stamp;
    return flag != 0 && age >= 0 && age < kSwitchLifetimeSeconds;
}

void CSqliteMemoryAccount::Publish() {
    wchar_t text[260] = {};
    const int chars = _snwprintf(text, 259, L"%d:%d", static_cast<int>(m_env.now()),
                                 static_cast<int>(m_nBytes));
    if (chars <= 0) return;
    UniqueKey key;
    if (::RegOpenKeyExW(m_env.hRoot, m_env.strKey.c_str(), 0, KEY_WRITE, key.put()) !=
        ERROR_SUCCESS) {
        return;
    }
    ::RegSetValueExW(key.get(), WyRegistry::kResInRtpSqlite, 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(chars * sizeof(wchar_t)));
}

namespace WySqliteMemory {

namespace {

INIT_ONCE g_installOnce = INIT_ONCE_STATIC_INIT;
int g_nInstallResult = SQLITE_OK;

BOOL CALLBACK Install(INIT_ONCE*, void*, void**) {
    static const sqlite3_mem_methods methods = {MemMalloc,  MemFree, MemRealloc, MemSize,
                                                MemRoundup, MemInit, MemShutdown, nullptr};
    g_nInstallResult = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    if (g_nInstallResult != SQLITE_OK) {
        WY_LOG_TRACE(L"WySqliteMemory::PrepareSqlite",
                     L"SQLite was in use first: its own allocator stays, nRet : %d",
                     g_nInstallResult);
    }
    return TRUE;
}

}  // namespace

int PrepareSqlite() {
    ::InitOnceExecuteOnce(&g_installOnce, Install, nullptr, nullptr);
    return g_nInstallResult;
}

}  // namespace WySqliteMemory
