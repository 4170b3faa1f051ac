// ReportPreview.h: "--show-reports": the engine is told (WYTRACE_REPORT_PREVIEW, set in this
// process before the engine loads) to send no usage report and to write each one it is offered
// to a temporary file instead, with its verdict; the host then prints them decoded, field by
// field.
#pragma once

#include <string>

class CHostOutput;

class CReportPreview {
public:
    CReportPreview() = default;
    ~CReportPreview();
    CReportPreview(const CReportPreview&) = delete;
    CReportPreview& operator=(const CReportPreview&) = delete;

    // Makes the temporary file and sets the variable; call before the engine is loaded.
    bool Start();
    // Prints every report written so far, decoded.
    void Print(CHostOutput& out) const;

private:
    std::wstring m_strFile;
};
