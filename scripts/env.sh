# Shared settings of the project's scripts (sourced, not run).
# The dependency cache lives outside the per-commit build tree so a fresh clone reuses it.
: "${WYTRACE_DEPS:=${XDG_CACHE_HOME:-$HOME/.cache}/wytrace-deps}"
: "${WYTRACE_BUILD:=$top/build}"
export WYTRACE_DEPS WYTRACE_BUILD
export WINEDEBUG=-all
export WINEPREFIX="${WYTRACE_PREFIX:-$WYTRACE_BUILD/wineprefix}"
export WINEARCH=win64
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
