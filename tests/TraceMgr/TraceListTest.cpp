// TraceListTest.cpp: what an item's trace list hands an atom back for its clean: the records of
// the selected traces of that atom's own batches, in order, and no record of the others.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TraceMgr/TraceList.h"
#include "WyTraceVocabulary.h"

namespace {

std::shared_ptr<CFileTraceBatch> Batch(const void* owner,
                                       std::initializer_list<const wchar_t*> names) {
    auto batch = std::make_shared<CFileTraceBatch>(owner, 1, L"C:\\d\\");
    for (const wchar_t* name : names) batch->Add(name, wcslen(name), FoundFile{1});
    batch->Seal();
    return batch;
}

std::vector<std::wstring> Names(const std::vector<CTraceDataPtr>& traces) {
    std::vector<std::wstring> names;
    for (const CTraceDataPtr& trace : traces)
        names.push_back(trace->m_mapString[TraceField::kFileName]);
    return names;
}

TEST(TraceList, TheCleanGetsTheSelectedRecordsOfItsOwnBatchesOnly) {
    const int atom = 0, other = 0;
    TraceList list;
    list.Append(Batch(&atom, {L"a", L"b", L"c"}));
    list.Append(Batch(&other, {L"x"}));
    list.Append(Batch(&atom, {L"d", L"e"}));
    const CTraceDataPtr read = list.Trace(0);  // a record made before the clean
    list.SetChecked(1, FALSE);                 // deselected, never read
    list.SetChecked(4, FALSE);
    read->m_bCleaned = TRUE;                   // cleaned by an earlier clean, selected again

    std::vector<CTraceDataPtr> out;
    list.AppendBatchTraces(&atom, &out);
    EXPECT_EQ(Names(out), (std::vector<std::wstring>{L"a", L"c", L"e"}));
    EXPECT_EQ(out[0].get(), read.get()) << "the record the host saw";
    EXPECT_EQ(out[1].get(), list.Trace(2).get());
    // Deselected traces keep their selection and are made only when a host reads them.
    EXPECT_FALSE(list.Trace(1)->m_bCheck);
    EXPECT_FALSE(list.Trace(4)->m_bCheck);
}

}  // namespace
