// LogEx.cpp: the process-wide log object (see LogEx.h).
#include "LogEx.h"

#include <string>

#include "CritSecLock.h"
#include "LogLineFormatter.h"
#include "ProductFolders.h"
#include "ProductRegistry.h"

namespace {

const DWORD kDefaultLevel = WYLOG_TRACE;

}  // namespace

CLogEx& CLogEx::Instance() {
    static CLogEx* instance = new CLogEx();
    return *instance;
}

CLogEx::CLogEx() : m_nLevel(static_cast<LONG>(ReadLevelSetting())) {
    InitializeCriticalSection(&m_csWriter);
}

DWORD CLogEx::ReadLevelSetting() {
    return WyProduct::ReadUserSetting(WyRegistry::kLogLevel, kDefaultLevel);
}

HRESULT STDMETHODCALLTYPE CLogEx::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

BOOL STDMETHODCALLTYPE CLogEx::Init(const wchar_t* name, const wchar_t* dir) {
    InterlockedExchange(&m_nLevel, static_cast<LONG>(ReadLevelSetting()));
    try {
        CCritSecLock lock(m_csWriter);
        return m_writer.Open(name, dir);
    } catch (...) {
        return FALSE;
    }
}

void STDMETHODCALLTYPE CLogEx::UnInit() {
    CCritSecLock lock(m_csWriter);
    m_writer.Close();
}

void STDMETHODCALLTYPE CLogEx::SetLevel(DWORD level) {
    InterlockedExchange(&m_nLevel, static_cast<LONG>(level));
}

DWORD STDMETHODCALLTYPE CLogEx::GetLevel() { return static_cast<DWORD>(m_nLevel); }

BOOL STDMETHODCALLTYPE CLogEx::IsLevelEnabled(DWORD level) {
    return level != WYLOG_DISABLE && level <= static_cast<DWORD>(m_nLevel);
}

void STDMETHODCALLTYPE CLogEx::Write(const LogExRecord* record) {
    if (!record || record->cbSize != sizeof(LogExRecord)) return;
    if (!WyLogFormat::LevelName(record->level) || !IsLevelEnabled(record->level)) return;
    try {
        {
            CCritSecLock lock(m_csWriter);
            if (!m_writer.IsOpen()) return;
        }
        SYSTEMTIME now;
        GetLocalTime(&now);
        std::string line = WyLogFormat::FormatLine(*record, now, GetCurrentProcessId(),
                                                   GetCurrentThreadId());
        CCritSecLock lock(m_csWriter);
        m_writer.Append(line);
    } catch (...) {
        // Out of memory: the line is lost, the caller goes on.
    }
}
