-- Chromium Default/Cookies: chromium/User Data/Default/Cookies
-- sqlite3 .schema of a copy of the file a real browser wrote (make-profiles).
-- file format: rollback journal; page_size 4096; user_version 0
-- Chromium reads its schema version from the meta table; a synthetic copy needs these rows:
--   INSERT INTO meta(key,value) VALUES('last_compatible_version','24');
--   INSERT INTO meta(key,value) VALUES('mmap_status','-1');
--   INSERT INTO meta(key,value) VALUES('version','24');
-- The sqlite_sequence / sqlite_stat1 lines are commented out: SQLite makes those tables itself
-- (for AUTOINCREMENT, and at ANALYZE) and refuses a CREATE of them.
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE cookies(creation_utc INTEGER NOT NULL,host_key TEXT NOT NULL,top_frame_site_key TEXT NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL,encrypted_value BLOB NOT NULL,path TEXT NOT NULL,expires_utc INTEGER NOT NULL,is_secure INTEGER NOT NULL,is_httponly INTEGER NOT NULL,last_access_utc INTEGER NOT NULL,has_expires INTEGER NOT NULL,is_persistent INTEGER NOT NULL,priority INTEGER NOT NULL,samesite INTEGER NOT NULL,source_scheme INTEGER NOT NULL,source_port INTEGER NOT NULL,last_update_utc INTEGER NOT NULL,source_type INTEGER NOT NULL,has_cross_site_ancestor INTEGER NOT NULL);
CREATE UNIQUE INDEX cookies_unique_index ON cookies(host_key, top_frame_site_key, has_cross_site_ancestor, name, path, source_scheme, source_port);
