# Seeds the file traces of the default rules into the demo prefix: temporary files (the user's
# and Windows'), recent documents, the thumbnail cache, crash dumps, error reports, and the
# browser's cache, cookies, history, tab-recovery and site-storage files.
# Every file gets access and change times two hours back, past the recent-file guard.
set -euo pipefail

# The prefix's folders, resolved and checked by scripts/demo.
temp="$DEMO_TEMP" appdata="$DEMO_APPDATA" local_appdata="$DEMO_LOCAL_APPDATA"
profile="$DEMO_PROFILE" windows="$DEMO_WINDOWS" cache="$DEMO_CACHE" cookies="$DEMO_COOKIES"
history="$DEMO_HISTORY"

# seed FILE BYTES: a file of that many bytes, aged.
seed() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/urandom > "$1"
  touch -a -m -d '2 hours ago' "$1"
}

seed "$temp/~DF3A1C.tmp" 16384
seed "$temp/setup-2024.log" 5200
seed "$temp/unpack/readme.txt" 900
seed "$appdata/Microsoft/Windows/Recent/Quarterly report.docx.lnk" 1400
seed "$appdata/Microsoft/Windows/Recent/holiday.jpg.lnk" 1200
seed "$local_appdata/CrashDumps/editor.exe.4120.dmp" 262144
seed "$local_appdata/Microsoft/Windows/WER/ReportArchive/AppCrash_editor.exe_1f2e/Report.wer" 3800
seed "$cache/Content.IE5/K3J9QX2L/index[1].htm" 24000
seed "$cache/Content.IE5/K3J9QX2L/logo[1].png" 8100
seed "$cookies/root@news.example[1].txt" 300
seed "$cookies/root@shop.example[2].txt" 420
seed "$history/History.IE5/MSHist012024/visited[1].dat" 2048
seed "$windows/Temp/msi4f2a.log" 3100
seed "$local_appdata/Microsoft/Windows/Explorer/thumbcache_96.db" 65536
seed "$local_appdata/Microsoft/Internet Explorer/Recovery/Active/{6D2F1A3B-0C4E-4B7A-9E51-2A8C7D3F1B60}.dat" 4096
seed "$profile/AppData/LocalLow/Microsoft/Internet Explorer/DOMStore/K3J9QX2L/shop.example[1].xml" 512
