// CleanHistorySink.cpp: the process-wide clean-history sink slot.
#include "Common/CleanHistorySink.h"

#include "Common/SinkSlot.h"

namespace {

class CDropHistory : public ICleanHistorySink {
public:
    BOOL AddCleanRecord(const std::string&, const std::wstring&, long long) override {
        return FALSE;
    }
    void CommitAndClose() override {}
};

CDropHistory g_dropHistory;
CSinkSlot<ICleanHistorySink> g_historySlot(g_dropHistory);

}  // namespace

namespace CleanHistory {

ICleanHistorySink& Sink() { return g_historySlot.Get(); }
ICleanHistorySink* SetSink(ICleanHistorySink* sink) { return g_historySlot.Set(sink); }

}  // namespace CleanHistory
