#!/usr/bin/env bash
# Desktop figures under a virtual display with the software renderer, against the bare window
# floor (bench/floor): exec to first presented frame, peak resident memory, and frames per second
# with our CPU time per frame on the endless level at 540 x 960; and exec to the first frame of the
# launcher's home panel (the default start) next to that of the game scene (--scene game); and
# the game's first frame and frame rate with 4x multisampling and without; and on an OpenGL ES 3.0
# context (--gles) next to the core profile.
#
#   bench/desktop_figures.sh [BUILD_DIR]     (default: build/release; needs ringfall and
#                                             ringfall_floor built there)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
game="$build/app/ringfall"
floor="$build/bench/floor/ringfall_floor"
runs="${RUNS:-7}"
for exe in "$game" "$floor"; do
  [[ -x "$exe" ]] || { echo "missing $exe: build the ringfall and ringfall_floor targets" >&2; exit 2; }
done
data="$(mktemp -d)"
cache="$(mktemp -d)"
trap 'rm -rf "$data" "$cache"' EXIT
export ALSOFT_DRIVERS=null
# Our stored shader programs and the driver's own shader cache both live under the cache folder:
# starting from an empty one makes the cold figures those of a first start on a new machine.
export XDG_CACHE_HOME="$cache/warm"

# Everything runs inside one virtual display, so its start-up is not part of any figure.
inner=$(cat <<'INNER'
set -euo pipefail
game="$1"; floor="$2"; data="$3"; runs="$4"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
first_frame_ms() {  # prints ms from exec to the first presented frame
  local start end
  start=$(date +%s%N)
  end=$(RINGFALL_PRINT_FIRST_FRAME=1 "$@" 2>/dev/null | awk '/^first-frame-ns/ {print $2; exit}')
  echo $(( (end - start) / 1000000 ))
}
# The very first start on a machine: empty shader caches (ours and the driver's).
f_first=$(first_frame_ms "$floor" --frames 1)
g_first=$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync)
# Cold: after dropping the page cache when allowed (else just the next run), caches kept.
sync; (echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null && cold="dropped page cache" || cold="no page cache drop allowed"
f_cold=$(first_frame_ms "$floor" --frames 1)
g_cold=$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync)
f=(); g=(); l=()
for i in $(seq "$runs"); do
  f+=("$(first_frame_ms "$floor" --frames 1)")
  g+=("$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync)")
  l+=("$(first_frame_ms "$game" --data-dir "$data" --frames 1 --no-vsync)")
done
# The same warm first frame with 4x multisampling and without (the default on a software
# rasterizer is off).
m=(); n=()
for i in $(seq "$runs"); do
  m+=("$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync --msaa 4)")
  n+=("$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync --no-msaa)")
done
m_med=$(printf '%s\n' "${m[@]}" | median); n_med=$(printf '%s\n' "${n[@]}" | median)
f_med=$(printf '%s\n' "${f[@]}" | median); g_med=$(printf '%s\n' "${g[@]}" | median)
l_med=$(printf '%s\n' "${l[@]}" | median)
echo "first frame, very first start (empty shader caches): floor ${f_first} ms, ringfall ${g_first} ms"
echo "first frame, cold ($cold): floor ${f_cold} ms, ringfall ${g_cold} ms"
echo "first frame, median of $runs warm runs: floor ${f_med} ms, ringfall ${g_med} ms (floor + $((g_med - f_med)) ms)"
echo "first frame, multisampling side by side, median of $runs warm runs: 4x ${m_med} ms, off ${n_med} ms"
echo "first frame of the launcher's home panel (the default start), median of $runs warm runs: ${l_med} ms (game scene + $((l_med - g_med)) ms)"

rss() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
f_rss=$(rss "$floor" --frames 600)
g_rss=$(rss "$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 600 --no-vsync)
g_first=$(XDG_CACHE_HOME="$(dirname "$XDG_CACHE_HOME")/first" rss "$game" --scene game --data-dir "$data" \
  --pref currentLevel=5 --frames 600 --no-vsync)
echo "peak resident memory (KiB): floor $f_rss, ringfall $g_rss (floor + $(((g_rss - f_rss) / 1024)) MiB)"
echo "  the very first start (empty shader caches): ringfall $g_first (floor + $(((g_first - f_rss) / 1024)) MiB)"

echo "endless level at 540 x 960, the game's target frame rate honoured:"
"$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --stats | grep '^frames'
echo "endless level at 540 x 960, uncapped:"
"$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --uncapped --stats | grep '^frames'
echo "multisampling side by side, endless level at 540 x 960, uncapped: 4x, then off"
"$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --uncapped --msaa 4 --stats | grep '^frames'
"$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --uncapped --no-msaa --stats | grep '^frames'
echo "OpenGL ES 3.0 (--gles) side by side with the core profile:"
"$game" --scene game --data-dir "$data" --frames 1 --no-vsync --gles >/dev/null 2>&1  # stores its programs
c=(); e=()
for i in $(seq "$runs"); do
  c+=("$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync)")
  e+=("$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync --gles)")
done
echo "  first frame, median of $runs warm runs: core $(printf '%s\n' "${c[@]}" | median) ms, ES $(printf '%s\n' "${e[@]}" | median) ms"
echo "  endless level at 540 x 960, uncapped: core, then ES"
"$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --uncapped --stats | grep '^frames'
"$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --uncapped --gles --stats | grep '^frames'
echo "floor, uncapped:"
"$floor" --frames 900 | grep '^fps'
INNER
)
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$inner" _ "$game" "$floor" "$data" "$runs"
