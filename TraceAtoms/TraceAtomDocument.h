// TraceAtomDocument.h: CTraceAtomDocument, what the atoms of text documents (INI, XML) share on
// top of the file walk. The scan reads each document found through one handle (no link
// followed, its last-access time kept) and records where the system placed it; the clean takes
// each document's selected traces together: it opens the document through one handle, checks it
// is still at the place its scan saw, reads it through that handle, takes out the byte ranges of
// what was chosen and puts the result in its place through one checked copy, once per document
// whatever the number of its traces. Stop and pause are honoured between documents.
//
// A trace whose document moved, is a link, cannot be read, understood or rewritten is left in
// place, with the reason in its "leftreason" as the user reads it: it is deselected, not marked
// cleaned, keeps its counts and writes no history row. A trace that is no longer in its document
// is gone: it counts as cleaned.
#pragma once

#include <string>
#include <vector>

#include "TraceAtoms/DocumentText.h"
#include "TraceAtoms/TraceAtomFile.h"

class CTraceAtomDocument : public CTraceAtomFile {
public:
    BOOL Clean(const TraceStatMap& itemTotals) override;
    // One trace on its own: its document rewritten without it.
    BOOL CleanTrace(CTraceData* trace) override;

    // The largest document read.
    static const ULONGLONG kMaxDocumentBytes = 64ull << 20;

protected:
    // What the clean does with one trace of a document.
    enum class Removal {
        kTakeOut,  // its ranges go with the rewrite
        kGone,     // nothing of it is there: handled without a change
        kLeave,    // it stays (the atom's settings say to change nothing of it)
    };

    // The walk found a document: read it as itself, remove the leftover copies of earlier
    // rewrites beside it, and hand its bytes to ScanDocument.
    void ReadDocument(const std::wstring& path);
    virtual void ScanDocument(const std::wstring& path, const std::string& bytes) = 0;
    // For the selected traces of one document: what each needs and the byte ranges to take out.
    // FALSE when the document is not understood (nothing is changed then).
    virtual BOOL PlanRemovals(const std::string& bytes, const std::vector<CTraceData*>& traces,
                              std::vector<Removal>* removals, std::vector<ByteRange>* ranges) = 0;
    // Hands a trace made from the document being scanned to the manager, with the place the scan
    // saw it at.
    void AddDocumentTrace(CTraceData* trace);

private:
    void CleanDocument(const std::vector<CTraceData*>& traces);
    void Leave(const std::vector<CTraceData*>& traces, const std::wstring& reason);
    void MarkHandled(CTraceData* trace);

    std::wstring m_strScanPlace;  // of the document being scanned
};
