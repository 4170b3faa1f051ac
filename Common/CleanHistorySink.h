// CleanHistorySink.h: where the clean step records each handled trace and where the end of a
// clean commits. Its default is the clean-history database; tests and tools may install a sink
// of their own.
#pragma once

#include <windows.h>

#include <string>

class ICleanHistorySink {
public:
    virtual ~ICleanHistorySink() {}
    // type is narrow UTF-8 ("File", "Reg", ...); returns whether the row was recorded.
    virtual BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                                long long fileSize) = 0;
    virtual void CommitAndClose() = 0;
};

namespace CleanHistory {
ICleanHistorySink& Sink();
// Installs a sink (null restores the default); returns the previous one. Not owned.
ICleanHistorySink* SetSink(ICleanHistorySink* sink);
}  // namespace CleanHistory
