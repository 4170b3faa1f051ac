// HostScanTest.cpp: "wytrace scan" and "wytrace clean" end to end on files of a fresh folder:
// the table, the JSON document (names outside ASCII included), --keep, and the confirmation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::wstring HostExe() { return WyTest::ExeFolder() + L"\\wytrace.exe"; }

// Three files of 1000, 2000 and 3000 bytes, one named with a character outside the BMP, and a
// rules file with one item over their folder.
struct ScanFixture {
    ScanFixture() : dir(L"scan"), files(dir.path() + L"\\files") {
        CreateDirectoryW(files.c_str(), nullptr);
        names = {L"plain.tmp", L"caf\x00e9 \xd83d\xde00.tmp", L"it's & more.tmp"};
        for (size_t i = 0; i < names.size(); ++i) {
            const std::wstring path = files + L"\\" + names[i];
            ok = ok && WyTest::WriteFileBytes(path, std::string(1000 * (i + 1), 'x')) &&
                 AgeAccessTime(path);
        }
        const std::string rules =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace><filters>"
            "<filter name=\"noini\" column=\"filename\" relation=\"is\" value=\"desktop.ini\" "
            "action=\"exclude\"/></filters><tree>"
            "<node name=\"g\" type=\"group\"><title>Group</title><iconurl>i</iconurl>"
            "<node name=\"files\" type=\"item\" recommend=\"true\">"
            "<title>Scratch &quot;files&quot;</title><iconurl>i</iconurl>"
            "<atom type=\"file\" path=\"" + WyTest::ToUtf8(files) + "\" level=\"1\"/>"
            "</node></node></tree></trace>\n";
        ok = ok && WyTest::WriteFileBytes(dir / L"rules.xml", rules);
    }

    // Files touched around the previous run's start are not offered again; an access time far
    // in the past keeps these out of that rule, whatever other tests ran just before.
    static bool AgeAccessTime(const std::wstring& path) {
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        SYSTEMTIME old = {2001, 1, 1, 1, 12, 0, 0, 0};
        FILETIME time;
        bool done = SystemTimeToFileTime(&old, &time) &&
                    SetFileTime(file, nullptr, &time, &time);
        CloseHandle(file);
        return done;
    }

    WyTest::ProcessResult Run(const std::wstring& args, const std::string& input = "") const {
        return WyTest::RunProcess(
            L"\"" + HostExe() + L"\" " + args + L" --rules \"" + (dir / L"rules.xml") + L"\"",
            L"", input);
    }
    std::wstring Path(size_t i) const { return files + L"\\" + names[i]; }

    WyTest::TempDir dir;
    std::wstring files;
    std::vector<std::wstring> names;
    bool ok = true;
};

// A path as it must appear inside a JSON string: UTF-8, backslashes doubled.
std::string JsonPath(const std::wstring& path) {
    std::string out;
    for (char c : WyTest::ToUtf8(path)) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The one line of the output that holds the JSON document (progress lines share the stream).
std::string JsonLine(const std::string& output) {
    size_t start = output.find("\n{");
    start = output.compare(0, 1, "{") == 0 ? 0 : (start == std::string::npos ? start : start + 1);
    if (start == std::string::npos) return std::string();
    return output.substr(start, output.find('\n', start) - start);
}

// The "filepath" of the trace with the given index, searched from the section named by key.
std::wstring PathOfIndex(const std::string& json, const char* key, int index) {
    size_t at = json.find(std::string("\"") + key + "\":[");
    if (at == std::string::npos) return std::wstring();
    at = json.find("\"index\":" + std::to_string(index) + ",", at);
    if (at == std::string::npos) return std::wstring();
    const std::string field = "\"filepath\":\"";
    at = json.find(field, at);
    if (at == std::string::npos) return std::wstring();
    std::string value;
    for (size_t i = at + field.size(); i < json.size() && json[i] != '"'; ++i)
        value += json[i] == '\\' ? json[++i] : json[i];
    return WyTest::FromUtf8(value);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(HostScan, JsonDocumentHoldsItemsTotalsAndTraces) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"scan --json");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string json = JsonLine(run.output);
    ASSERT_FALSE(json.empty()) << run.output;
    for (const char* part : {"\"name\":\"files\"", "\"title\":\"Scratch \\\"files\\\"\"",
                             "\"group\":\"g\"", "\"filecount\":3", "\"filesize\":6000",
                             "\"stopped\":false"})
        EXPECT_TRUE(Contains(json, part)) << part << "\n" << json;
    for (size_t i = 0; i < fixture.names.size(); ++i)
        EXPECT_TRUE(Contains(json, "\"filepath\":\"" + JsonPath(fixture.Path(i)) + "\""))
            << WyTest::ToUtf8(fixture.names[i]) << "\n" << json;
}

TEST(HostScan, TableAndUnknownItems) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"scan files");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "Scratch \"files\"      3  5.9 KB         0      0\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "Total                3  5.9 KB         0      0\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "scanning files")) << run.output;  // progress, plain lines

    // An item named twice is scanned and shown once.
    run = fixture.Run(L"scan files files");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string row = "Scratch \"files\"      3  5.9 KB";
    const size_t first = run.output.find(row);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(row, first + 1), std::string::npos) << run.output;

    run = fixture.Run(L"scan files nosuch");
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.output, "no item named nosuch")) << run.output;
}

TEST(HostClean, KeptTraceStaysAndTheRestGoes) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"clean --json --yes --keep files:1");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string json = JsonLine(run.output);
    const std::wstring kept = PathOfIndex(json, "scanned", 1);
    ASSERT_FALSE(kept.empty()) << json;
    for (size_t i = 0; i < fixture.names.size(); ++i) {
        const bool isKept = fixture.Path(i) == kept;
        EXPECT_EQ(WyTest::FileExists(fixture.Path(i)), isKept) << WyTest::ToUtf8(fixture.names[i]);
    }
    EXPECT_TRUE(Contains(json, "\"cleaned\":true")) << json;
    EXPECT_TRUE(Contains(json, "\"total_removed\":{\"filecount\":2,")) << json;
    EXPECT_TRUE(PathOfIndex(json, "removed", 1).empty()) << "the kept trace is listed as removed";
}

TEST(HostClean, AsksBeforeRemoving) {
    struct Case {
        const char* input;
        DWORD exitCode;
        bool removed;
    };
    const Case cases[] = {{"n\n", 1, false}, {"", 1, false}, {"y\r\n", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ScanFixture fixture;
        ASSERT_TRUE(fixture.ok);
        WyTest::ProcessResult run = fixture.Run(L"clean", c.input);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(Contains(run.output, "Remove the 3 selected traces? [y/N]")) << run.output;
        for (size_t i = 0; i < fixture.names.size(); ++i)
            EXPECT_EQ(WyTest::FileExists(fixture.Path(i)), !c.removed);
    }
}

TEST(HostClean, UnknownKeptTraceRemovesNothing) {
    ScanFixture fixture;
    ASSERT_TRUE(fixture.ok);
    WyTest::ProcessResult run = fixture.Run(L"clean --yes --keep files:7");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    EXPECT_TRUE(Contains(run.output, "--keep files:7: no such trace")) << run.output;
    for (size_t i = 0; i < fixture.names.size(); ++i) EXPECT_TRUE(WyTest::FileExists(fixture.Path(i)));
}
