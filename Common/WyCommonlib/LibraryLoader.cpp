// LibraryLoader.cpp: the shared load state of a run-time library (see LibraryLoader.h).
#include "Common/WyCommonlib/LibraryLoader.h"

namespace {

const LONG kNotLoaded = 0;
const LONG kLoading = 1;

HMODULE AsModule(LONG state) { return reinterpret_cast<HMODULE>(static_cast<LONG_PTR>(state)); }

}  // namespace

DWORD WINAPI CLibraryLoader::SystemTicks() { return GetTickCount(); }

HMODULE CLibraryLoader::Get() {
    for (;;) {
        const LONG state = m_nState;
        if (state == kLoading) {
            SwitchToThread();
            continue;
        }
        if (state != kNotLoaded) return AsModule(state);
        if (InFailureWindow()) return nullptr;
        if (InterlockedCompareExchange(&m_nState, kLoading, kNotLoaded) == kNotLoaded)
            return LoadNow();
    }
}

HMODULE CLibraryLoader::Loaded() const {
    const LONG state = m_nState;
    return state == kNotLoaded || state == kLoading ? nullptr : AsModule(state);
}

HMODULE CLibraryLoader::LoadNow() {
    HMODULE module = nullptr;
    try {
        module = m_load();
    } catch (...) {
        module = nullptr;  // out of memory while searching: a failed load like any other
    }
    if (!module) {
        // Stamped before the state drops back, so that a waiting thread sees the window.
        InterlockedExchange(&m_nFailedAt, static_cast<LONG>(m_ticks()));
        InterlockedExchange(&m_bFailed, 1);
    }
    InterlockedExchange(&m_nState, static_cast<LONG>(reinterpret_cast<LONG_PTR>(module)));
    return module;
}

bool CLibraryLoader::InFailureWindow() const {
    if (!m_bFailed) return false;
    const DWORD elapsed = m_ticks() - static_cast<DWORD>(m_nFailedAt);
    return elapsed < kRetryAfterMs;
}
