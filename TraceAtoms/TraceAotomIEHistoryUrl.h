// TraceAotomIEHistoryUrl.h: CTraceAotomIEHistoryUrl, the "iehistoryurl" atom: the browser's typed addresses and visited pages.
#pragma once

#include "TraceAtoms/TraceAtomBase.h"

class CTraceAotomIEHistoryUrl : public CTraceAtomBase {
public:
    CTraceAotomIEHistoryUrl();
    ~CTraceAotomIEHistoryUrl() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    BOOL CleanTrace(CTraceData* trace) override;
};
