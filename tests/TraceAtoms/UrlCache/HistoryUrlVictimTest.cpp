// HistoryUrlVictimTest.cpp: what the visited-page clean must not reach: a history entry made
// after the scan and one whose address only begins like a cleaned one, neither of them shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/UrlCacheEntries.h"
#include "TraceAtoms/TraceAotomIEHistoryUrl.h"
#include "WyTraceVocabulary.h"
#include "support/TestDoubles.h"
#include "support/PredefKeyOverride.h"
#include "support/TestSupport.h"

namespace {

TEST(HistoryUrlVictimTest, EntriesNotShownStay) {
    // The typed addresses that a scan reads and a clean deletes lie under this root, so the
    // override must be active before the atom is used.
    WyTest::CPredefKeyOverride user(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.active());
    const std::wstring token = WyTest::UniqueName(L"wyvictim");
    const std::wstring shown = L"http://" + token + L".test/page";
    // The address ".../page2" starts with all of ".../page", so a clean that matched by prefix
    // would remove it too.
    const std::wstring beside = shown + L"2";
    const std::wstring later = L"http://" + token + L".test/later";
    ASSERT_TRUE(BrowserTest::AddVisited(shown));

    CTraceAotomIEHistoryUrl atom;
    WyTest::RecordingCallBack callBack;
    WyTest::RecordingHistory history;
    atom.m_strName = L"ieaddresses";
    atom.m_pCallBack = &callBack;
    ASSERT_TRUE(atom.Scan());
    size_t own = 0;
    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        const bool mine = trace->m_mapString[TraceField::kUrl] == shown;
        // Selects the one address and deselects whatever else the scan found in the cache.
        trace->m_bCheck = mine;
        own += mine ? 1 : 0;
    }
    // Without exactly one selected trace, the checks after the clean would prove nothing.
    ASSERT_EQ(1u, own);
    ASSERT_TRUE(BrowserTest::AddVisited(beside));
    ASSERT_TRUE(BrowserTest::AddVisited(later));

    // The count passed is that of the scanned traces, not of the selected one.
    atom.Clean({{TraceField::kTraceCount, atom.m_vecTrace.size()}});

    EXPECT_FALSE(BrowserTest::HasVisited(shown));
    EXPECT_TRUE(BrowserTest::HasVisited(beside));
    EXPECT_TRUE(BrowserTest::HasVisited(later));
    // Expectations do not end the test, so this removal is reached even after one of them fails.
    for (const std::wstring& address : {shown, beside, later}) BrowserTest::RemoveVisited(address);
}

}  // namespace
