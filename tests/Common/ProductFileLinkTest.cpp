// ProductFileLinkTest.cpp: files the engine rewrites by name: the URL-cache index wipe and the
// clean-history database. Each, given a name that is a Unix link to a file elsewhere, must leave
// that file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "Common/LogExHolder.h"
#include "Common/SecurityUtils.h"
#include "Common/WyTraceSqlite3Log.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

class ProductFileLinkTest : public ::testing::Test {
protected:
    std::string Bytes(const std::wstring& path) {
        std::string bytes = "<gone>";
        WyTest::ReadFileBytes(path, &bytes);
        return bytes;
    }

    WyTest::TempDir m_dir{L"product"};
    WyTest::TempDir m_outside{L"victim"};
};

TEST_F(ProductFileLinkTest, TheIndexWipeLeavesWhatALinkLeadsTo) {
    const std::wstring victim = m_outside / L"victim.bin";
    const std::string text(20000, 'v');
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, text));
    const std::wstring index = m_dir / L"index.dat";
    WyTest::ScopedUnixLink link(index, victim);
    ASSERT_TRUE(link.made());
    EXPECT_FALSE(WipeUrlCacheIndex(index.c_str()));
    EXPECT_TRUE(text == Bytes(victim));

    // A real index beside it is still blanked.
    const std::wstring real = m_dir / L"real.dat";
    ASSERT_TRUE(WyTest::WriteFileBytes(real, text));
    EXPECT_TRUE(WipeUrlCacheIndex(real.c_str()));
    EXPECT_EQ(std::string(4, '\0'), Bytes(real).substr(36, 4));
}

TEST_F(ProductFileLinkTest, TheHistoryDatabaseTakesNoRowThroughALink) {
    // Another program's database with a table of the same name and a row the purge would take.
    const std::wstring victim = m_outside / L"other.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open16(victim.c_str(), &db));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(db,
                           "CREATE TABLE CleanHistory(IdofIndex INTEGER PRIMARY KEY, Type TEXT, "
                           "Path TEXT, FileSize INTEGER, Version INTEGER, Time NUMERIC);"
                           "INSERT INTO CleanHistory(Type,Path,Time) VALUES('File','old',"
                           "'2000-01-01');",
                           nullptr, nullptr, nullptr));
    sqlite3_close(db);
    const std::string before = Bytes(victim);

    const std::wstring file = m_dir / L"Tracecleanlist.dat";
    WyTest::ScopedUnixLink link(file, victim);
    ASSERT_TRUE(link.made());
    {
        CWyTraceSqlite3Log log(file);
        EXPECT_FALSE(log.AddCleanRecord("File", L"C:\\cleaned.txt", 1));
        log.CommitAndClose();
    }
    EXPECT_TRUE(before == Bytes(victim)) << Bytes(victim).size() << " bytes";
    EXPECT_TRUE(link.IsIntact());
}

TEST_F(ProductFileLinkTest, TheFaultStampIsNotWrittenThroughALink) {
    const std::wstring victim = m_outside / L"victim.bin";
    // Begins with an old stamp's bytes, so that a write through the link would be due.
    const std::string text = std::string(8, '\0') + "victim's own text";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, text));
    WyTest::ScopedUnixLink link(m_dir / L"LastException.dat", victim);
    ASSERT_TRUE(link.made());
    LONG faults = 0;
    // A stamp that cannot be written counts the fault as handled.
    EXPECT_EQ(EXCEPTION_EXECUTE_HANDLER,
              LogExHolder::DecideFault(false, faults, m_dir.path().c_str(),
                                       LogExHolder::CurrentTime()));
    EXPECT_TRUE(text == Bytes(victim));
    EXPECT_TRUE(link.IsIntact());
}

// A link whose target is missing: the target must not be made.
TEST_F(ProductFileLinkTest, ADanglingLinkMakesNoFileOutside) {
    const std::wstring missing = m_outside / L"missing.db";
    {
        WyTest::ScopedUnixLink link(m_dir / L"Tracecleanlist.dat", missing);
        ASSERT_TRUE(link.made());
        CWyTraceSqlite3Log log(m_dir / L"Tracecleanlist.dat");
        EXPECT_FALSE(log.AddCleanRecord("File", L"C:\\cleaned.txt", 1));
        log.CommitAndClose();
        EXPECT_FALSE(WyTest::FileExists(missing)) << "history database";
        EXPECT_TRUE(link.IsIntact()) << "history database";
    }
    {
        WyTest::ScopedUnixLink link(m_dir / L"LastException.dat", missing);
        ASSERT_TRUE(link.made());
        LONG faults = 0;
        LogExHolder::DecideFault(false, faults, m_dir.path().c_str(), LogExHolder::CurrentTime());
        EXPECT_FALSE(WyTest::FileExists(missing)) << "fault stamp";
    }
}

}  // namespace
