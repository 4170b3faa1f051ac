// NamedMutex.cpp: a mutex shared by name between processes (see NamedMutex.h).
#include "NamedMutex.h"

namespace {

const wchar_t kGlobalPrefix[] = L"Global\\";
// The minus 1 drops the terminating null, so 7 characters are compared and skipped.
const size_t kGlobalPrefixLength = sizeof(kGlobalPrefix) / sizeof(kGlobalPrefix[0]) - 1;

}  // namespace

bool CNamedMutex::Open(const std::wstring& name) {
    m_mutex.Close();
    if (name.empty()) return false;
    m_mutex.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    // Skipping 7 characters turns "Global\Foo" into "Foo". A name without the prefix gets no
    // second attempt.
    if (!m_mutex && name.compare(0, kGlobalPrefixLength, kGlobalPrefix) == 0)
        m_mutex.reset(CreateMutexW(nullptr, FALSE, name.c_str() + kGlobalPrefixLength));
    return m_mutex.valid();
}

bool CNamedMutex::Lock(DWORD timeoutMs) {
    if (!m_mutex) return false;
    DWORD wait = WaitForSingleObject(m_mutex.get(), timeoutMs);
    // Both results grant ownership, so both oblige the caller to call Unlock; a timeout or a
    // failed wait does not.
    return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

void CNamedMutex::Unlock() {
    if (m_mutex) ReleaseMutex(m_mutex.get());
}
