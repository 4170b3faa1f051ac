// TraceIdentityTest.cpp: what a host sees of file traces, which the store keeps compact until
// they are read: every field and count as the files are, in the order the folders list them,
// the same record on every read, selections by index before and after a record is made, the
// check states and totals before and after a clean, and one history row per trace cleaned.
#include <gtest/gtest.h>

#include <mutex>

#include "EngineTestKit.h"
#include "support/TestSupport.h"

using namespace EngineTest;

namespace {

struct ListedFile {
    std::wstring path;
    unsigned long long size;
    std::wstring place, fileTime, fileId;  // what the scan saw of it, as its trace gives it
};

std::wstring Hex(unsigned long long value, int digits) {
    std::wstring text(digits, L'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = L"0123456789ABCDEF"[value & 15];
    return text;
}

// Where the system places the folder, and which file the path names, asked file by file.
void ReadScanFacts(const std::wstring& folder, ListedFile* file) {
    HANDLE dir = ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    HANDLE handle = ::CreateFileW(file->path.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    wchar_t place[MAX_PATH] = {};
    BY_HANDLE_FILE_INFORMATION info = {};
    ASSERT_GT(::GetFinalPathNameByHandleW(dir, place, MAX_PATH, 0), 4u);
    ASSERT_TRUE(::GetFileInformationByHandle(handle, &info));
    ::CloseHandle(dir);
    ::CloseHandle(handle);
    file->place = place + 4;  // without "\\?\"
    const FILETIME& time = info.ftLastWriteTime;
    file->fileTime = Hex(static_cast<unsigned long long>(time.dwHighDateTime) << 32 |
                             time.dwLowDateTime,
                         16);
    file->fileId = Hex(info.dwVolumeSerialNumber, 8) + L":" +
                   Hex(static_cast<unsigned long long>(info.nFileIndexHigh) << 32 |
                           info.nFileIndexLow,
                       16);
}

// The files under folder in the order a plain walk lists them, subfolders where they come.
void ListFiles(const std::wstring& folder, std::vector<ListedFile>* out) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        const std::wstring path = folder + L"\\" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
                ListFiles(path, out);
        } else {
            ListedFile file;
            file.path = path;
            file.size =
                static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
            ReadScanFacts(folder, &file);
            out->push_back(file);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

struct HistoryRow {
    std::string type;
    std::wstring path;
    long long size;
};

class RowHistory : public ICleanHistorySink {
public:
    RowHistory() { m_previous = CleanHistory::SetSink(this); }
    ~RowHistory() override { CleanHistory::SetSink(m_previous); }
    BOOL AddCleanRecord(const std::string& type, const std::wstring& path,
                        long long size) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_rows.push_back({type, path, size});
        return TRUE;
    }
    void CommitAndClose() override {}
    std::vector<HistoryRow> Rows() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_rows;
    }

private:
    ICleanHistorySink* m_previous;
    std::mutex m_lock;
    std::vector<HistoryRow> m_rows;
};

std::wstring DirOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

class TraceIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        // Files before, between and after two subfolders, one of them of empty files.
        MakeFiles(m_dir.path(), 3, 10);
        ASSERT_TRUE(::CreateDirectoryW((m_dir / L"s1").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((m_dir / L"s2").c_str(), nullptr));
        MakeFiles(m_dir / L"s1", 2, 0);
        MakeFiles(m_dir / L"s2", 2, 300);
        ListFiles(m_dir.path(), &m_files);
        ASSERT_EQ(m_files.size(), 7u);
        ASSERT_TRUE(m_mgr->LoadRules(Rules(Item("ident", FileAtom(m_dir.path()))).c_str()));
        m_mgr->AddScanItem(L"ident");
        ASSERT_TRUE(RunScan(m_mgr, m_host));
    }
    void TearDown() override { m_mgr.EndPass(); }

    CTraceDataPtr Read(int index) {
        CTraceDataPtr trace;
        EXPECT_TRUE(m_mgr->GetTraceData(L"ident", index, &trace)) << index;
        return trace;
    }
    // The record is exactly what a file trace holds, and nothing more: where the file is, and
    // what the scan saw of it.
    void ExpectFileTrace(const CTraceDataPtr& trace, const ListedFile& file, BOOL checked) {
        ASSERT_TRUE(trace);
        EXPECT_EQ(trace->m_nType, 1);
        const std::map<std::wstring, std::wstring> fields = {
            {L"filepath", file.path},      {L"dirpath", DirOf(file.path)},
            {L"filename", NameOf(file.path)}, {L"scanplace", file.place},
            {L"filetime", file.fileTime},  {L"fileid", file.fileId}};
        EXPECT_EQ(trace->m_mapString, fields);
        const TraceStatMap counts = {{L"filecount", 1}, {L"filesize", file.size}};
        EXPECT_EQ(trace->m_mapNumber, counts);
        EXPECT_EQ(trace->m_bCheck, checked);
        EXPECT_FALSE(trace->m_bCleaned);
    }
    TraceStatMap Visible() {
        TraceStatMap totals;
        m_mgr->GetItemResult(L"ident", &totals, FALSE);
        return totals;
    }

