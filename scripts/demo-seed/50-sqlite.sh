#!/usr/bin/env bash
# Demo seed: browser history and form databases (two Chrome profiles, Edge, Firefox) and the
# Windows activity history, made with the native sqlite3 in the demo prefix's profile folders,
# as the default rules' "sqlite" items find them. Prints nothing unless it fails.
set -euo pipefail

command -v sqlite3 >/dev/null || { echo "50-sqlite.sh: sqlite3 is missing (scripts/setup installs it)" >&2; exit 1; }

# The prefix's folders, resolved and checked by scripts/demo.
local_appdata="$DEMO_LOCAL_APPDATA"
roaming_appdata="$DEMO_APPDATA"

# Chrome time: microseconds since 1601.
chrome_now=$(( ($(date +%s) + 11644473600) * 1000000 ))
unix_us=$(( $(date +%s) * 1000000 ))

fresh_db() {  # path, then SQL on stdin
  mkdir -p "$(dirname "$1")"
  rm -f "$1" "$1-journal" "$1-wal" "$1-shm"
  sqlite3 -batch -bail "$1"
  touch -a -m -d '2 hours ago' "$1"
}

chromium_profile() {  # profile folder, a word that tells the profiles apart
  fresh_db "$1/History" <<SQL
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
INSERT INTO meta VALUES('version','63');
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title LONGVARCHAR,
  visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER DEFAULT 0 NOT NULL,
  last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits(id INTEGER PRIMARY KEY, url INTEGER NOT NULL, visit_time INTEGER NOT NULL,
  from_visit INTEGER, transition INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE downloads(id INTEGER PRIMARY KEY, guid VARCHAR NOT NULL, current_path LONGVARCHAR,
  target_path LONGVARCHAR, start_time INTEGER, received_bytes INTEGER, total_bytes INTEGER);
CREATE TABLE keyword_search_terms(keyword_id INTEGER NOT NULL, url_id INTEGER NOT NULL,
  term LONGVARCHAR NOT NULL, normalized_term LONGVARCHAR NOT NULL);
INSERT INTO urls VALUES(1,'https://www.example.org/','Example Domain',3,1,$chrome_now,0);
INSERT INTO urls VALUES(2,'https://news.example.com/$2/today','Today''s news',1,0,$chrome_now,0);
INSERT INTO urls VALUES(3,'https://search.example.net/?q=holiday+flights+$2','holiday flights',1,0,$chrome_now,0);
INSERT INTO visits VALUES(1,1,$chrome_now,0,805306368);
INSERT INTO visits VALUES(2,2,$chrome_now,1,805306368);
INSERT INTO visits VALUES(3,3,$chrome_now,0,805306369);
INSERT INTO downloads VALUES(1,'6f1d3c2e-$2','C:\\users\\Public\\Downloads\\statement-$2.pdf',
  'C:\\users\\Public\\Downloads\\statement-$2.pdf',$chrome_now,48213,48213);
INSERT INTO keyword_search_terms VALUES(2,3,'holiday flights $2','holiday flights $2');
SQL
  fresh_db "$1/Web Data" <<SQL
CREATE TABLE autofill(name VARCHAR, value VARCHAR, value_lower VARCHAR, date_created INTEGER,
  date_last_used INTEGER, count INTEGER DEFAULT 1, PRIMARY KEY (name, value));
INSERT INTO autofill VALUES('email','jane.doe.$2@example.org','jane.doe.$2@example.org',1700000000,1700000000,4);
INSERT INTO autofill VALUES('phone','+44 20 7946 0000','+44 20 7946 0000',1700000000,1700000000,2);
SQL
}

chromium_profile "$local_appdata/Google/Chrome/User Data/Default" chrome
chromium_profile "$local_appdata/Google/Chrome/User Data/Profile 1" work
chromium_profile "$local_appdata/Microsoft/Edge/User Data/Default" edge

firefox="$roaming_appdata/Mozilla/Firefox/Profiles/w7d1emo.default-release"
fresh_db "$firefox/places.sqlite" <<SQL
CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,
  visit_count INTEGER DEFAULT 0, last_visit_date INTEGER);
CREATE TABLE moz_bookmarks(id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
  parent INTEGER, title LONGVARCHAR);
CREATE TABLE moz_historyvisits(id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER,
  visit_date INTEGER, visit_type INTEGER);
CREATE TABLE moz_inputhistory(place_id INTEGER NOT NULL, input LONGVARCHAR NOT NULL,
  use_count INTEGER, PRIMARY KEY (place_id, input));
INSERT INTO moz_places VALUES(1,'https://www.example.org/','Example Domain',2,$unix_us);
INSERT INTO moz_places VALUES(2,'https://shop.example.com/basket','Basket',1,$unix_us);
INSERT INTO moz_bookmarks VALUES(1,1,1,2,'Example (bookmarked)');
INSERT INTO moz_historyvisits VALUES(1,0,1,$unix_us,1);
INSERT INTO moz_historyvisits VALUES(2,1,2,$unix_us,1);
INSERT INTO moz_inputhistory VALUES(2,'shop',1);
SQL
fresh_db "$firefox/formhistory.sqlite" <<SQL
CREATE TABLE moz_formhistory(id INTEGER PRIMARY KEY, fieldname TEXT NOT NULL, value TEXT NOT NULL,
  timesUsed INTEGER, firstUsed INTEGER, lastUsed INTEGER, guid TEXT);
INSERT INTO moz_formhistory VALUES(1,'searchbar-history','cheap flights to lisbon',2,$unix_us,$unix_us,'g1');
INSERT INTO moz_formhistory VALUES(2,'address-line1','221B Baker Street',1,$unix_us,$unix_us,'g2');
SQL

fresh_db "$local_appdata/ConnectedDevicesPlatform/L.demo/ActivitiesCache.db" <<SQL
CREATE TABLE Activity(Id GUID PRIMARY KEY NOT NULL, AppId TEXT NOT NULL, Payload BLOB,
  ActivityType INT NOT NULL, StartTime DATETIME, EndTime DATETIME);
CREATE TABLE ActivityOperation(OperationOrder INTEGER PRIMARY KEY ASC NOT NULL, Id GUID NOT NULL,
  OperationType INT NOT NULL, AppId TEXT NOT NULL, StartTime DATETIME);
INSERT INTO Activity VALUES(X'0011223344556677889900AABBCCDDEEFF','[{"application":"notepad.exe","platform":"win32"}]',
  '{"displayText":"salary-review.txt"}',5,$(date +%s),$(date +%s));
INSERT INTO ActivityOperation VALUES(1,X'0011223344556677889900AABBCCDDEEFF',1,'notepad.exe',$(date +%s));
SQL
