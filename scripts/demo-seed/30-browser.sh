#!/usr/bin/env bash
# Seeds the browser and clipboard traces of the demo: two typed addresses, three visited pages
# (one of them a local file, which is not offered) and text on the clipboard. Silent unless it
# fails.
set -euo pipefail

seed="$WYTRACE_BUILD/testlib/browserseed/WyBrowserSeed.exe"
if [ ! -f "$seed" ]; then
  echo "30-browser: $seed is missing (build first)" >&2
  exit 1
fi

# Output goes to a file, not a pipe: the server that wine starts would hold a pipe open (and
# make the caller wait) until it ends, and the clipboard's text ends with it.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run_seed() {
  if ! wine "$seed" "$@" </dev/null >"$log" 2>&1; then
    echo "30-browser: seeding failed ($*): $(cat "$log")" >&2
    exit 1
  fi
}

# The clipboard's text lasts as long as the prefix's server runs.
run_seed --typed "url1=http://news.example.org/" --typed "url2=www.example.com" \
  --visited "http://news.example.org/today.html" \
  --visited "https://shop.example.com/cart?item=42" \
  --visited "file:///C:/users/Public/notes.txt" \
  --clipboard "Meeting notes: the door code is 4711"
