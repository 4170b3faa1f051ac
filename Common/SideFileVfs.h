// SideFileVfs.h: CSideFileVfs, SQLite's long-path Windows file system with a check on the files
// SQLite opens and deletes by name beside a database: its rollback journal and its WAL log.
// Each must be where the system places the database itself (beside its final path), so that a
// folder swapped for a link while SQLite works cannot make it write, roll back from or delete a
// file beside another program's database. A side file elsewhere is not opened (the statement
// fails) and not deleted.
#pragma once

class CSideFileVfs {
public:
    // The file system's name for sqlite3_open_v2, registered on first use; null when SQLite
    // has no long-path file system to build on.
    static const char* Name();
};
