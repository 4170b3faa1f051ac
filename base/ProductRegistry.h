// ProductRegistry.h: the names of the product's registry keys and values, one list for the
// engine, the suite's libraries and the host. Key paths are relative to the root key named
// beside each; the registry compares them without case.
#pragma once

namespace WyRegistry {

// The product's key: under HKEY_LOCAL_MACHINE (the 64-bit view on 64-bit Windows) it holds the
// installation's values, under HKEY_CURRENT_USER the user's settings.
constexpr wchar_t kProductKey[] = L"Software\\Halvorn\\Sweepkit";
// HKEY_CURRENT_USER: the system-optimisation settings, where the cleaner keeps its last run.
constexpr wchar_t kSystemOptimizeKey[] = L"Software\\Halvorn\\Sweepkit\\SystemOptimize";
// HKEY_CURRENT_USER: the common configuration (the usage reports' switches and server among it).
constexpr wchar_t kConfigKey[] = L"Software\\Halvorn\\Sweepkit\\Config";

// HKEY_CURRENT_USER: the desktop app's window and the items the user ticked.
constexpr wchar_t kDesktopKey[] = L"Software\\Halvorn\\Sweepkit\\WyTraceClear";

// Values of the machine key.
constexpr wchar_t kInstallDir[] = L"InstallDir";  // REG_SZ or REG_EXPAND_SZ: the install folder
constexpr wchar_t kVersion[] = L"Version";        // REG_SZ: the installed build's version
constexpr wchar_t kSupplyId[] = L"SupplyID";      // REG_DWORD: the distribution channel
constexpr wchar_t kResMon[] = L"ResMon";          // "time:flag": the resource monitor switch
constexpr wchar_t kResInRtpSqlite[] = L"ResInRTP_Sqllite";  // "time:bytes" SQLite has in use

// Values of the user key.
constexpr wchar_t kLogLevel[] = L"LogLevel";    // REG_DWORD: the logging threshold
constexpr wchar_t kDebugMode[] = L"DebugMode";  // REG_DWORD: non-zero in debug mode

// Values of the desktop app's key.
constexpr wchar_t kWindowPlacement[] = L"WindowPlacement";  // REG_BINARY: a WINDOWPLACEMENT
constexpr wchar_t kTickedItems[] = L"TickedItems";          // REG_MULTI_SZ: item names
constexpr wchar_t kUntickedItems[] = L"UntickedItems";      // REG_MULTI_SZ: item names

// Value of the system-optimisation key: the start of the latest clean, seconds since 1970.
constexpr wchar_t kTraceLastCleanStartTime[] = L"TraceLastCleanStartTime";

// The stored start moves on only for a clean that starts at least this many seconds after it;
// until then the files used around the previous run are held back.
constexpr long long kTraceLastCleanMinUpdateSeconds = 360;

}  // namespace WyRegistry
