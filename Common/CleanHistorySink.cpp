// CleanHistorySink.cpp: the process-wide clean-history sink slot. Its default is the machine's
// clean-history database, built on the first row.
#include "Common/CleanHistorySink.h"

#include "Common/SinkSlot.h"
#include "Common/WyTraceSqlite3Log.h"

namespace {

class CDatabaseHistory : public ICleanHistorySink {
public:
    BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                        long long fileSize) override {
        return CWyTraceSqlite3Log::GetInstance().AddCleanRecord(type, path, fileSize);
    }
    void CommitAndClose() override { CWyTraceSqlite3Log::GetInstance().CommitAndClose(); }
};

CDatabaseHistory g_databaseHistory;
CSinkSlot<ICleanHistorySink> g_historySlot(g_databaseHistory);

}  // namespace

namespace CleanHistory {

ICleanHistorySink& Sink() { return g_historySlot.Get(); }
ICleanHistorySink* SetSink(ICleanHistorySink* sink) { return g_historySlot.Set(sink); }

}  // namespace CleanHistory
