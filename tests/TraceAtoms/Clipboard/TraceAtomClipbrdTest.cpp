// TraceAtomClipbrdTest.cpp: the clipboard atom on the prefix's one clipboard: empty, holding text,
// held open by another process's window, and emptied by a clean. The clipboard is shared by
// every process of the prefix, so these tests hold a resource lock of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TraceAtoms/TraceAtomClipbrd.h"
#include "WyTraceVocabulary.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"
#include "testlib/browserseed/ClipboardText.h"

using namespace WyTest;

namespace {

// Runs the clipboard atom against the real clipboard in three states: empty, holding text and held
// open by a helper process. Scans must tell these apart by result and trace count, and a clean
// must empty the clipboard and write one history row. Since the clipboard is shared state, the
// helper functions close it on every path after opening it, and the fixture empties it after each
// test.
bool EmptyTheClipboard() {
    if (!OpenClipboard(nullptr)) return false;
    const bool done = EmptyClipboard() != FALSE;
    CloseClipboard();
    return done;
}

// Returns -1 when the clipboard cannot be opened, so that state is not mistaken for 0, an empty
// clipboard. Each call takes the previous format and returns the next, with 0 at the end.
int CountFormats() {
    if (!OpenClipboard(nullptr)) return -1;
    int count = 0;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        ++count;
    CloseClipboard();
    return count;
}

// WyClipHolder.exe holding the clipboard open through its window until destroyed.
class CClipboardHolder {
public:
    CClipboardHolder()
        : m_ready(WyTest::UniqueName(L"clipready")), m_release(WyTest::UniqueName(L"cliprel")) {
        // Both events are created before the process starts, so their names exist when it receives
        // them on its command line. They are manual-reset events, so a signal stays set.
        m_hReady.reset(CreateEventW(nullptr, TRUE, FALSE, m_ready.c_str()));
        m_hRelease.reset(CreateEventW(nullptr, TRUE, FALSE, m_release.c_str()));
        std::wstring command = L"\"" + std::wstring(WY_TESTLIB_DIR) +
                               L"\\clipholder\\WyClipHolder.exe\" " + m_ready + L" " + m_release;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        // CreateProcessW may write to the command line, so it gets the string's own buffer and not
        // a constant.
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return;
        m_hProcess.reset(process.hProcess);
        CloseHandle(process.hThread);
        HANDLE waits[] = {m_hReady.get(), m_hProcess.get()};
        // Only the ready event, at index 0, counts as holding. If the process ends first or 30
        // seconds pass, the flag stays false and the test stops at its ASSERT.
        m_bHolding = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
    }
    // Asks the process to let go and waits up to 30 seconds for it to end, so the next clipboard
    // call does not meet a window that still holds it.
    ~CClipboardHolder() {
        if (m_hRelease) SetEvent(m_hRelease.get());
        if (m_hProcess) WaitForSingleObject(m_hProcess.get(), 30000);
    }
    bool holding() const { return m_bHolding; }

private:
    std::wstring m_ready, m_release;
    UniqueHandle m_hReady, m_hRelease, m_hProcess;
    bool m_bHolding = false;
};

class ClipboardAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_atom.m_strName = L"clipboard";
        m_atom.m_pCallBack = &m_callBack;
    }
    void TearDown() override { EmptyTheClipboard(); }

    CTraceAtomClipbrd m_atom;
    RecordingCallBack m_callBack;
    RecordingHistory m_history;
};

}  // namespace

TEST_F(ClipboardAtomTest, ScanTellsEmptyHoldingAndHeldOpenApart) {
    struct Case {
        const char* label;
        std::function<bool()> setUp;
        bool holdOpen;         // another process's window holds the clipboard during the scan
        BOOL scanResult;
        size_t traces;
    };
    // Windows offers copied text in further converted formats, hence the check for more than one.
    // The scan must still report a single trace. A held clipboard gives FALSE, where an empty one
    // gives TRUE with no traces.
    const Case cases[] = {
        {"empty", EmptyTheClipboard, false, TRUE, 0},
        {"text", [] { return WyTest::PutClipboardText(L"copied secret") && CountFormats() > 1; }, false, TRUE, 1},
        {"held open", [] { return WyTest::PutClipboardText(L"held text"); }, true, FALSE, 0},
    };
    // The same atom serves all cases. The held-open case follows one that left a trace and expects
    // none, so a scan has to drop old traces even when it fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.setUp());
        m_callBack.m_vecAdded.clear();
        BOOL result;
        if (c.holdOpen) {
            // The holder lives only in this block, so the clipboard is released before the results
            // are checked.
            CClipboardHolder holder;
            ASSERT_TRUE(holder.holding());
            result = m_atom.Scan();
        } else {
            result = m_atom.Scan();
        }
        EXPECT_EQ(c.scanResult, result);
        ASSERT_EQ(c.traces, m_atom.m_vecTrace.size());
        ASSERT_EQ(c.traces, m_callBack.m_vecAdded.size());
        if (c.traces == 0) continue;
        const CTraceData& trace = *m_atom.m_vecTrace[0];
        EXPECT_EQ(TRACE_CLIPBRD, trace.m_nType);
        EXPECT_EQ(L"true", trace.m_mapString.at(TraceField::kExist));
        EXPECT_EQ(1u, trace.m_mapNumber.at(TraceField::kTraceCount));
    }
}

TEST_F(ClipboardAtomTest, CleanEmptiesTheClipboardAndWritesOneHistoryRow) {
    ASSERT_TRUE(WyTest::PutClipboardText(L"to be cleaned"));
    ASSERT_TRUE(m_atom.Scan());
    ASSERT_EQ(1u, m_atom.m_vecTrace.size());

    EXPECT_TRUE(m_atom.Clean({{TraceField::kTraceCount, 1}}));

    // Zero also proves that the clean closed the clipboard, because CountFormats would give -1 if
    // it could not open it.
    EXPECT_EQ(0, CountFormats());
    EXPECT_TRUE(m_atom.m_vecTrace[0]->m_bCleaned);
    EXPECT_EQ(0u, m_atom.m_mapStat[TraceField::kTraceCount]);
    ASSERT_EQ(1u, m_history.m_vecRows.size());
    EXPECT_EQ("Clipbrd", m_history.m_vecRows[0].type);
    EXPECT_EQ(L"true", m_history.m_vecRows[0].path);
    ASSERT_TRUE(m_atom.Scan());
    EXPECT_TRUE(m_atom.m_vecTrace.empty());
}
