// CleanHistoryRowTest.cpp: the clean-history row of each kind of trace; an address keeps only
// its site.
#include <gtest/gtest.h>

#include "TraceAtoms/CleanHistoryRow.h"
#include "support/TestDoubles.h"
#include "support/TraceBuilders.h"

using namespace WyTest;

TEST(CleanHistoryRow, EachTypeWritesItsKindPathAndSize) {
    struct Case {
        CTraceData* trace;
        const char* type;
        const wchar_t* path;
        long long size;
    };
    const Case cases[] = {
        {MakeTrace(TRACE_FILE, {{L"filepath", L"C:\\t\\a.log"}, {L"filename", L"a.log"}},
                   {{L"filesize", 4096}, {L"filecount", 1}}),
         "File", L"C:\\t\\a.log", 4096},
        {MakeTrace(TRACE_FILE, {{L"filepath", L"C:\\t\\empty"}}, {{L"filesize", 0}}), "File",
         L"C:\\t\\empty", 0},
        {MakeTrace(TRACE_REG, {{L"regpath", L"HKCU\\Software\\App"}, {L"regvalue", L"v"}},
                   {{L"regcount", 1}, {L"filesize", 9}}),
         "Reg", L"HKCU\\Software\\App", 0},
        {MakeTrace(TRACE_INI, {{L"filepath", L"C:\\a.ini"}, {L"appname", L"Recent"},
                               {L"keyname", L"File1"}}),
         "Ini", L"C:\\a.ini|Recent", 0},
        {MakeTrace(TRACE_SQLITE, {{L"filepath", L"C:\\h.db"}, {L"tablename", L"urls"}}), "Sqlite",
         L"C:\\h.db|urls", 0},
        {MakeTrace(TRACE_XML, {{L"filepath", L"C:\\r.xml"}, {L"nodepath", L"/root/item"},
                               {L"attribute", L"href"}, {L"value", L"x"}}),
         "Xml", L"C:\\r.xml|/root/itemhref", 0},
        {MakeTrace(TRACE_CLIPBRD, {{L"exist", L"true"}}, {{L"tracecount", 1}}), "Clipbrd",
         L"true", 0},
        {MakeTrace(TRACE_IEAUTOCOMPLETE, {{L"exist", L"true"}}), "IEAutoCompleteForm", L"true", 0},
        {MakeTrace(TRACE_IEHISTORYURL,
                   {{L"url", L"https://clinic.example.org/appointments?patient=p123"}}),
         "IEUrl", L"https://clinic.example.org", 0},
        // Fields the atom did not set read as empty.
        {MakeTrace(TRACE_INI, {}), "Ini", L"|", 0},
        {MakeTrace(TRACE_XML, {{L"filepath", L"C:\\r.xml"}, {L"nodepath", L"/a"}}), "Xml",
         L"C:\\r.xml|/a", 0},
    };
    for (const Case& c : cases) {
        CTraceDataPtr held(c.trace);
        CleanHistoryRow row;
        ASSERT_TRUE(MakeCleanHistoryRow(*c.trace, &row)) << c.type;
        EXPECT_EQ(c.type, row.strType);
        EXPECT_EQ(c.path, row.strPath) << c.type;
        EXPECT_EQ(c.size, row.llFileSize) << c.type;
    }
}

TEST(CleanHistoryRow, UnknownTypesWriteNothing) {
    RecordingHistory history;
    for (int type : {0, 99, -1}) {
        CTraceDataPtr trace(MakeTrace(type, {{L"filepath", L"C:\\x"}}));
        CleanHistoryRow row;
        row.strType = "untouched";
        EXPECT_FALSE(MakeCleanHistoryRow(*trace, &row)) << type;
        EXPECT_EQ("untouched", row.strType);
        TestAtom atom;
        atom.SaveCleanHistory(trace.get());
    }
    TestAtom atom;
    atom.SaveCleanHistory(nullptr);
    EXPECT_TRUE(history.m_vecRows.empty());
}

TEST(CleanHistoryRow, SaveCleanHistoryHandsTheRowToTheSink) {
    RecordingHistory history;
    CTraceDataPtr trace(MakeTrace(TRACE_SQLITE, {{L"filepath", L"C:\\h.db"},
                                                 {L"tablename", L"urls"}}));
    TestAtom atom;
    atom.SaveCleanHistory(trace.get());
    // The count has to hold before the first row is read by index.
    ASSERT_EQ(1u, history.m_vecRows.size());
    EXPECT_EQ("Sqlite", history.m_vecRows[0].type);
    EXPECT_EQ(L"C:\\h.db|urls", history.m_vecRows[0].path);
    EXPECT_EQ(0, history.m_vecRows[0].size);
}

// What is left of an address in the history every user of the machine can read.
TEST(CleanHistoryRow, AnAddressKeepsItsSchemeAndHostOnly) {
    const struct {
        const wchar_t* address;
        const wchar_t* site;
    } cases[] = {
        {L"https://clinic.example.org/appointments?patient=p123&condition=oncology",
         L"https://clinic.example.org"},
        {L"http://user:secret@host.test:8080/a#b", L"http://host.test"},
        {L"https://[::1]:8443/admin", L"https://[::1]"},
        {L"ftp://files.example.net", L"ftp://files.example.net"},
        {L"file:///C:/Users/me/diagnosis.pdf", L"file:"},
        {L"www.example.com/search?q=symptoms", L"www.example.com"},
        {L"HTTPS://Clinic.Example.ORG./x", L"https://clinic.example.org"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.site, SiteOfAddress(c.address)) << c.address;
}
