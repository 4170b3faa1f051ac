// ImportReport.h: CImportReport, what "wytrace import" tells of an import: how many entries
// were carried over whole, in part (each key left out, and why) and not at all (why), as text
// or as one JSON document.
#pragma once

#include <string>

#include "ImportedRules.h"

class CImportReport {
public:
    // source: the file or folder read; out: the document written (empty when none was).
    CImportReport(const std::wstring& format, const std::wstring& source, const std::wstring& out,
                  const ImportResult& result)
        : m_format(format), m_source(source), m_out(out), m_result(result) {}

    void PrintText() const;
    std::string Json() const;

private:
    size_t Count(ImportOutcome outcome) const;

    std::wstring m_format, m_source, m_out;
    const ImportResult& m_result;
};
