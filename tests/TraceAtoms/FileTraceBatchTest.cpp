// FileTraceBatchTest.cpp: with a manager that keeps batches, the file atom hands its traces on
// a folder at a time in the order found, and runs out of memory by stopping the pass.
#include <new>

#include "FileAtomFixture.h"
#include "TraceAtoms/FileTraceBatch.h"

using namespace WyTest;

namespace {

// A manager that keeps batches; it can fail to keep one for want of memory.
class BatchCallBack : public RecordingCallBack {
public:
    BOOL STDMETHODCALLTYPE KeepsTraceBatches() override { return TRUE; }
    BOOL STDMETHODCALLTYPE AddTraceBatch(const std::wstring&,
                                         const std::shared_ptr<CFileTraceBatch>& batch) override {
        if (m_nFailAt == static_cast<int>(m_batches.size())) throw std::bad_alloc();
        m_batches.push_back(batch);
        return TRUE;
    }
    void STDMETHODCALLTYPE OnOutOfMemory() override {
        ++m_nOutOfMemory;
        m_bStopped = TRUE;
    }

    int m_nFailAt = -1;  // the batch that cannot be kept; -1: none
    int m_nOutOfMemory = 0;
    std::vector<std::shared_ptr<CFileTraceBatch>> m_batches;
};

class FileTraceBatchTest : public FileAtomTest {
protected:
    void SetUp() override {
        FileAtomTest::SetUp();
        for (const wchar_t* name : {L"a1.txt", L"s1\\b1.txt", L"s1\\b2.txt", L"s2\\c1.txt"})
            Make(name, "12345");
    }
    // Every path the batches hold, in order, relative to the root.
    std::vector<std::wstring> BatchedPaths() {
        std::vector<std::wstring> paths;
        for (const auto& batch : m_batches.m_batches)
            for (size_t i = 0; i < batch->Count(); ++i)
                paths.push_back(batch->Trace(i)->m_mapString[L"filepath"].substr(Root().size() + 1));
        return paths;
    }
    BatchCallBack m_batches;
};

TEST_F(FileTraceBatchTest, EachFolderRunIsOneBatchInTheOrderFound) {
    TestFileAtom atom;
    ASSERT_TRUE(ParseAtom(atom, Attr("path", Root())));
    atom.m_pCallBack = &m_batches;
    ASSERT_TRUE(atom.Scan());
    EXPECT_TRUE(atom.m_vecTrace.empty()) << "held by the manager alone";
    EXPECT_TRUE(m_batches.m_vecAdded.empty());

    // Traces of one batch share a folder; a later batch never goes back to an earlier run.
    for (const auto& batch : m_batches.m_batches) {
        ASSERT_GT(batch->Count(), 0u);
        EXPECT_EQ(batch->Owner(), &atom);
        TraceStatMap counts;
        batch->AddFoundCounts(counts);
        EXPECT_EQ(counts[L"filecount"], batch->Count());
        EXPECT_EQ(counts[L"filesize"], 5 * batch->Count());
    }
    const std::vector<std::wstring> paths = BatchedPaths();
    EXPECT_EQ(Names(paths.begin(), paths.end()),
              (Names{L"a1.txt", L"s1\\b1.txt", L"s1\\b2.txt", L"s2\\c1.txt"}));
    EXPECT_EQ(m_batches.m_batches.size(), 3u) << "the root's one file, s1, s2";
    EXPECT_EQ(m_batches.m_nOutOfMemory, 0);
}

TEST_F(FileTraceBatchTest, ABatchThatCannotBeKeptStopsThePass) {
    TestFileAtom atom;
    ASSERT_TRUE(ParseAtom(atom, Attr("path", Root())));
    atom.m_pCallBack = &m_batches;
    m_batches.m_nFailAt = 1;
    EXPECT_TRUE(atom.Scan());
    EXPECT_EQ(m_batches.m_nOutOfMemory, 1);
    EXPECT_EQ(m_batches.m_batches.size(), 1u) << "nothing was handed on after the failure";
}

}  // namespace
