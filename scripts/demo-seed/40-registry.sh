#!/usr/bin/env bash
# Demo seed: registry recent lists, a VLC recent-media INI file and a Notepad++ history file,
# as the default rules find them. Run by scripts/demo with WINEPREFIX set; silent unless it fails.
set -euo pipefail

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
fail() { cat "$log" >&2; echo "40-registry.sh: $*" >&2; exit 1; }

explorer='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
applets='HKCU\Software\Microsoft\Windows\CurrentVersion\Applets'
add() {  # key value type data
  wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >>"$log" 2>&1 || fail "reg add $1 $2"
}
add "$explorer\\RunMRU" a REG_SZ 'notepad\1'
add "$explorer\\RunMRU" MRUList REG_SZ a
add "$explorer\\TypedPaths" url1 REG_SZ 'C:\Users\Public\Documents'
add "$explorer\\RecentDocs" MRUListEx REG_BINARY 00000000ffffffff
add "$explorer\\ComDlg32\\OpenSavePidlMRU\\txt" 0 REG_BINARY 14001f50e04fd020ea3a6910a2d808002b30309d
add "$explorer\\WordWheelQuery" 0 REG_BINARY 7200650070006f0072007400000000
add "$applets\\Wordpad\\Recent File List" File1 REG_SZ 'C:\Users\Public\Documents\letter.rtf'
add "$applets\\Paint\\Recent File List" File1 REG_SZ 'C:\Users\Public\Pictures\holiday.png'
add 'HKCU\Software\Microsoft\MediaPlayer\Player\RecentFileList' File0 REG_SZ 'C:\Users\Public\Music\song.mp3'
add 'HKCU\Software\Microsoft\MediaPlayer\Player\RecentURLList' URL0 REG_SZ 'http://example.invalid/stream'

appdata="$DEMO_APPDATA"  # resolved and checked by scripts/demo

mkdir -p "$appdata/vlc" "$appdata/Notepad++"
printf '[General]\r\nqt-privacy-ask=false\r\n[RecentsMRU]\r\nlist=file:///C:/Users/Public/Videos/trip.mkv\r\ntimes=0\r\n' \
  >"$appdata/vlc/vlc-qt-interface.ini"
cat >"$appdata/Notepad++/config.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<NotepadPlus>
    <GUIConfigs />
    <History nbMaxFile="10" inSubMenu="no" customLength="-1">
        <File filename="C:\Users\Public\Documents\notes.txt" />
        <File filename="C:\Users\Public\Documents\caf&#233;.txt" />
    </History>
</NotepadPlus>
XML
# Older than the engine's recent-file guard.
touch -a -m -d '2 hours ago' "$appdata/vlc/vlc-qt-interface.ini" "$appdata/Notepad++/config.xml"
