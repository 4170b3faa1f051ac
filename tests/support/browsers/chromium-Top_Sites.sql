-- Chromium Default/Top Sites: chromium/User Data/Default/Top Sites
-- sqlite3 .schema of a copy of the file a real browser wrote (make-profiles).
-- file format: rollback journal; page_size 4096; user_version 0
-- Chromium reads its schema version from the meta table; a synthetic copy needs these rows:
--   INSERT INTO meta(key,value) VALUES('last_compatible_version','5');
--   INSERT INTO meta(key,value) VALUES('mmap_status','-1');
--   INSERT INTO meta(key,value) VALUES('version','5');
-- The sqlite_sequence / sqlite_stat1 lines are commented out: SQLite makes those tables itself
-- (for AUTOINCREMENT, and at ANALYZE) and refuses a CREATE of them.
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE top_sites(url TEXT NOT NULL PRIMARY KEY,url_rank INTEGER NOT NULL,title TEXT NOT NULL);
