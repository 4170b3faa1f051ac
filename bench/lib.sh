# bench/lib.sh: what the benchmark scripts share. Sourced after the script has set top (the
# project folder):
#   bench_start WORK TARGET...  the bench prefix (build/bench-prefix, or WYTRACE_BENCH_PREFIX),
#                               the TARGETs built (the whole tree on a first run), the prefix's
#                               server started; WORK (a folder name on the prefix's drive C:) is
#                               made empty, and at exit removed with the server stopped. Sets
#                               work to its Unix path.
#   make_tree DIR N [aged]      N files of 100 bytes, 1,000 to a folder (FILES_PER_FOLDER
#                               when set); "aged": accessed two
#                               hours ago, out of the engine's guard for files of the last run
#   native CMD...               the wall-clock seconds a native command takes
#   field LINE KEY              the value of KEY in a line of "key=value" fields
#   median X...                 the median (the mean of the middle two for an even count)
#   ratio A B                   A / B to three places, "-" when B is not above 0

bench_start() {
  local name="$1"
  shift
  WYTRACE_PREFIX="${WYTRACE_BENCH_PREFIX:-${WYTRACE_BUILD:-$top/build}/bench-prefix}"
  export WYTRACE_PREFIX
  . "$top/scripts/env.sh"
  if [ -f "$WYTRACE_BUILD/CMakeCache.txt" ]; then
    cmake --build "$WYTRACE_BUILD" --target "$@" -- --no-print-directory >/dev/null
  else
    "$top/scripts/build"
  fi
  "$top/scripts/wine-prefix" "$WINEPREFIX"
  "$top/scripts/wine-server" start
  work="$WINEPREFIX/drive_c/$name"
  trap 'rm -rf "$work"; "$top/scripts/wine-server" stop' EXIT
  rm -rf "$work"
  mkdir -p "$work"
}

make_tree() {
  local dir="$1" left="$2" i=0 count per="${FILES_PER_FOLDER:-1000}"
  rm -rf "$dir"
  mkdir -p "$dir"
  while [ "$left" -gt 0 ]; do
    count=$(( left < per ? left : per ))
    mkdir "$dir/d$(printf %04d "$i")"
    (cd "$dir/d$(printf %04d "$i")" && head -c $(( count * 100 )) /dev/zero | split -b 100 -a 3 - f)
    left=$(( left - count ))
    i=$(( i + 1 ))
  done
  if [ "${3:-}" = aged ]; then
    find "$dir" -type f -exec touch -a -m -d '2 hours ago' {} +
  fi
}

native() {
  local start
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.4f", b - a }'
}
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
