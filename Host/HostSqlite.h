// HostSqlite.h: the host's read-only questions to SQLite databases (a table's rows after a
// clean). Opened read-only through SQLite's long-path file system, waiting briefly for a lock.
#pragma once

#include <string>

namespace WyHostSqlite {

enum class RowAnswer { kRow, kNoRow, kUnknown };
// Whether the query gives a row; kUnknown when the database cannot be opened or read now (held
// by another program, not a database, gone).
RowAnswer HasRow(const std::wstring& path, const std::wstring& query);

}  // namespace WyHostSqlite
