// TraceAtomClipbrd.cpp: CTraceAtomClipbrd, the "clipbrd" atom: the clipboard's content, one
// trace while it holds anything; the clean empties it.
#include "TraceAtoms/TraceAtomClipbrd.h"

#include "TraceAtoms/CountedTrace.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kProgressLabel[] = L"clipbrd";

enum ClipboardState { kClipboardEmpty, kClipboardHoldsData, kClipboardUnknown };

// Holds the clipboard open (no owner window) for the moment of one query or emptying.
class CClipboardOpen {
public:
    CClipboardOpen() : m_bOpen(::OpenClipboard(nullptr) != FALSE) {}
    ~CClipboardOpen() {
        if (m_bOpen) ::CloseClipboard();
    }
    CClipboardOpen(const CClipboardOpen&) = delete;
    CClipboardOpen& operator=(const CClipboardOpen&) = delete;
    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen;
};

// Another program holding the clipboard open makes its state unknown.
ClipboardState QueryClipboard() {
    CClipboardOpen clipboard;
    if (!clipboard.IsOpen()) return kClipboardUnknown;
    ::SetLastError(ERROR_SUCCESS);
    if (::EnumClipboardFormats(0) != 0) return kClipboardHoldsData;
    return ::GetLastError() == ERROR_SUCCESS ? kClipboardEmpty : kClipboardUnknown;
}

}  // namespace

CTraceAtomClipbrd::CTraceAtomClipbrd() : m_dwScanSequence(0) { m_nType = TRACE_CLIPBRD; }

CTraceAtomClipbrd::~CTraceAtomClipbrd() {}

BOOL CTraceAtomClipbrd::Parse(const std::wstring& itemName, const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

BOOL CTraceAtomClipbrd::Scan() {
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    m_dwScanSequence = ::GetClipboardSequenceNumber();
    const ClipboardState state = QueryClipboard();
    if (state == kClipboardUnknown) return FALSE;
    if (state == kClipboardHoldsData) AddClipboardTrace();
    return TRUE;
}

// An emptying that cannot open the clipboard, or finds it written since the scan, removes
// nothing; the trace is handled all the same.
BOOL CTraceAtomClipbrd::CleanTrace(CTraceData* trace) {
    if (IsProgressDue()) SetProgress(kProgressLabel);
    {
        CClipboardOpen clipboard;
        if (clipboard.IsOpen() && ::GetClipboardSequenceNumber() == m_dwScanSequence)
            ::EmptyClipboard();
    }
    MarkCountedTraceCleaned(trace, &m_mapStat);
    return FALSE;
}

void CTraceAtomClipbrd::AddClipboardTrace() {
    if (!m_pCallBack) return;
    if (IsProgressDue()) SetProgress(kProgressLabel);
    CTraceData* trace = NewCountedTrace(m_nType, {{TraceField::kExist, L"true"}});
    if (!trace) return;
    AddTrace(trace);
}
