// SinkSlot.h: one process-wide, replaceable pointer to a sink, with a default that is used
// while none is installed. Installing is atomic; the sinks themselves are not owned.
#pragma once

#include <windows.h>

template <typename Interface>
class CSinkSlot {
public:
    explicit CSinkSlot(Interface& fallback) : m_fallback(fallback), m_pSink(nullptr) {}

    Interface& Get() const {
        Interface* sink = m_pSink;
        return sink ? *sink : m_fallback;
    }
    // Null restores the default; returns the sink that was installed before.
    Interface* Set(Interface* sink) {
        return static_cast<Interface*>(InterlockedExchangePointer(
            reinterpret_cast<void* volatile*>(&m_pSink), sink));
    }

private:
    Interface& m_fallback;
    Interface* volatile m_pSink;
};
