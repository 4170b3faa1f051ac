#!/usr/bin/env bash
# Demo seed: the traces of "Quillpad", the made-up program of scripts/demo-winapp2.ini, which the
# demo imports: a cache (with a dictionary its entry keeps), session backups in folders of their
# own, logs and a registry list of recent files. Aged past the recent-file guard.
set -euo pipefail

local_appdata="$DEMO_LOCAL_APPDATA"  # resolved and checked by scripts/demo
quill="$local_appdata/Quillpad"

seed() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/urandom > "$1"
  touch -a -m -d '2 hours ago' "$1"
}
seed "$quill/quillpad.ini" 300
seed "$quill/Cache/dictionary.dat" 20000
seed "$quill/Cache/thumbs/page1.png" 4100
seed "$quill/Cache/thumbs/page2.png" 3900
seed "$quill/Sessions/morning/Backup/notes.txt.bak" 1200
seed "$quill/Sessions/evening/Backup/draft.tmp" 800
seed "$quill/Sessions/evening/layout.json" 200
seed "$quill/Logs/quillpad.log" 5000
seed "$quill/Logs/crash.dmp" 9000

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
key='HKCU\Software\Quillpad\Recent Files'
for n in 1 2; do
  wine reg add "$key" /v "File$n" /t REG_SZ /d "C:\\Users\\Public\\Documents\\chapter$n.txt" /f \
    >>"$log" 2>&1 || { cat "$log" >&2; echo "60-imported.sh: reg add failed" >&2; exit 1; }
done
