// TraceList.cpp: one item's traces, singles and folders of file traces, addressed by the
// host's index as one list.
#include "TraceMgr/TraceList.h"

#include <algorithm>

#include "TraceAtoms/CountedTrace.h"
#include "TraceMgr/TraceItemStore.h"
#include "WyTraceVocabulary.h"

namespace {

// Folds the check state of one more run of traces into the common state so far (0: none yet).
int CombineStates(int common, int state) {
    // A run without visible traces has no say: unchecked, 0, checked folds to unchecked,
    // unchecked, mixed.
    if (state == 0) return common;
    if (common == 0) return state;
    return state == common ? common : kTraceMixed;
}

}  // namespace

void TraceList::Append(const CTraceDataPtr& trace) {
    // The chunk starts at the old count, and the count grows after push_back, so a throw leaves
    // both as they were.
    m_vecChunk.push_back(Chunk{m_nCount, trace, nullptr});
    ++m_nCount;
}

void TraceList::Append(const std::shared_ptr<CFileTraceBatch>& batch) {
    // An empty batch would cover no index. The count taken below fixes where later chunks start,
    // so it must not change while the batch is listed.
    if (!batch || batch->Count() == 0) return;
    m_vecChunk.push_back(Chunk{m_nCount, CTraceDataPtr(), batch});
    m_nCount += batch->Count();
}

void TraceList::Clear() {
    m_vecChunk.clear();
    m_nCount = 0;
}

// Searches for the first chunk that starts beyond index and steps back one. For a single, a batch
// of three and a single, the starts are 0, 1 and 4; index 3 stops at the chunk starting at 4, so
// the batch before it holds the trace, at 3 - 1 = 2 within.
const TraceList::Chunk& TraceList::ChunkOf(size_t index, size_t* within) const {
    auto after = std::upper_bound(m_vecChunk.begin(), m_vecChunk.end(), index,
                                  [](size_t i, const Chunk& chunk) { return i < chunk.first; });
    // A valid index makes this step back possible, as the first chunk starts at 0; on an empty
    // list it would leave the vector.
    const Chunk& chunk = *(after - 1);
    *within = index - chunk.first;
    return chunk;
}

CTraceDataPtr TraceList::Trace(size_t index) {
    size_t within = 0;
    const Chunk& chunk = ChunkOf(index, &within);
    return chunk.batch ? chunk.batch->Trace(within) : chunk.single;
}

BOOL TraceList::IsCleaned(size_t index) const {
    size_t within = 0;
    const Chunk& chunk = ChunkOf(index, &within);
    return chunk.batch ? chunk.batch->IsCleaned(within) : chunk.single->m_bCleaned;
}

void TraceList::SetChecked(size_t index, BOOL checked) {
    size_t within = 0;
    const Chunk& chunk = ChunkOf(index, &within);
    if (chunk.batch)
        chunk.batch->SetChecked(within, checked);
    else if (!checked || !IsNeverRemovable(*chunk.single))  // never selected: nothing to clean
        chunk.single->m_bCheck = checked;
}

void TraceList::SetVisibleChecked(BOOL checked) {
    for (const Chunk& chunk : m_vecChunk) {
        if (!chunk.batch) {
            if (!chunk.single->m_bCleaned && (!checked || !IsNeverRemovable(*chunk.single)))
                chunk.single->m_bCheck = checked;
            continue;
        }
        chunk.batch->SetVisibleChecked(checked);
    }
}

void TraceList::AddVisibleCounts(TraceStatMap& into) const {
    for (const Chunk& chunk : m_vecChunk) {
        if (chunk.batch) {
            chunk.batch->AddVisibleCounts(into);
        } else if (!chunk.single->m_bCleaned) {
            AddStatTotals(into, chunk.single->m_mapNumber);
        }
    }
}

int TraceList::CheckState() const {
    int common = 0;  // 0 while no visible trace was seen
    for (const Chunk& chunk : m_vecChunk) {
        int state = 0;
        if (chunk.batch)
            state = chunk.batch->VisibleCheckState();
        else if (!chunk.single->m_bCleaned && !IsNeverRemovable(*chunk.single))
            state = chunk.single->m_bCheck ? kTraceChecked : kTraceUnchecked;
        common = CombineStates(common, state);
        if (common == kTraceMixed) return kTraceMixed;
    }
    return common == 0 ? kTraceChecked : common;
}

std::set<const CTraceData*> TraceList::SingleTraces() const {
    std::set<const CTraceData*> singles;
    for (const Chunk& chunk : m_vecChunk)
        if (!chunk.batch) singles.insert(chunk.single.get());
    return singles;
}

void TraceList::AppendBatchTraces(const void* owner, std::vector<CTraceDataPtr>* out) {
    for (const Chunk& chunk : m_vecChunk) {
        // The owner is compared as an address and not followed; single records are passed over.
        if (!chunk.batch || chunk.batch->Owner() != owner) continue;
        // Only what the clean acts on gets a record: the selected traces (a cleaned one only
        // when selected again). The others stay compact.
        for (size_t i = 0; i < chunk.batch->Count(); ++i)
            if (chunk.batch->IsChecked(i)) out->push_back(chunk.batch->Trace(i));
    }
}
