#!/usr/bin/env bash
# Demo seed: browser profiles of both families, made with the native sqlite3 from the committed
# fixtures (tests/support/browsers: the schemas the real browsers wrote, with synthetic rows):
# Chrome's "Default" and "Profile 1" and Edge's "Default" as their Local State lists them, and a
# Firefox profile that profiles.ini names, with its local part; each with the files the browsers
# keep beside their databases (bookmarks, sessions, caches, site storage). Prints nothing unless
# it fails.
set -euo pipefail

command -v sqlite3 >/dev/null || { echo "60-browsers.sh: sqlite3 is missing (scripts/setup installs it)" >&2; exit 1; }

top="$(cd "$(dirname "$0")/../.." && pwd)"
fixtures="$top/tests/support/browsers"
# The prefix's folders, resolved and checked by scripts/demo.
local_appdata="$DEMO_LOCAL_APPDATA"
roaming_appdata="$DEMO_APPDATA"

# database FILE SCHEMA [ROWS]: the schema's header first (page size, WAL) and after it (user
# version, the meta rows the browser checks), as BrowserProfileKit applies them in the tests.
database() {
  local file="$1" schema="$fixtures/$2.sql" rows="${3:-}"
  mkdir -p "$(dirname "$file")"
  rm -f "$file" "$file-journal" "$file-wal" "$file-shm"
  {
    sed -n 's/^--.*page_size \([0-9]*\).*/PRAGMA page_size=\1;/p' "$schema"
    if grep -q '^-- file format: WAL' "$schema"; then echo 'PRAGMA journal_mode=WAL;'; fi
    cat "$schema"
    sed -n 's/^--.*user_version \([0-9]*\).*/PRAGMA user_version=\1;/p' "$schema"
    sed -n 's/^--   \(INSERT INTO meta.*\)$/\1/p' "$schema"
    if [ -n "$rows" ]; then cat "$fixtures/$rows.sql"; fi
  } | sqlite3 -batch -bail "$file" >/dev/null
}

# file PATH BYTES: a file of that many bytes.
file() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/urandom > "$1"
}

chromium_profile() {  # FOLDER, then "rows" for the fixtures' rows
  local folder="$1" rows="${2:-}" pair name schema
  for pair in "History:History" "Favicons:Favicons" "Top Sites:Top_Sites" "Shortcuts:Shortcuts" \
              "Network Action Predictor:Network_Action_Predictor" "Web Data:Web_Data" \
              "Network/Cookies:Cookies"; do
    name="${pair%%:*}" schema="${pair#*:}"
    database "$folder/$name" "chromium-$schema" ${rows:+"rows-chromium-$schema"}
    : > "$folder/$name-journal"
  done
  if [ -z "$rows" ]; then
    sqlite3 -batch -bail "$folder/History" \
      "INSERT INTO urls(id,url,title,visit_count,typed_count,last_visit_time,hidden) VALUES (1,'https://shop.example.net/cart','Cart',1,1,13443350000000000,0);
       INSERT INTO visits(id,url,visit_time,from_visit,transition) VALUES (1,1,13443350000000000,0,939524097);"
    return
  fi
  printf '%s' '{"roots":{"bookmark_bar":{"children":[{"name":"Today","type":"url","url":"https://news.example.com/today"}],"type":"folder"},"other":{"children":[],"type":"folder"}},"version":1}' \
    > "$folder/Bookmarks"
  file "$folder/Sessions/Session_13443350390587973" 27324
  file "$folder/Sessions/Tabs_13443350422962329" 8902
  file "$folder/Cache/Cache_Data/index" 24
  file "$folder/Cache/Cache_Data/0702bc0f39683f38_0" 48213
  file "$folder/Code Cache/js/index" 24
  file "$folder/GPUCache/data_1" 270336
  file "$folder/Local Storage/leveldb/000003.log" 1500
}

local_state() {  # USER-DATA PROFILE...
  local folder="$1" cache="" name
  shift
  for name in "$@"; do cache="$cache${cache:+,}\"$name\":{\"name\":\"$name\"}"; done
  mkdir -p "$folder"
  printf '{"profile":{"info_cache":{%s},"last_used":"Default"}}' "$cache" > "$folder/Local State"
}

chrome="$local_appdata/Google/Chrome/User Data"
local_state "$chrome" Default "Profile 1"
chromium_profile "$chrome/Default" rows
chromium_profile "$chrome/Profile 1"
edge="$local_appdata/Microsoft/Edge/User Data"
local_state "$edge" Default
chromium_profile "$edge/Default" rows

firefox="$roaming_appdata/Mozilla/Firefox"
profile="Profiles/w7d1emo.default-release"
mkdir -p "$firefox"
printf '[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=%s\r\nDefault=1\r\n' \
  "$profile" > "$firefox/profiles.ini"
for name in places favicons cookies formhistory; do
  database "$firefox/$profile/$name.sqlite" "firefox-$name" "rows-firefox-$name"
done
: > "$firefox/$profile/places.sqlite-wal"  # as the browser leaves it when it quits
file "$firefox/$profile/sessionstore.jsonlz4" 3172
file "$firefox/$profile/storage/default/https+++news.example.com/ls/data.sqlite" 4096
file "$local_appdata/Mozilla/Firefox/$profile/cache2/entries/0A1B2C3D4E5F" 52000
file "$local_appdata/Mozilla/Firefox/$profile/startupCache/startupCache.8.little" 300000

# Everything older than the engine's recent-file guard.
find "$chrome" "$edge" "$firefox" "$local_appdata/Mozilla" -type f -exec touch -a -m -d '2 hours ago' {} +
