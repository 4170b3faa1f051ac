// TraceAtomIni.h: CTraceAtomIni, the "ini" atom: whole sections ("initype" "app") or single
// keys of INI files found by the file walk. A clean rewrites the file through a copy, so the
// original is never left half written.
#pragma once

#include <string>

#include "TraceAtoms/TraceAtomFile.h"

class CTraceAtomIni : public CTraceAtomFile {
public:
    CTraceAtomIni();
    ~CTraceAtomIni() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL CleanTrace(CTraceData* trace) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;

protected:
    // Key traces of one section; FALSE ends the handling of the file.
    BOOL ScanSection(const std::wstring& path, const std::wstring& section, wchar_t* buffer);
    // position: for a section trace, how many later sections of its name the file holds.
    void MakeTrace(const std::wstring& path, const std::wstring& section,
                   const std::wstring& key, const std::wstring& text,
                   const std::wstring& position);

    std::wstring m_strIniType;  // "app": whole sections; anything else: keys
};
