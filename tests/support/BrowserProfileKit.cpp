// BrowserProfileKit.cpp: browser profiles from the committed fixtures.
#include "support/BrowserProfileKit.h"

#include <cstdio>
#include <sstream>

#include "TraceAtoms/LevelDbLog.h"
#include "support/SqliteTestKit.h"
#include "support/TestSupport.h"

namespace BrowserKit {

namespace {

const char* const kChromiumDatabases[][2] = {
    {"History", "History"},
    {"Favicons", "Favicons"},
    {"Top Sites", "Top_Sites"},
    {"Shortcuts", "Shortcuts"},
    {"Network Action Predictor", "Network_Action_Predictor"},
    {"Web Data", "Web_Data"},
    {"Network\\Cookies", "Cookies"},
};
const char* const kFirefoxDatabases[] = {"places", "favicons", "cookies", "formhistory"};

// Another profile's site, so that a test can tell its data stays.
const char kChromiumOtherRows[] =
    "INSERT INTO urls(id,url,title,visit_count,typed_count,last_visit_time,hidden) VALUES "
    "(1,'https://shop.example.net/cart','Cart',1,1,13443350000000000,0);"
    "INSERT INTO visits(id,url,visit_time,from_visit,transition) VALUES "
    "(1,1,13443350000000000,0,939524097);";
const char kFirefoxOtherRows[] =
    "INSERT INTO moz_places(id,url,title,rev_host,visit_count,frecency,last_visit_date,guid,"
    "url_hash) VALUES (1,'https://shop.example.net/cart','Cart','ten.elpmaxe.pohs.',1,100,"
    "1798876800000000,'plcOTHER0001',0);"
    "INSERT INTO moz_historyvisits(id,from_visit,place_id,visit_date,visit_type) VALUES "
    "(1,0,1,1798876800000000,2);";

std::wstring Wide(const char* text) { return WyTest::FromUtf8(text); }

// The header of a schema fixture as statements: what SQLite needs before the schema (page
// size, WAL) and after it (user version, the meta rows the browser checks).
void ApplyHeader(const std::string& schema, std::string* before, std::string* after) {
    std::istringstream lines(schema);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 2, "--") != 0) continue;
        size_t at = line.find("page_size ");
        if (at != std::string::npos)
            *before += "PRAGMA page_size=" + std::to_string(atoi(line.c_str() + at + 10)) + ";";
        if (line.find("file format: WAL") != std::string::npos) *before += "PRAGMA journal_mode=WAL;";
        at = line.find("user_version ");
        if (at != std::string::npos)
            *after += "PRAGMA user_version=" + std::to_string(atoi(line.c_str() + at + 13)) + ";";
        at = line.find("INSERT INTO meta");
        if (at != std::string::npos) *after += line.substr(at) + "\n";
    }
}

bool ReadFixture(const std::wstring& name, std::string* text) {
    if (WyTest::ReadFileBytes(FixturePath(name + L".sql"), text)) return true;
    fprintf(stderr, "no fixture %ls\n", name.c_str());
    return false;
}

bool Run(const std::wstring& file, const std::string& sql, const std::wstring& what) {
    const int code = SqliteTest::Exec(file, sql);
    if (code == SQLITE_OK) return true;
    fprintf(stderr, "%ls: SQLite %d in %ls\n", file.c_str(), code, what.c_str());
    return false;
}

