// TraceAtomIEAutoCompleteForm.h: CTraceAtomIEAutoCompleteForm, the "ieautocomplete" atom: the
// browser's saved form entries as one trace ("exist" "true", "tracecount" 1).
#pragma once

#include "TraceAtoms/TraceAtomBase.h"

class CTraceAtomIEAutoCompleteForm : public CTraceAtomBase {
public:
    CTraceAtomIEAutoCompleteForm();
    ~CTraceAtomIEAutoCompleteForm() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    BOOL CleanTrace(CTraceData* trace) override;
};
