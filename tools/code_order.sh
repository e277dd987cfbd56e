#!/usr/bin/env bash
# Records which functions the game's starts and a stretch of play run and writes their symbol
# names to app/ringfall.order, which the links of `ringfall` and `ringfall-sim` use to lay those
# functions out together at the front of their code (RINGFALL_CODE_ORDER in CMakeLists.txt): a
# run then touches far fewer of the executable's code pages than when they lie spread over all
# of it. Each runs under valgrind's callgrind: the desktop game on a virtual display with the
# null sound device (the launcher's default start, then the endless level), then the headless
# driver (the endless level and the launcher, played by the autoplay bot); a few minutes.
#
# Rerun it after larger code changes. A name that no longer exists is skipped by the linker, and
# a function the file does not name is laid out after the named ones, so a stale file only costs
# memory, never correctness.
#
#   tools/code_order.sh [BUILD_DIR]     (default: build/release; needs its app/ringfall and
#                                        app/ringfall-sim)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
game="$(readlink -f "$build/app/ringfall")"
sim="$(readlink -f "$build/app/ringfall-sim")"
for exe in "$game" "$sim"; do
  [[ -x "$exe" ]] || { echo "missing $exe: build the release preset" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "code_order.sh needs valgrind" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null XDG_CACHE_HOME="$work/cache"

profile() {  # profile NAME [xvfb-run ...] COMMAND...: one callgrind profile of COMMAND
  local name=$1 display=()
  shift
  [[ $1 == xvfb-run ]] && { display=(xvfb-run -a -s "-screen 0 1280x1024x24"); shift; }
  "${display[@]}" valgrind --tool=callgrind --demangle=no --dump-instr=no --collect-jumps=no \
    --smc-check=all-non-file --callgrind-out-file="$work/$name.out" "$@" \
    >/dev/null 2>"$work/$name.log" || { cat "$work/$name.log" >&2; exit 1; }
}
record() {  # record NAME ARGS...: the desktop game on a virtual display
  local name=$1
  shift
  profile "$name" xvfb-run "$game" --data-dir "$work/data" --no-vsync "$@"
}
# Once outside the profile, so the profiled runs load their stored programs and generated art
# as every later start does.
xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$work/data" --no-vsync --frames 2 \
  >/dev/null 2>&1
xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$work/data" --no-vsync \
  --scene game --pref currentLevel=5 --frames 60 >/dev/null 2>&1
record launcher --frames 120
record play --scene game --pref currentLevel=5 --frames 120
profile sim-play "$sim" --data-dir "$work/sim" --scene game --pref currentLevel=5 --autoplay \
  --frames 3000
profile sim-launcher "$sim" --data-dir "$work/sim" --autoplay --frames 3000

# Functions of the two executables with any cost of their own, in the order the profiles name
# them (the launcher's first), each once. Callgrind names an object or function in full the
# first time and by "(id)" afterwards; a "'N" suffix marks a recursion level.
awk -v game="$game" -v sim="$sim" '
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
    if ((ob == game || ob == sim) && fn != "") {
      f = fn
      sub(/\047[0-9]+$/, "", f)
      if (!(f in seen)) { seen[f] = 1; print f }
    }
  }' "$work/launcher.out" "$work/play.out" "$work/sim-play.out" "$work/sim-launcher.out" \
  >"$work/order"
# Only names the executables define (callgrind may name a function by its address).
nm --defined-only "$game" "$sim" | awk '$2 ~ /^[tTwW]$/ {print $3}' | sort -u >"$work/defined"
awk 'NR == FNR {defined[$0] = 1; next} $0 in defined' "$work/defined" "$work/order" \
  >"$here/app/ringfall.order"
echo "app/ringfall.order: $(wc -l <"$here/app/ringfall.order") functions"
