// NvEvent.cpp: the pause gate's handle; CBThread creates, sets and resets it.
#include "TraceMgr/NvEvent.h"

NvEvent::~NvEvent() {
    if (m_hEvent) {
        ::CloseHandle(m_hEvent);
        m_hEvent = nullptr;
    }
}