    LastCleanLock m_lastClean;
    RecordingHost m_host;
    RecordingReports m_reports;
    RowHistory m_history;
    WyTest::TempDir m_dir{L"ident"};
    std::vector<ListedFile> m_files;
    Manager m_mgr;
};

TEST_F(TraceIdentity, RecordsAreTheFilesInListingOrderAndTheSameOnEveryRead) {
    const TraceStatMap all = {{L"filecount", 7}, {L"filesize", 3 * 10 + 2 * 300}};
    TraceStatMap scanTotals;  // the statistics step has added the names the item lacks
    m_mgr->GetItemResult(L"ident", &scanTotals, TRUE);
    TraceStatMap reported = all;
    reported[L"regcount"] = 0;
    reported[L"tracecount"] = 0;
    EXPECT_EQ(scanTotals, reported);
    EXPECT_EQ(Visible(), all);
    EXPECT_EQ(m_mgr->GetItemCheckState(L"ident"), 3);
    for (size_t i = 0; i < m_files.size(); ++i) {
        SCOPED_TRACE(i);
        const CTraceDataPtr first = Read(static_cast<int>(i));
        ExpectFileTrace(first, m_files[i], TRUE);
        EXPECT_EQ(Read(static_cast<int>(i)).get(), first.get()) << "read twice, one record";
    }
    CTraceDataPtr none;
    EXPECT_FALSE(m_mgr->GetTraceData(L"ident", 7, &none));
    EXPECT_FALSE(m_mgr->GetTraceData(L"ident", -1, &none));
    EXPECT_FALSE(none);
}

TEST_F(TraceIdentity, SelectionsByIndexHoldBeforeAndAfterARecordIsMade) {
    // Index 1 is deselected before any read, index 5 after one; index 3 is deselected and
    // selected again unread.
    const CTraceDataPtr fifth = Read(5);
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 1, FALSE));
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 5, FALSE));
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 3, FALSE));
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 3, TRUE));
    EXPECT_FALSE(m_mgr->SetTraceDataChecked(L"ident", 7, FALSE));
    EXPECT_FALSE(fifth->m_bCheck);
    EXPECT_EQ(m_mgr->GetItemCheckState(L"ident"), 2);
    ExpectFileTrace(Read(1), m_files[1], FALSE);
    ExpectFileTrace(Read(3), m_files[3], TRUE);

    ASSERT_TRUE(m_mgr->SetItemChecked(L"ident", FALSE));
    EXPECT_EQ(m_mgr->GetItemCheckState(L"ident"), 1);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(Read(i)->m_bCheck) << i;
    ASSERT_TRUE(m_mgr->SetItemChecked(L"ident", TRUE));
    EXPECT_EQ(m_mgr->GetItemCheckState(L"ident"), 3);
}

TEST_F(TraceIdentity, ACleanRemovesTheSelectedAndLeavesWhatTheHostSeesOfTheRest) {
    const CTraceDataPtr kept = Read(2);  // read before the clean, deselected
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 2, FALSE));
    ASSERT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 4, FALSE));  // never read
    ASSERT_TRUE(RunClean(m_mgr, m_host));

    std::vector<HistoryRow> expected;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const bool left = i == 2 || i == 4;
        EXPECT_EQ(WyTest::FileExists(m_files[i].path), left) << i;
        if (!left)
            expected.push_back({"File", m_files[i].path, static_cast<long long>(m_files[i].size)});
    }
    const std::vector<HistoryRow> rows = m_history.Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].type, expected[i].type) << i;
        EXPECT_EQ(rows[i].path, expected[i].path) << i;
        EXPECT_EQ(rows[i].size, expected[i].size) << i;
    }

    CTraceDataPtr gone;
    for (int i : {0, 1, 3, 5, 6}) EXPECT_FALSE(m_mgr->GetTraceData(L"ident", i, &gone)) << i;
    EXPECT_EQ(Read(2).get(), kept.get());
    ExpectFileTrace(kept, m_files[2], FALSE);
    ExpectFileTrace(Read(4), m_files[4], FALSE);
    const TraceStatMap left = {{L"filecount", 2}, {L"filesize", m_files[2].size + m_files[4].size}};
    EXPECT_EQ(Visible(), left);
    EXPECT_EQ(m_mgr->GetItemCheckState(L"ident"), 1);
    TraceStatMap cleanTotals;
    ASSERT_TRUE(m_mgr->GetItemCleanResult(L"ident", &cleanTotals));
    EXPECT_EQ(cleanTotals[L"filecount"], 2u);
    EXPECT_EQ(cleanTotals[L"filesize"], m_files[2].size + m_files[4].size);

    // A cleaned index is still addressed; a second clean removes nothing more, and the history
    // records nothing of a file that was gone before it.
    EXPECT_TRUE(m_mgr->SetTraceDataChecked(L"ident", 0, TRUE));
    EXPECT_FALSE(m_mgr->GetTraceData(L"ident", 0, &gone));
    ASSERT_TRUE(RunClean(m_mgr, m_host));
    EXPECT_EQ(m_history.Rows().size(), expected.size());
    EXPECT_TRUE(WyTest::FileExists(m_files[2].path));
    EXPECT_TRUE(WyTest::FileExists(m_files[4].path));
}

}  // namespace
