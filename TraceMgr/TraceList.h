// TraceList.h: TraceList, one item's traces in the store.
#pragma once

#include <windows.h>

#include <memory>
#include <set>
#include <vector>

#include "TraceAtoms/FileTraceBatch.h"
#include "WyTraceClear.h"

// One item's traces in the order found: single records, and folders of file traces that are
// made into records only when asked for. Each trace is held here once.
class TraceList {
public:
    void Append(const CTraceDataPtr& trace);                    // throws std::bad_alloc
    void Append(const std::shared_ptr<CFileTraceBatch>& batch);  // throws std::bad_alloc
    void Clear();
    size_t Size() const { return m_nCount; }

    CTraceDataPtr Trace(size_t index);  // throws std::bad_alloc
    BOOL IsCleaned(size_t index) const;
    void SetChecked(size_t index, BOOL checked);
    void SetVisibleChecked(BOOL checked);
    void AddVisibleCounts(TraceStatMap& into) const;
    int CheckState() const;
    std::set<const CTraceData*> SingleTraces() const;  // the single records
    // Appends the records of the selected traces of the batches that owner found (made now
    // where not made before).
    void AppendBatchTraces(const void* owner, std::vector<CTraceDataPtr>* out);

private:
    struct Chunk {
        size_t first;                             // index of its first trace
        CTraceDataPtr single;                     // one record, or
        std::shared_ptr<CFileTraceBatch> batch;   // a folder's file traces
    };
    // The chunk holding index (which must be below Size()) and the index within it.
    const Chunk& ChunkOf(size_t index, size_t* within) const;

    std::vector<Chunk> m_vecChunk;
    size_t m_nCount = 0;
};
