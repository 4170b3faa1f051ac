// CleanHistorySink.cpp: the process-wide clean-history sink slot.
#include "Common/CleanHistorySink.h"

namespace {

class CDropHistory : public ICleanHistorySink {
public:
    BOOL AddCleanRecord(const std::string&, const std::wstring&, long long) override {
        return FALSE;
    }
    void CommitAndClose() override {}
};

CDropHistory g_dropHistory;
ICleanHistorySink* volatile g_pHistorySink = nullptr;

}  // namespace

namespace CleanHistory {

ICleanHistorySink& Sink() {
    ICleanHistorySink* sink = g_pHistorySink;
    return sink ? *sink : g_dropHistory;
}

ICleanHistorySink* SetSink(ICleanHistorySink* sink) {
    return static_cast<ICleanHistorySink*>(InterlockedExchangePointer(
        reinterpret_cast<void* volatile*>(&g_pHistorySink), sink));
}

}  // namespace CleanHistory
