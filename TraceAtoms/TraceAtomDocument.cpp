// TraceAtomDocument.cpp: CTraceAtomDocument (see TraceAtomDocument.h).
#include "TraceAtoms/TraceAtomDocument.h"

#include <map>
#include <new>

#include "FinalPath.h"
#include "NoThrow.h"
#include "UniqueHandle.h"
#include "TraceAtoms/CountedTrace.h"
#include "TraceAtoms/DocumentFile.h"
#include "TraceAtoms/ReplaceCopy.h"
#include "WyTraceVocabulary.h"

namespace {

const wchar_t kReasonLink[] = L"a link to another file";
const wchar_t kReasonMoved[] = L"moved since the scan";
const wchar_t kReasonNoPlace[] = L"not seen by a scan";
const wchar_t kReasonInUse[] = L"in use";
const wchar_t kReasonReadOnly[] = L"read-only";
const wchar_t kReasonDenied[] = L"access denied";
const wchar_t kReasonUnread[] = L"could not be read";
const wchar_t kReasonNotUnderstood[] = L"not understood";
const wchar_t kReasonChanged[] = L"changed while cleaning";
const wchar_t kReasonNotWritten[] = L"could not be rewritten";
const wchar_t kReasonNoMemory[] = L"out of memory";

bool IsGoneError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why the document at place could not be opened or replaced, asked as a rename would ask.
std::wstring WhyNotRewritten(DWORD error, const std::wstring& place, DWORD attributes) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return kReasonInUse;
    if (error == CReplaceCopy::kDocumentChanged) return kReasonChanged;
    if (error != ERROR_ACCESS_DENIED) return kReasonNotWritten;
    UniqueFile probe(WyFinalPath::OpenNoFollow(place, DELETE, OPEN_EXISTING,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!probe && ::GetLastError() == ERROR_SHARING_VIOLATION) return kReasonInUse;
    if (attributes & FILE_ATTRIBUTE_READONLY) return kReasonReadOnly;
    return kReasonDenied;
}

std::wstring WhyNotOpened(DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return kReasonInUse;
    if (error == ERROR_ACCESS_DENIED) return kReasonDenied;
    return kReasonUnread;
}

// TRUE when the folder the path names is the one that holds place.
BOOL IsFolderOfPlace(const std::wstring& path, const std::wstring& place) {
    const size_t slash = path.find_last_of(L'\\');
    const size_t placeSlash = place.find_last_of(L'\\');
    if (slash == std::wstring::npos || placeSlash == std::wstring::npos) return FALSE;
    UniqueFile folder(::CreateFileW(path.substr(0, slash + 1).c_str(), FILE_READ_ATTRIBUTES,
                                    WyFinalPath::kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return FALSE;
    const std::wstring final = WyFinalPath::Of(folder.get());
    return !final.empty() && WyFinalPath::IsSame(final, place.substr(0, placeSlash));
}

// TRUE when a document that could not be opened is gone from the folder the scan saw: missing
// from that very folder, asked again once the folder is known to be it. A folder missing, or
// swapped for another since the scan, says nothing of the document the scan saw.
BOOL IsGone(DWORD openError, const std::wstring& path, const std::wstring& place) {
    if (openError != ERROR_FILE_NOT_FOUND || !IsFolderOfPlace(path, place)) return FALSE;
    UniqueFile again(WyFinalPath::OpenNoFollow(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    return !again && ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

const std::wstring& Field(CTraceData* trace, const wchar_t* name) {
    return trace->m_mapString[name];
}

}  // namespace

void CTraceAtomDocument::ReadDocument(const std::wstring& path) {
    if (!m_pCallBack) return;
    // A copy of an earlier rewrite is never a document of its own.
    if (CReplaceCopy::IsAnyCopyName(path.substr(NameStart(path)))) return;
    std::string bytes;
    BOOL itself = FALSE;
    {
        CDocumentFile document;
        if (!document.Open(LongPathForm(path)) || document.FinalPath().empty()) return;
        m_strScanPlace = document.FinalPath();
        itself = document.IsItself();
        if (!document.ReadAll(&bytes, kMaxDocumentBytes)) return;
    }  // closed: its access time is back as it was
    // Beside the document as the scan found it, and only there: a link's target is elsewhere
    // (its traces are shown; the clean leaves them, as it leaves a document that moved).
    if (itself) CReplaceCopy::RemoveLeftovers(m_strScanPlace);
    ScanDocument(path, bytes);
    m_strScanPlace.clear();
}

void CTraceAtomDocument::AddDocumentTrace(CTraceData* trace) {
    if (!trace) return;
    CTraceDataPtr held(trace);
    if (!NoThrow([&] { trace->m_mapString[TraceField::kScanPlace] = m_strScanPlace; })) return;
    AddTrace(trace);
}

void CTraceAtomDocument::MarkHandled(CTraceData* trace) {
    static const std::wstring kLeftReasonKey = TraceField::kLeftReason;
    MarkCountedTraceCleaned(trace, &m_mapStat);
    auto left = trace->m_mapString.find(kLeftReasonKey);
    if (left != trace->m_mapString.end()) trace->m_mapString.erase(left);
}

void CTraceAtomDocument::Leave(const std::vector<CTraceData*>& traces,
                               const std::wstring& reason) {
    for (CTraceData* trace : traces) {
        trace->m_bCheck = FALSE;  // left in place: shown with its reason, chosen again to retry
        NoThrow([&] { trace->m_mapString[TraceField::kLeftReason] = reason; });
    }
}

void CTraceAtomDocument::CleanDocument(const std::vector<CTraceData*>& traces) {
    if (traces.empty()) return;
    try {
        const std::wstring path = Field(traces[0], TraceField::kFilePath);
        const std::wstring place = Field(traces[0], TraceField::kScanPlace);
        if (IsProgressDue()) SetProgress(path.c_str());
        if (place.empty()) return Leave(traces, kReasonNoPlace);

        CDocumentFile document;
        if (!document.Open(LongPathForm(path))) {
            const DWORD error = document.Error();
            if (!IsGoneError(error)) return Leave(traces, WhyNotOpened(error));
            if (!IsGone(error, LongPathForm(path), place)) return Leave(traces, kReasonMoved);
            for (CTraceData* trace : traces) MarkHandled(trace);  // gone with its document
            return;
        }
        // The document the scan saw, where it saw it: a folder swapped for a link since, or a
        // link in the document's place, leads to another file, which is not the rule's.
        if (!document.IsAt(place))
            return Leave(traces, document.IsItself() ? kReasonMoved : kReasonLink);
        std::string bytes;
        DocumentStamp stamp;
        FILE_BASIC_INFO basic = {};
        if (!document.ReadAll(&bytes, kMaxDocumentBytes) || !document.Stamp(&stamp) ||
            !document.BasicInfo(&basic))
            return Leave(traces, kReasonUnread);

        std::vector<Removal> removals;
        std::vector<ByteRange> ranges;
        if (!PlanRemovals(bytes, traces, &removals, &ranges) || removals.size() != traces.size())
            return Leave(traces, kReasonNotUnderstood);
        if (!ranges.empty()) {
            CReplaceCopy copy(place);
            const BOOL written = copy.Write(WithoutRanges(bytes, ranges), document);
            document.Close();
            if (!written || !copy.Commit(stamp)) {
                const std::wstring why = WhyNotRewritten(copy.Error(), LongPathForm(place),
                                                         basic.FileAttributes);
                std::vector<CTraceData*> left;
                for (size_t i = 0; i < traces.size(); ++i) {
                    if (removals[i] == Removal::kTakeOut) left.push_back(traces[i]);
                    else MarkHandled(traces[i]);
                }
                return Leave(left, why);
            }
        }
        for (CTraceData* trace : traces) MarkHandled(trace);
    } catch (const std::bad_alloc&) {
        // The document is as it was; what was not yet marked stays.
        for (CTraceData* trace : traces)
            if (!trace->m_bCleaned) Leave({trace}, kReasonNoMemory);
    }
}

BOOL CTraceAtomDocument::CleanTrace(CTraceData* trace) {
    if (trace) NoThrow([&] { CleanDocument({trace}); });
    return FALSE;
}

BOOL CTraceAtomDocument::Clean(const TraceStatMap& itemTotals) {
    if (!NoThrow([&] { m_mapStat = itemTotals; })) return FALSE;
    // The traces of each document, in the order the scan found the documents.
    std::vector<std::vector<CTraceData*>> documents;
    if (!NoThrow([&] {
            std::map<std::wstring, size_t> index;
            for (const CTraceDataPtr& held : m_vecTrace) {
                CTraceData* trace = held.get();
                if (!trace) continue;
                const std::wstring& path = Field(trace, TraceField::kFilePath);
                auto found = index.emplace(path, documents.size());
                if (found.second) documents.emplace_back();
                documents[found.first->second].push_back(trace);
            }
        }))
        return FALSE;
    for (const std::vector<CTraceData*>& document : documents) {
        if (!CheckContinue()) break;
        std::vector<CTraceData*> selected;
        if (!NoThrow([&] {
                for (CTraceData* trace : document)
                    if (trace->m_bCheck) selected.push_back(trace);
            }))
            break;
        if (selected.empty()) continue;
        for (CTraceData* trace : selected) {
            if (!m_pCallBack) break;
            CTraceDataPtr held(trace);  // the manager may drop its own reference meanwhile
            m_pCallBack->OnCleanTraceData(held);
        }
        NoThrow([&] { CleanDocument(selected); });
        for (CTraceData* trace : selected) {
            if (trace->m_bCleaned) SaveCleanHistory(trace);
        }
        ReportStat(FALSE);
    }
    if (m_pCallBack) m_pCallBack->SetItemCleanResult(m_strName, m_mapStat);
    return TRUE;
}
