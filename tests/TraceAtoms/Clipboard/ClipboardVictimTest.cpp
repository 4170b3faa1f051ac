// ClipboardVictimTest.cpp: what the clipboard clean must not reach: content copied after the
// scan, which the user was never shown.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/TestDoubles.h"
#include "testlib/browserseed/ClipboardText.h"
#include "TraceAtoms/TraceAtomClipbrd.h"
#include "WyTraceVocabulary.h"

namespace {

// Scans the clipboard, replaces its content and then cleans, expecting the newer content to
// survive. The helper asks for the first clipboard format, which is 0 when the clipboard is empty,
// and it also returns false when the clipboard cannot be opened.
bool HoldsData() {
    if (!OpenClipboard(nullptr)) return false;
    const bool holds = EnumClipboardFormats(0) != 0;
    CloseClipboard();
    return holds;
}

TEST(ClipboardVictimTest, ContentCopiedAfterTheScanStays) {
    CTraceAtomClipbrd atom;
    WyTest::RecordingCallBack callBack;
    WyTest::RecordingHistory history;
    atom.m_strName = L"clipboard";
    atom.m_pCallBack = &callBack;
    ASSERT_TRUE(WyTest::PutClipboardText(L"shown to the user"));
    ASSERT_TRUE(atom.Scan());
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    ASSERT_TRUE(WyTest::PutClipboardText(L"copied after the scan"));

    // The passed count matches the one trace from the scan, so the clean does have an item to work
    // on.
    atom.Clean({{TraceField::kTraceCount, 1}});

    EXPECT_TRUE(HoldsData());
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

}  // namespace
