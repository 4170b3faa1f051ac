// SharedMemoryBlock.h: one named, page-file-backed memory block shared with other processes of
// the suite, and its view in this process.
//
// Contract: the object owns the mapping handle and the view; Close() (and the destructor)
// releases both. A failed Create leaves the object closed.
#pragma once

#include <windows.h>

#include "UniqueHandle.h"

class SharedMemoryBlock {
public:
    SharedMemoryBlock();
    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    // Creates or opens the block "name" of size bytes and maps all of it. *alreadyExisted (when
    // given) tells whether another process had created it first; the size given is the size
    // mapped. Returns S_OK or the HRESULT of the failed call. A block held before is closed.
    HRESULT Create(DWORD size, const wchar_t* name, bool* alreadyExisted = nullptr,
                   SECURITY_ATTRIBUTES* security = nullptr);
    void Close();

    void* View() const { return m_pView.get(); }
    DWORD Size() const { return m_dwSize; }
    bool IsMapped() const { return m_pView.valid(); }

private:
    UniqueView m_pView;      // null when not mapped
    DWORD m_dwSize;          // bytes asked for at the last Create
    UniqueHandle m_hMapping; // null when closed
    DWORD m_dwOffsetLow;     // view offset, always 0
    DWORD m_dwOffsetHigh;
    DWORD m_dwAccess;        // FILE_MAP_ALL_ACCESS
};
