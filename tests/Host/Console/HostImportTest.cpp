// HostImportTest.cpp: "wytrace import" end to end: a winapp2.ini file and a folder of CleanerML
// cleaners written here, imported, listed and cleaned through wytrace.exe over the prefix's own
// user folders, with a victim beside every path the imported rules delete by: a file beside a
// wildcard's folder, a folder that still holds a file, a link at a wildcard's match, a program
// that is not installed, excluded files and values, and the keys the importer refuses.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "Host/HostFixture.h"
#include "support/UnixLinks.h"

using namespace WyHostTest;
using WyTest::FileExists;
using WyTest::ToUtf8;

namespace {

std::wstring LocalAppData() {
    wchar_t path[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

WyTest::ProcessResult Host(const std::wstring& args) {
    return WyTest::RunProcess(L"\"" + HostExe() + L"\" " + args);
}

// A folder of this test's own under the user's local application data, gone at the end.
struct AppFolder {
    AppFolder() : name(WyTest::UniqueName(L"WyImport")), root(LocalAppData() + L"\\" + name) {}
    ~AppFolder() { WyTest::RemoveTree(root); }
    bool Make(const std::wstring& relative) const {
        const std::wstring path = root + L"\\" + relative;
        return WyTest::WriteFileBytes(path, "data") && AgeAccessTime(path);
    }
    std::wstring name, root;
};

bool SetValue(HKEY parent, const std::wstring& subKey, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"v"), 4) ==
                     ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

bool HasValue(const std::wstring& subKey, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool has =
        RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return has;
}

}  // namespace

TEST(HostImport, Winapp2EntriesScanAndCleanWithEverySafety) {
    AppFolder app;
    WyTest::TempDir dir(L"import");
    WyTest::ScratchKey key(L"import");
    for (const wchar_t* file : {L"Cache\\a.tmp", L"Cache\\keep.db", L"Cache\\sub\\b.tmp",
                                L"Profiles\\p1\\Logs\\x.log", L"Profiles\\p1\\Logs\\LOCK",
                                L"Profiles\\p1\\beside.txt", L"Absent\\z.tmp"})
        ASSERT_TRUE(app.Make(file)) << ToUtf8(file);
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"victim\\Logs\\v.log", "precious"));
    WyTest::UnixLinks links;
    links.Add(app.root + L"\\Profiles\\p2", dir / L"victim");  // a link at a wildcard's match
    ASSERT_TRUE(links.Make());
    const std::wstring recent = key.subKey() + L"\\Recent";
    ASSERT_TRUE(SetValue(HKEY_CURRENT_USER, recent, L"v1"));
    ASSERT_TRUE(SetValue(HKEY_CURRENT_USER, recent + L"\\Pinned", L"p"));

    const std::wstring local = L"%LocalAppData%\\" + app.name;
    const std::wstring ini =
        L"; made for this test\r\n"
        L"[WyImp App *]\r\nLangSecRef=3021\r\nDetectFile=" + local + L"\r\n"
        L"FileKey1=" + local + L"\\Cache|*|RECURSE\r\n"
        L"FileKey2=" + local + L"\\Profiles\\*\\Logs|*.log;LOCK|REMOVESELF\r\n"
        L"FileKey3=%LocalAppData%|*\r\n"
        L"RegKey1=HKCU\\" + recent + L"\r\n"
        L"ExcludeKey1=FILE|" + local + L"\\Cache\\|keep.db\r\n"
        L"ExcludeKey2=REG|HKCU\\" + recent + L"\\Pinned\r\n\r\n"
        L"[WyImp Absent *]\r\nLangSecRef=3021\r\nDetectFile=" + local + L"-not-installed\r\n"
        L"FileKey1=" + local + L"\\Absent|*\r\n\r\n"
        L"[WyImp Nothing *]\r\nFileKey1=%WinDir%|*.*\r\n";
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"winapp2.ini", "\xEF\xBB\xBF" + ToUtf8(ini)));
    const std::wstring rules = dir / L"rules.xml";
    const std::wstring source = L"\"" + (dir / L"winapp2.ini") + L"\" --out \"" + rules + L"\"";

    WyTest::ProcessResult run = Host(L"import winapp2 " + source);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "Imported 2 of 3 entries")) << run.output;
    EXPECT_TRUE(Contains(run.output, "FileKey3=%LocalAppData%|*: the pattern * would take "
                                     "everything in %LocalAppData%")) << run.output;
    EXPECT_TRUE(Contains(run.output, "WyImp Nothing *: none of its FileKey and RegKey"))
        << run.output;
    run = Host(L"import winapp2 --json " + source);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(JsonLine(run.output),
                         "\"entries\":3,\"items\":2,\"whole\":1,\"part\":1,\"none\":1"))
        << run.output;
    EXPECT_EQ(Host(L"check-rules \"" + rules + L"\"").exitCode, 0u);

    // The absent program's item is not offered, and says so with --all.
    run = Host(L"list --rules \"" + rules + L"\"");
    EXPECT_TRUE(Contains(run.output, "[item]  WyImp App")) << run.output;
    EXPECT_FALSE(Contains(run.output, "WyImp Absent")) << run.output;
    EXPECT_TRUE(Contains(run.output, "1 more not offered")) << run.output;
    run = Host(L"list --all --rules \"" + rules + L"\"");
    EXPECT_TRUE(Contains(run.output, "WyImp Absent\"  recommended  atoms: 1  [absent"))
        << run.output;

    run = Host(L"clean --all --yes --rules \"" + rules + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(
        Contains(run.output, "Not offered, their programs are not on this machine: WyImp Absent"))
        << run.output;
    for (const wchar_t* gone : {L"Cache\\a.tmp", L"Cache\\sub\\b.tmp", L"Cache\\sub",
                                L"Profiles\\p1\\Logs"})
        EXPECT_FALSE(FileExists(app.root + L"\\" + gone)) << ToUtf8(gone);
    for (const wchar_t* kept : {L"Cache\\keep.db", L"Profiles\\p1\\beside.txt", L"Absent\\z.tmp"})
        EXPECT_TRUE(FileExists(app.root + L"\\" + kept)) << ToUtf8(kept);
    std::string bytes;
    EXPECT_TRUE(WyTest::ReadFileBytes(dir / L"victim\\Logs\\v.log", &bytes) && bytes == "precious");
    EXPECT_FALSE(HasValue(recent, L"v1"));
    EXPECT_TRUE(HasValue(recent + L"\\Pinned", L"p"));
}

