// EngineTestKit.cpp: what the manager's tests share (see EngineTestKit.h).
#include "EngineTestKit.h"

#include <cstdio>

#include "support/TestSupport.h"

namespace EngineTest {

bool Manager::WaitWorkerDone(DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (get()->GetState() != CBThread::kFinished) {
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(2);
    }
    return true;
}

static BOOL StartPass(Manager& mgr, PassMode mode) {
    return mode == PassMode::kClean ? mgr->StartClean() : mgr->StartScan();
}

bool RunPass(Manager& mgr, RecordingHost& host, PassMode mode) {
    host.ClearEvents();
    mgr->SetHostCallBack(&host);
    if (!StartPass(mgr, mode)) return false;
    return host.rootEnded.Wait() && mgr.WaitWorkerDone();
}

bool StartPausedAt(Manager& mgr, RecordingHost& host, Gate& gate, PassMode mode,
                   const wchar_t* beginEvent, const wchar_t* item) {
    host.ClearEvents();
    gate.Reset();
    const std::wstring event = beginEvent, name = item;
    host.hook = [&gate, event, name](const std::wstring& seen, const std::wstring& of) {
        if (seen == event && of == name) gate.Hold();
    };
    mgr->SetHostCallBack(&host);
    if (!StartPass(mgr, mode) || !gate.WaitReached()) return false;
    mgr->Pause();
    gate.Release();
    return true;
}

AddressSpaceHold::AddressSpaceHold() {
    m_blocks.reserve(40000);
    for (SIZE_T size = SIZE_T(1) << 30; size >= (SIZE_T(256) << 10); size /= 2) {
        while (m_blocks.size() < m_blocks.capacity()) {
            void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
            if (!block) break;
            m_blocks.push_back(block);
        }
    }
}

void AddressSpaceHold::Free() {
    for (void* block : m_blocks) ::VirtualFree(block, 0, MEM_RELEASE);
    m_blocks.clear();
}

LastCleanLock::LastCleanLock()
    : m_mutex(::CreateMutexW(nullptr, FALSE, L"Local\\WyTraceEngineTests_LastCleanTime")) {
    DWORD wait = ::WaitForSingleObject(m_mutex.get(), 120000);
    (void)wait;  // WAIT_ABANDONED: a crashed test held it; the lock is ours all the same
}

LastCleanLock::~LastCleanLock() { ::ReleaseMutex(m_mutex.get()); }

bool MakeAgedFile(const std::wstring& path, const std::string& bytes) {
    // 2001-01-01, years away from any last-clean time a test run can store.
    SYSTEMTIME old = {2001, 1, 1, 1, 0, 0, 0, 0};
    FILETIME oldTime = {};
    ::SystemTimeToFileTime(&old, &oldTime);
    if (!WyTest::WriteFileBytes(path, bytes)) return false;
    UniqueFile file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    return file && ::SetFileTime(file.get(), &oldTime, &oldTime, &oldTime);
}

std::vector<std::wstring> MakeFiles(const std::wstring& folder, int count, size_t size) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"\\f%03d.dat", i);
        std::wstring path = folder + name;
        MakeAgedFile(path, std::string(size, 'x'));
        paths.push_back(path);
    }
    return paths;
}

int CountExisting(const std::vector<std::wstring>& paths) {
    int existing = 0;
    for (const auto& path : paths) existing += WyTest::FileExists(path) ? 1 : 0;
    return existing;
}

}  // namespace EngineTest
