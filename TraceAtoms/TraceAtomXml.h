// TraceAtomXml.h: CTraceAtomXml, the "xml" atom: nodes and attributes of XML files found by the file walk.
#pragma once

#include "TraceAtoms/TraceAtomFile.h"

class CTraceAtomXml : public CTraceAtomFile {
public:
    CTraceAtomXml();
    ~CTraceAtomXml() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL CleanTrace(CTraceData* trace) override;
    void OnFileFound(const std::wstring& path, unsigned long long size) override;
};
