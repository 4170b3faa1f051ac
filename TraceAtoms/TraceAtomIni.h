// TraceAtomIni.h: CTraceAtomIni, the "ini" atom: entries of INI files found by the file walk.
#pragma once

#include "TraceAtoms/TraceAtomFile.h"

class CTraceAtomIni : public CTraceAtomFile {
public:
    CTraceAtomIni();
    ~CTraceAtomIni() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL CleanTrace(CTraceData* trace) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;
};