std::string Fixed(unsigned long long value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The browser's own copy of the two downloads (shared_proto_db, a LevelDB database), beside a
// record of another feature, as the browser writes them: one write batch a record.
bool MakeDownloadCopies(const std::wstring& folder) {
    const char* const puts[][2] = {
        {"37_DEFAULT_16", "segmentation state"},
        {"21_download,5c3baf6a-6921-47ff-b7ec-cc0b1b3661db",
         "https://files.example.net/report.pdf C:\\Users\\Public\\Downloads\\report.pdf"},
        {"21_download,9e1f0c44-0b8a-4a6e-9d1c-2f5b7c3d8e90",
         "https://online.mybank.com/statement.pdf C:\\Users\\Public\\Downloads\\statement.pdf"},
    };
    std::string log;
    unsigned long long sequence = 1;
    for (const auto& put : puts) {
        const std::string key = put[0], value = put[1];
        const std::string batch = Fixed(sequence++, 8) + Fixed(1, 4) + '\x01' +
                                  static_cast<char>(key.size()) + key + static_cast<char>(value.size()) + value;
        log += CLevelDbLog::AppendBytes(log.size(), batch);
    }
    // The manifest: the comparator, logs from number 3 on, nothing flushed yet.
    const std::string comparator = "leveldb.BytewiseComparator";
    const std::string edit = std::string("\x01") + static_cast<char>(comparator.size()) + comparator +
                             std::string("\x02\x03\x09\x00\x03\x04\x04\x00", 8);
    const std::wstring db = folder + L"\\shared_proto_db";
    return WyTest::WriteFileBytes(db + L"\\CURRENT", "MANIFEST-000002\n") &&
           WyTest::WriteFileBytes(db + L"\\MANIFEST-000002", CLevelDbLog::AppendBytes(0, edit)) &&
           WyTest::WriteFileBytes(db + L"\\LOCK", "") && WyTest::WriteFileBytes(db + L"\\000003.log", log);
}

bool MakeChromiumProfile(const std::wstring& folder, bool rows) {
    for (const auto& database : kChromiumDatabases) {
        const std::wstring file = folder + L"\\" + Wide(database[0]);
        const std::wstring schema = L"chromium-" + Wide(database[1]);
        const bool history = std::string(database[1]) == "History";
        if (!WyTest::WriteFileBytes(file, "") ||
            !MakeDatabase(file, schema, rows ? L"rows-" + schema : L"",
                          !rows && history ? kChromiumOtherRows : "") ||
            !WyTest::WriteFileBytes(file + L"-journal", "")) {  // as the browser leaves it
            return false;
        }
    }
    if (!rows) return true;
    // What the browser keeps as files: bookmarks, the open tabs, caches, site storage.
    const std::string bookmarks =
        "{\"roots\":{\"bookmark_bar\":{\"children\":[{\"name\":\"Today\",\"type\":\"url\","
        "\"url\":\"https://news.example.com/today\"}],\"type\":\"folder\"},\"other\":"
        "{\"children\":[],\"type\":\"folder\"}},\"version\":1}";
    return MakeDownloadCopies(folder) && WyTest::WriteFileBytes(folder + L"\\Bookmarks", bookmarks) &&
           WyTest::WriteFileBytes(folder + L"\\Sessions\\Session_13443350390587973",
                                  std::string("SNSS\x01\0\0\0", 8) + "https://news.example.com/today") &&
           WyTest::WriteFileBytes(folder + L"\\Sessions\\Tabs_13443350422962329",
                                  std::string("SNSS\x01\x00\x00\x00", 8) + std::string(500, 'x')) &&
           WyTest::WriteFileBytes(folder + L"\\Cache\\Cache_Data\\index", std::string(1000, 'i')) &&
           WyTest::WriteFileBytes(folder + L"\\Cache\\Cache_Data\\0702bc0f39683f38_0",
                                  std::string(2000, 'c')) &&
           WyTest::WriteFileBytes(folder + L"\\Cache\\Cache_Data\\index-dir\\the-real-index",
                                  std::string(100, 'r')) &&
           WyTest::WriteFileBytes(folder + L"\\Code Cache\\js\\index", std::string(24, 'j')) &&
           WyTest::WriteFileBytes(folder + L"\\GPUCache\\data_0", std::string(8192, 'g')) &&
           WyTest::WriteFileBytes(folder + L"\\Local Storage\\leveldb\\000003.log",
                                  std::string(300, 'l')) &&
           WyTest::WriteFileBytes(folder + L"\\Local Storage\\leveldb\\CURRENT", "MANIFEST-000001\n");
}

bool MakeFirefoxProfile(const std::wstring& folder, const std::wstring& local, bool rows) {
    for (const char* database : kFirefoxDatabases) {
        const std::wstring file = folder + L"\\" + Wide(database) + L".sqlite";
        const std::wstring schema = L"firefox-" + Wide(database);
        const bool places = std::string(database) == "places";
        if (!WyTest::WriteFileBytes(file, "") ||
            !MakeDatabase(file, schema, rows ? L"rows-" + schema : L"",
                          !rows && places ? kFirefoxOtherRows : "")) {
            return false;
        }
    }
    if (!rows) return true;
    // A browser that quit leaves its log empty beside each WAL database.
    return WyTest::WriteFileBytes(folder + L"\\places.sqlite-wal", "") &&
           WyTest::WriteFileBytes(folder + L"\\favicons.sqlite-wal", "") &&
           WyTest::WriteFileBytes(folder + L"\\cookies.sqlite-wal", "") &&
           WyTest::WriteFileBytes(folder + L"\\sessionstore.jsonlz4",
                                  std::string("mozLz40\0", 8) + std::string(400, 's')) &&
           WyTest::WriteFileBytes(folder + L"\\sessionstore-backups\\recovery.baklz4",
                                  std::string("mozLz40\0", 8) + std::string(200, 'b')) &&
           WyTest::WriteFileBytes(folder + L"\\storage\\default\\https+++news.example.com\\ls\\data.sqlite",
                                  std::string(4096, 'd')) &&
           WyTest::WriteFileBytes(local + L"\\cache2\\entries\\0A1B2C3D4E5F", std::string(5000, 'e')) &&
           WyTest::WriteFileBytes(local + L"\\startupCache\\startupCache.8.little",
                                  std::string(3000, 'u'));
}

}  // namespace

