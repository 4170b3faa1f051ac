// HostDocumentTest.cpp: documents through wytrace.exe: an INI file another program holds is
// left in place and said so, then cleaned as text once it is let go; a plan made before the
// document's folder was swapped for a link to a victim's folder cleans nothing of the victim's
// document of the same name.
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "support/LinkSwap.h"
#include "support/TestSupport.h"

namespace {

using WyHostTest::Contains;

const std::string kIni = "; recent files\r\n[Recent]\r\nFile1 = C:\\a.txt\r\n\r\nFile2=C:\\b.txt\r\n";

// A folder "docs" holding settings.ini, and rules with one item over it.
struct DocumentFixture {
    DocumentFixture() : dir(L"hostdoc"), docs(dir / L"docs") {
        CreateDirectoryW(docs.c_str(), nullptr);
        const std::string rules =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace><filters>"
            "<filter name=\"unused\" column=\"keyname\" relation=\"is\" value=\"x\" "
            "action=\"exclude\"/></filters><tree>"
            "<node name=\"g\" type=\"group\"><title>Group</title><iconurl>i</iconurl>"
            "<node name=\"recent\" type=\"item\" recommend=\"true\"><title>Recent</title>"
            "<iconurl>i</iconurl><atom type=\"ini\" path=\"" + WyTest::ToUtf8(docs) +
            "\" filename=\"settings.ini\"/></node></node></tree></trace>\n";
        ok = WyTest::WriteFileBytes(dir / L"rules.xml", rules) &&
             WyTest::WriteFileBytes(docs + L"\\settings.ini", kIni);
    }
    WyTest::ProcessResult Run(const std::wstring& args) const {
        return WyTest::RunProcess(L"\"" + WyHostTest::HostExe() + L"\" " + args + L" --rules \"" +
                                  (dir / L"rules.xml") + L"\"");
    }
    std::string Document() const {
        std::string text;
        WyTest::ReadFileBytes(docs + L"\\settings.ini", &text);
        return text;
    }

    WyTest::TempDir dir;
    std::wstring docs;
    bool ok = false;
};

TEST(HostDocuments, ADocumentInUseIsLeftInPlaceAndSaidSo) {
    DocumentFixture fixture;
    ASSERT_TRUE(fixture.ok);
    {
        UniqueFile held(CreateFileW((fixture.docs + L"\\settings.ini").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        const WyTest::ProcessResult run = fixture.Run(L"clean --yes");
        EXPECT_NE(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(Contains(run.output, "0 files removed, 2 left in place (in use)")) << run.output;
    }
    EXPECT_EQ(kIni, fixture.Document());
    const WyTest::ProcessResult run = fixture.Run(L"clean --yes");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ("; recent files\r\n[Recent]\r\n\r\n", fixture.Document());
}

TEST(HostDocuments, APlanCleansNothingOfAVictimBehindASwappedFolder) {
    DocumentFixture fixture;
    ASSERT_TRUE(fixture.ok);
    const std::wstring plan = fixture.dir / L"plan.json";
    WyTest::ProcessResult run = fixture.Run(L"scan --save \"" + plan + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"docs";
    ASSERT_TRUE(CreateDirectoryW(victim.c_str(), nullptr));
    ASSERT_TRUE(WyTest::WriteFileBytes(victim + L"\\settings.ini", kIni));
    {
        WyTest::CLinkSwap swapped(fixture.docs, victim);
        ASSERT_TRUE(swapped.Swap());
        run = fixture.Run(L"clean --yes --plan \"" + plan + L"\"");
        ASSERT_TRUE(swapped.Restore());
    }
    std::string after;
    ASSERT_TRUE(WyTest::ReadFileBytes(victim + L"\\settings.ini", &after));
    EXPECT_EQ(kIni, after) << run.output;
    EXPECT_EQ(kIni, fixture.Document());
}

}  // namespace