TEST(HostImport, CleanerMlFolderOfCleaners) {
    AppFolder app;
    WyTest::TempDir dir(L"importcml");
    ASSERT_TRUE(app.Make(L"cache\\c1.bin"));
    ASSERT_TRUE(app.Make(L"cache\\deep\\c2.bin"));
    ASSERT_TRUE(app.Make(L"logs\\keep.log"));
    ASSERT_TRUE(app.Make(L"logs\\drop.log"));
    const std::string local = "$localappdata\\" + ToUtf8(app.name);
    const std::string maker =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cleaner id=\"wymaker\" os=\"windows\">"
        "<label>Wy Maker</label><running type=\"exe\">wymaker.exe</running><option "
        "id=\"cache\"><label>Cache</label><description>Delete the "
        "cache</description><action command=\"delete\" search=\"walk.all\" path=\"" +
        local +
        "\\cache\"/></option><option id=\"logs\"><label>Logs</label><description>Delete logs"
        "</description><warning>Logs help support</warning><action command=\"delete\" "
        "search=\"walk.files\" path=\"" +
        local +
        "\\logs\" regex=\"\\.log$\" nregex=\"^keep\"/>"
        "</option><option id=\"absent\"><label>Absent</label><description>x</description>"
        "<action search=\"walk.files\" path=\"" +
        local + "-not-installed\"/></option></cleaner>";
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"cleaners\\maker.xml", maker));
    ASSERT_TRUE(
        WyTest::WriteFileBytes(dir / L"cleaners\\linux.xml",
                               "<cleaner id=\"lx\" os=\"linux\"><label>L</label></cleaner>"));
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"cleaners\\junk.xml", "not xml at all"));
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"cleaners\\readme.txt", "no cleaner"));
    const std::wstring rules = dir / L"cml.xml";

    WyTest::ProcessResult run =
        Host(L"import cleanerml \"" + (dir / L"cleaners") + L"\" --out \"" + rules + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "Imported 3 of 5 entries")) << run.output;
    EXPECT_TRUE(Contains(run.output, "junk.xml: not a CleanerML document")) << run.output;
    EXPECT_TRUE(Contains(run.output, "lx: a cleaner for another system (os=linux)")) << run.output;
    run = Host(L"check-rules \"" + rules + L"\"");
    EXPECT_TRUE(Contains(run.output, "0 errors, 0 warnings")) << run.output;
    std::string document;
    ASSERT_TRUE(WyTest::ReadFileBytes(rules, &document));
    EXPECT_TRUE(Contains(document, "name=\"wymaker.cache\" type=\"item\" recommend=\"true\" "
                                   "process=\"wymaker.exe\"")) << document;

    run = Host(L"clean --yes --rules \"" + rules + L"\" wymaker");  // the group: its recommended
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, "Not recommended, left out: wymaker.logs")) << run.output;
    EXPECT_FALSE(FileExists(app.root + L"\\cache\\deep"));
    EXPECT_TRUE(FileExists(app.root + L"\\cache"));  // walk.all leaves its own folder
    EXPECT_TRUE(FileExists(app.root + L"\\logs\\drop.log"));
    run = Host(L"clean --yes --rules \"" + rules + L"\" wymaker.logs");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(FileExists(app.root + L"\\logs\\drop.log")) << run.output;
    EXPECT_TRUE(FileExists(app.root + L"\\logs\\keep.log"));

    // Nothing to import: nothing written, and said so.
    run = Host(L"import cleanerml \"" + (dir / L"cleaners\\linux.xml") + L"\" --out \"" +
               (dir / L"none.xml") + L"\"");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_FALSE(FileExists(dir / L"none.xml"));
    EXPECT_EQ(Host(L"import winapp2").exitCode, 2u);
    EXPECT_EQ(Host(L"import other \"" + rules + L"\"").exitCode, 2u);
}
