// TraceAtomClipbrd.h: CTraceAtomClipbrd, the "clipbrd" atom: the clipboard's content as one trace
// ("exist" "true", "tracecount" 1) while it holds anything; cleaning empties it, unless it has
// been written since the scan: what was copied later is not what the user was shown.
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

    DWORD m_dwScanSequence;  // the clipboard's sequence number when the scan found its content
};
