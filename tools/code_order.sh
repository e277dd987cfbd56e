#!/usr/bin/env bash
# Records which of the desktop game's functions a start and a stretch of play run and writes
# their symbol names to app/ringfall.order, which the link of `ringfall` uses to lay those
# functions out together at the front of the game's code (RINGFALL_CODE_ORDER in CMakeLists.txt):
# a run then touches far fewer of the executable's code pages than when they lie spread over all
# of it. The game runs under valgrind's callgrind on a virtual display with the null sound
# device: the launcher's default start, then the endless level; this takes a few minutes.
#
# Rerun it after larger code changes. A name that no longer exists is skipped by the linker, and
# a function the file does not name is laid out after the named ones, so a stale file only costs
# memory, never correctness.
#
#   tools/code_order.sh [BUILD_DIR]     (default: build/release; needs its app/ringfall)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
game="$(readlink -f "$build/app/ringfall")"
[[ -x "$game" ]] || { echo "missing $build/app/ringfall: build the release preset" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "code_order.sh needs valgrind" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null XDG_CACHE_HOME="$work/cache"

record() {  # record NAME ARGS...: one callgrind profile of the game
  local name=$1
  shift
  xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind --demangle=no \
    --dump-instr=no --collect-jumps=no --smc-check=all-non-file \
    --callgrind-out-file="$work/$name.out" "$game" --data-dir "$work/data" --no-vsync "$@" \
    >/dev/null 2>"$work/$name.log" || { cat "$work/$name.log" >&2; exit 1; }
}
# Once outside the profile, so the profiled runs load their stored programs and generated art
# as every later start does.
xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$work/data" --no-vsync --frames 2 \
  >/dev/null 2>&1
xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$work/data" --no-vsync \
  --scene game --pref currentLevel=5 --frames 60 >/dev/null 2>&1
record launcher --frames 120
record play --scene game --pref currentLevel=5 --frames 120

# Functions of the game's own object with any cost of their own, in the order the profiles name
# them (the launcher's first), each once. Callgrind names an object or function in full the
# first time and by "(id)" afterwards; a "'N" suffix marks a recursion level.
awk -v exe="$game" '
  FNR == 1 { delete obs; delete fns; ob = ""; fn = "" }
  function name(text, table,    id, rest) {
    if (text !~ /^\(/) return text
    id = substr(text, 2, index(text, ")") - 2)
    rest = substr(text, index(text, ")") + 2)
    if (rest != "") table[id] = rest
    return table[id]
  }
  /^ob=/ { ob = name(substr($0, 4), obs); next }
  /^cob=/ { name(substr($0, 5), obs); next }
  /^fn=/ { fn = name(substr($0, 4), fns); next }
  /^cfn=/ { name(substr($0, 5), fns); next }
  /^[0-9+*-]/ {
    if (ob == exe && fn != "") {
      f = fn
      sub(/\047[0-9]+$/, "", f)
      if (!(f in seen)) { seen[f] = 1; print f }
    }
  }' "$work/launcher.out" "$work/play.out" >"$work/order"
# Only names the executable defines (callgrind may name a function by its address).
nm --defined-only "$game" | awk '$2 ~ /^[tTwW]$/ {print $3}' | sort -u >"$work/defined"
awk 'NR == FNR {defined[$0] = 1; next} $0 in defined' "$work/defined" "$work/order" \
  >"$here/app/ringfall.order"
echo "app/ringfall.order: $(wc -l <"$here/app/ringfall.order") functions"
