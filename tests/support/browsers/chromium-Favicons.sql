-- Chromium Default/Favicons: chromium/User Data/Default/Favicons
-- sqlite3 .schema of a copy of the file a real browser wrote (make-profiles).
-- file format: rollback journal; page_size 2048; user_version 0
-- Chromium reads its schema version from the meta table; a synthetic copy needs these rows:
--   INSERT INTO meta(key,value) VALUES('last_compatible_version','9');
--   INSERT INTO meta(key,value) VALUES('mmap_status','-1');
--   INSERT INTO meta(key,value) VALUES('version','9');
-- The sqlite_sequence / sqlite_stat1 lines are commented out: SQLite makes those tables itself
-- (for AUTOINCREMENT, and at ANALYZE) and refuses a CREATE of them.
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY,page_url LONGVARCHAR NOT NULL,icon_id INTEGER,page_url_type INTEGER DEFAULT 0);
CREATE TABLE favicons(id INTEGER PRIMARY KEY,url LONGVARCHAR NOT NULL,icon_type INTEGER DEFAULT 1);
CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY,icon_id INTEGER NOT NULL,last_updated INTEGER DEFAULT 0,image_data BLOB,width INTEGER DEFAULT 0,height INTEGER DEFAULT 0,last_requested INTEGER DEFAULT 0);
CREATE INDEX icon_mapping_page_url_idx ON icon_mapping(page_url);
CREATE INDEX icon_mapping_icon_id_idx ON icon_mapping(icon_id);
CREATE INDEX favicons_url ON favicons(url);
CREATE INDEX favicon_bitmaps_icon_id ON favicon_bitmaps(icon_id);
