-- Chromium Default/Shortcuts: chromium/User Data/Default/Shortcuts
-- sqlite3 .schema of a copy of the file a real browser wrote (make-profiles).
-- file format: rollback journal; page_size 4096; user_version 0
-- Chromium reads its schema version from the meta table; a synthetic copy needs these rows:
--   INSERT INTO meta(key,value) VALUES('last_compatible_version','1');
--   INSERT INTO meta(key,value) VALUES('mmap_status','-1');
--   INSERT INTO meta(key,value) VALUES('version','2');
-- The sqlite_sequence / sqlite_stat1 lines are commented out: SQLite makes those tables itself
-- (for AUTOINCREMENT, and at ANALYZE) and refuses a CREATE of them.
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE omni_box_shortcuts(id VARCHAR PRIMARY KEY,text VARCHAR,fill_into_edit VARCHAR,url VARCHAR,document_type INTEGER,contents VARCHAR,contents_class VARCHAR,description VARCHAR,description_class VARCHAR,transition INTEGER,type INTEGER,keyword VARCHAR,last_access_time INTEGER,number_of_hits INTEGER);
