#!/usr/bin/env bash
# Demo seed: the Windows activity history, made with the native sqlite3 in the demo prefix's
# profile folder, as the default rules' "sqlite" items find it (the browsers' databases are
# 60-browsers.sh's). Prints nothing unless it fails.
set -euo pipefail

command -v sqlite3 >/dev/null || { echo "50-sqlite.sh: sqlite3 is missing (scripts/setup installs it)" >&2; exit 1; }

# The prefix's folders, resolved and checked by scripts/demo.
local_appdata="$DEMO_LOCAL_APPDATA"

fresh_db() {  # path, then SQL on stdin
  mkdir -p "$(dirname "$1")"
  rm -f "$1" "$1-journal" "$1-wal" "$1-shm"
  sqlite3 -batch -bail "$1"
  touch -a -m -d '2 hours ago' "$1"
}

fresh_db "$local_appdata/ConnectedDevicesPlatform/L.demo/ActivitiesCache.db" <<SQL
CREATE TABLE Activity(Id GUID PRIMARY KEY NOT NULL, AppId TEXT NOT NULL, Payload BLOB,
  ActivityType INT NOT NULL, StartTime DATETIME, EndTime DATETIME);
CREATE TABLE ActivityOperation(OperationOrder INTEGER PRIMARY KEY ASC NOT NULL, Id GUID NOT NULL,
  OperationType INT NOT NULL, AppId TEXT NOT NULL, StartTime DATETIME);
INSERT INTO Activity VALUES(X'0011223344556677889900AABBCCDDEEFF','[{"application":"notepad.exe","platform":"win32"}]',
  '{"displayText":"salary-review.txt"}',5,$(date +%s),$(date +%s));
INSERT INTO ActivityOperation VALUES(1,X'0011223344556677889900AABBCCDDEEFF',1,'notepad.exe',$(date +%s));
SQL