std::wstring FixturePath(const std::wstring& name) {
    std::wstring root = WY_SOURCE_DIR;
    if (!root.empty() && root[0] == L'/') root = L"Z:" + root;  // a Unix path through drive Z:
    for (wchar_t& c : root) {
        if (c == L'/') c = L'\\';
    }
    return root + L"\\tests\\support\\browsers\\" + name;
}

bool MakeDatabase(const std::wstring& file, const std::wstring& schema, const std::wstring& rows,
                  const std::string& more) {
    std::string schemaText, rowsText, before, after;
    if (!ReadFixture(schema, &schemaText) || (!rows.empty() && !ReadFixture(rows, &rowsText)))
        return false;
    ApplyHeader(schemaText, &before, &after);
    return Run(file, before, L"its header") && Run(file, schemaText, schema) &&
           Run(file, after, L"its meta rows") && (rows.empty() || Run(file, rowsText, rows)) &&
           (more.empty() || Run(file, more, L"the test's rows"));
}

std::string LocalStateText(const std::vector<std::string>& names) {
    std::string cache;
    for (const std::string& name : names)
        cache += (cache.empty() ? "" : ",") + std::string("\"") + name + "\":{\"name\":\"Person\"}";
    return "{\"profile\":{\"info_cache\":{" + cache + "},\"last_used\":\"Default\"}}";
}

bool MakeChromiumUserData(const std::wstring& userData, const std::vector<std::wstring>& profiles) {
    std::vector<std::string> names;
    for (const std::wstring& profile : profiles) names.push_back(WyTest::ToUtf8(profile));
    if (!WyTest::WriteFileBytes(userData + L"\\Local State", LocalStateText(names))) return false;
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (!MakeChromiumProfile(userData + L"\\" + profiles[i], i == 0)) return false;
    }
    return true;
}

std::string ProfilesIniText(const std::vector<std::string>& paths) {
    std::string text = "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n";
    for (size_t i = 0; i < paths.size(); ++i) {
        const bool relative = paths[i].find(':') == std::string::npos;
        text += "\r\n[Profile" + std::to_string(i) + "]\r\nName=p" + std::to_string(i) +
                "\r\nIsRelative=" + (relative ? "1" : "0") + "\r\nPath=" + paths[i] + "\r\n";
    }
    return text;
}

bool MakeFirefoxRoot(const std::wstring& root, const std::wstring& local,
                     const std::vector<std::wstring>& profiles) {
    std::vector<std::string> paths;
    for (const std::wstring& profile : profiles) paths.push_back(WyTest::ToUtf8(profile));
    if (!WyTest::WriteFileBytes(root + L"\\profiles.ini", ProfilesIniText(paths))) return false;
    for (size_t i = 0; i < profiles.size(); ++i) {
        std::wstring relative = profiles[i];
        for (wchar_t& c : relative) {
            if (c == L'/') c = L'\\';
        }
        if (!MakeFirefoxProfile(root + L"\\" + relative, local + L"\\" + relative, i == 0))
            return false;
    }
    return true;
}

}  // namespace BrowserKit
