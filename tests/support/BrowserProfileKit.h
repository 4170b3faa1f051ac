// BrowserProfileKit.h: browser profiles for tests, made in a test's own folder from the
// committed fixtures (tests/support/browsers): each database from the schema the real browser
// wrote, with its header applied (WAL, page size, user version, the meta rows the browser
// checks), and the synthetic rows of that database.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace BrowserKit {

// A file of tests/support/browsers, as Wine reaches it.
std::wstring FixturePath(const std::wstring& name);

// Makes file from the schema fixture ("chromium-History") and, when given, a rows fixture
// ("rows-chromium-History"); more SQL after both. false (with the reason on stderr) on an error.
bool MakeDatabase(const std::wstring& file, const std::wstring& schema,
                  const std::wstring& rows = L"", const std::string& more = "");

// A Chromium "User Data" folder whose Local State lists the profiles. The first profile gets
// every database with the fixtures' rows, a Bookmarks file, sessions, caches and site storage;
// the others get the databases with a site of their own (shop.example.net).
bool MakeChromiumUserData(const std::wstring& userData, const std::vector<std::wstring>& profiles);
// The Local State text listing the names (as JSON keys, written as given).
std::string LocalStateText(const std::vector<std::string>& names);

// A Firefox folder (profiles.ini) with its local part: the first profile gets the fixtures'
// rows, a session and caches; the others a site of their own (shop.example.net). Paths are
// relative ("Profiles/x") as the browser writes them.
bool MakeFirefoxRoot(const std::wstring& root, const std::wstring& local,
                     const std::vector<std::wstring>& profiles);
// profiles.ini naming the profiles (Path= as given, IsRelative=1 unless the path has a drive).
std::string ProfilesIniText(const std::vector<std::string>& paths);

}  // namespace BrowserKit
