// NvEvent.h: the pause gate of CBThread, an auto-reset event created signalled.
#pragma once

#include <windows.h>

class NvEvent {
public:
    NvEvent() : m_hEvent(nullptr), m_bReset(FALSE) {}
    virtual ~NvEvent();
    NvEvent(const NvEvent&) = delete;
    NvEvent& operator=(const NvEvent&) = delete;

    HANDLE m_hEvent;          // auto-reset event; CBThread sets and resets it directly
    volatile BOOL m_bReset;   // 1 while Suspend holds the gate reset; read by the worker unlocked
};
