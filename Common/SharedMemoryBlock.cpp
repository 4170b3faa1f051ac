// SharedMemoryBlock.cpp: a named page-file mapping and its one view.
#include "Common/SharedMemoryBlock.h"

#include "Common/ProcessUtils.h"

SharedMemoryBlock::SharedMemoryBlock()
    : m_dwSize(0),
      m_dwOffsetLow(0),
      m_dwOffsetHigh(0),
      m_dwAccess(FILE_MAP_ALL_ACCESS) {}

SharedMemoryBlock::~SharedMemoryBlock() { Close(); }

HRESULT SharedMemoryBlock::Create(DWORD size, const wchar_t* name, bool* alreadyExisted,
                                  SECURITY_ATTRIBUTES* security) {
    Close();
    m_dwSize = size;
    m_hMapping.reset(
        CreateFileMappingW(INVALID_HANDLE_VALUE, security, PAGE_READWRITE, 0, size, name));
    if (!m_hMapping) return HResultFromLastError();
    if (alreadyExisted) *alreadyExisted = GetLastError() == ERROR_ALREADY_EXISTS;

    m_dwOffsetLow = 0;
    m_dwOffsetHigh = 0;
    m_dwAccess = FILE_MAP_ALL_ACCESS;
    m_pView.reset(MapViewOfFileEx(m_hMapping.get(), m_dwAccess, m_dwOffsetHigh, m_dwOffsetLow,
                                  size, nullptr));
    if (!m_pView) {
        HRESULT hr = HResultFromLastError();
        m_hMapping.Close();
        return hr;
    }
    return S_OK;
}

void SharedMemoryBlock::Close() {
    m_pView.Close();  // a failed unmap leaves nothing for us to do
    m_hMapping.Close();
}
