// TraceAtomIEAutoCompleteForm.cpp: CTraceAtomIEAutoCompleteForm, the "ieautocomplete" atom: the
// browser's saved form entries, one trace while the user's form-data key exists; the clean
// removes that key.
#include "TraceAtoms/TraceAtomIEAutoCompleteForm.h"

#include "Common/ProtectedStorageForms.h"
#include "TraceAtoms/CountedTrace.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kProgressLabel[] = L"ieautocompleteform";

}  // namespace

CTraceAtomIEAutoCompleteForm::CTraceAtomIEAutoCompleteForm() { m_nType = TRACE_IEAUTOCOMPLETE; }

CTraceAtomIEAutoCompleteForm::~CTraceAtomIEAutoCompleteForm() {}

BOOL CTraceAtomIEAutoCompleteForm::Parse(const std::wstring& itemName,
                                         const tinyxml2::XMLElement* atom) {
    return CTraceAtomBase::Parse(itemName, atom);
}

BOOL CTraceAtomIEAutoCompleteForm::Scan() {
    // A stop request ends the scan as TRUE, not as a failure, and before ClearTraces, so the
    // traces of an earlier scan stay.
    if (!CheckContinue()) return TRUE;
    ClearTraces();
    BOOL exists = FALSE;
    // TRUE here and FALSE in CleanTrace select between looking for the entries and removing them.
    // On failure the scan returns FALSE with the old traces already cleared.
    if (!CleanProtectedStorageForms(TRUE, &exists)) return FALSE;
    if (exists && m_pCallBack) {
        CTraceData* trace = NewCountedTrace(m_nType, {{TraceField::kExist, L"true"}});
        if (trace) AddTrace(trace);
    }
    return TRUE;
}

BOOL CTraceAtomIEAutoCompleteForm::CleanTrace(CTraceData* trace) {
    if (IsProgressDue()) SetProgress(kProgressLabel);
    BOOL exists = FALSE;
    // Neither the result nor exists is looked at: the trace is marked cleaned and its count
    // settled even when the removal fails.
    CleanProtectedStorageForms(FALSE, &exists);
    MarkCountedTraceCleaned(trace, &m_mapStat);
    return FALSE;
}
