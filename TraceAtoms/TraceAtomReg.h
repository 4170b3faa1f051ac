// TraceAtomReg.h: CTraceAtomReg, the "reg" atom: registry values and keys under a rule key.
#pragma once

#include "TraceAtoms/TraceAtomBase.h"

class CTraceAtomReg : public CTraceAtomBase {
public:
    CTraceAtomReg();
    ~CTraceAtomReg() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    BOOL CleanTrace(CTraceData* trace) override;
};
