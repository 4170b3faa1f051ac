// TraceAtomClipbrd.h: CTraceAtomClipbrd, the "clipbrd" atom: the clipboard's content as one trace
// ("exist" "true", "tracecount" 1) while it holds anything; cleaning empties it.
#pragma once

#include "TraceAtoms/TraceAtomBase.h"

class CTraceAtomClipbrd : public CTraceAtomBase {
public:
    CTraceAtomClipbrd();
    ~CTraceAtomClipbrd() override;

    BOOL Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) override;
    BOOL Scan() override;
    BOOL CleanTrace(CTraceData* trace) override;

private:
    void AddClipboardTrace();
};
