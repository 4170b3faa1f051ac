// FileAtomHistoryTests.cpp: the history clearing of the item "iehistory" through the system's
// Internet options.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/UniqueHandle.h"
#include "fileatom/FileAtomFixture.h"

namespace {

using namespace WyTest;

TEST_F(FileAtomTest, IeHistoryItemClearsThroughInternetOptions) {
    Make(L"h.txt");
    TestFileAtom atom;
    ASSERT_TRUE(ParseAtom(atom, Attr("path", Root()), L"iehistory"));
    atom.m_pCallBack = &m_callBack;
    ASSERT_TRUE(atom.Scan());
    EXPECT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_FALSE(FileExists(m_dir / L"h.txt"));

    // The system reports Windows 7 here: the shell starts the clearing.
    const DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) == 6 && HIBYTE(LOWORD(version)) <= 1) {
        EXPECT_TRUE(atom.ClearIEHistory());
    }
    // Later systems get it on a desktop of its own, which stays open while atoms live.
    atom.RunOnHiddenDesktop();
    UniqueDesktop desktop(OpenDesktopW(L"MyDesktop", 0, FALSE, DESKTOP_READOBJECTS));
    EXPECT_TRUE(desktop);
}

}  // namespace
