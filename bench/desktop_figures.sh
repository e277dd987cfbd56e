#!/usr/bin/env bash
# Desktop figures under a virtual display with the software renderer, against the bare window
# floor (bench/floor): exec to first presented frame, peak resident memory, and frames per second
# with our CPU time per frame on the endless level at 540 x 960; and exec to the first frame of the
# launcher's home panel (the default start) next to that of the game scene (--scene game); and
# the game's first frame and frame rate with 4x multisampling and without; and on an OpenGL ES 3.0
# context (--gles) next to the core profile. Beside the peak memory, two references: the bare
# window shading one triangle, and that with the game's sound device open. Then the headless
# figures beside their floors (the bare driver's --help, bare Bullet), and at the end the table
# of the README's figures, each beside its floor measured in this run.
#
#   bench/desktop_figures.sh [BUILD_DIR]     (default: build/release; needs ringfall,
#                                             ringfall_floor, ringfall-sim, bench_run and
#                                             bench_physics built there)
#   HEADLESS_ONLY=1 bench/desktop_figures.sh  only the headless figures (no display needed;
#                                             ringfall-sim, bench_run, bench_physics)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
game="$build/app/ringfall"
floor="$build/bench/floor/ringfall_floor"
sim="$build/app/ringfall-sim"
bench_run="$build/bench/run/bench_run"
bench_physics="$build/bench/physics/bench_physics"
runs="${RUNS:-7}"
headless_only="${HEADLESS_ONLY:-0}"
needed=("$sim" "$bench_run" "$bench_physics")
[[ "$headless_only" == 1 ]] || needed+=("$game" "$floor")
for exe in "${needed[@]}"; do
  [[ -x "$exe" ]] || { echo "missing $exe: build the release preset" >&2; exit 2; }
done
data="$(mktemp -d)"
cache="$(mktemp -d)"
table="$(mktemp)"
trap 'rm -rf "$data" "$cache" "$table"' EXIT
export ALSOFT_DRIVERS=null
# Our stored shader programs and the driver's own shader cache both live under the cache folder:
# starting from an empty one makes the cold figures those of a first start on a new machine.
export XDG_CACHE_HOME="$cache/warm"

# Everything runs inside one virtual display, so its start-up is not part of any figure.
inner=$(cat <<'INNER'
set -euo pipefail
game="$1"; floor="$2"; data="$3"; runs="$4"; table="$5"
stat() { awk -v k="$1" '{for (i = 1; i < NF; ++i) if ($i == k) {print $(i + 1); exit}}'; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
first_frame_ms() {  # prints ms from exec to the first presented frame
  local start end
  start=$(date +%s%N)
  end=$(RINGFALL_PRINT_FIRST_FRAME=1 "$@" 2>/dev/null | awk '/^first-frame-ns/ {print $2; exit}')
  echo $(( (end - start) / 1000000 ))
}
# The very first start on a machine: empty caches (ours and the driver's shader cache) and an
# empty data folder, a new one for each run; the median of the runs.
f=(); g=()
for i in $(seq "$runs"); do
  f+=("$(XDG_CACHE_HOME="$data/first-floor-$i" first_frame_ms "$floor" --frames 1)")
  g+=("$(XDG_CACHE_HOME="$data/first-cache-$i" first_frame_ms "$game" --scene game \
    --data-dir "$data/first-data-$i" --frames 1 --no-vsync)")
done
f_first=$(printf '%s\n' "${f[@]}" | median); g_first=$(printf '%s\n' "${g[@]}" | median)
# Fills the caches that every later run starts with.
first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync >/dev/null
# Cold: after dropping the page cache when allowed (else just the next run), caches kept.
sync; (echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null && cold="dropped page cache" || cold="no page cache drop allowed"
f_cold=$(first_frame_ms "$floor" --frames 1)
g_cold=$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync)
f=(); g=(); l=(); c=()
for i in $(seq "$runs"); do
  f+=("$(first_frame_ms "$floor" --frames 1)")
  g+=("$(first_frame_ms "$game" --scene game --data-dir "$data" --frames 1 --no-vsync)")
  l+=("$(first_frame_ms "$game" --data-dir "$data" --frames 1 --no-vsync)")
  # The game spares X's input method its compose table (it reads no composed text); the bare
  # window with that table skipped too shows what part of the gap that is.
  c+=("$(XCOMPOSEFILE=/dev/null first_frame_ms "$floor" --frames 1)")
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
l_med=$(printf '%s\n' "${l[@]}" | median); c_med=$(printf '%s\n' "${c[@]}" | median)
echo "first frame, very first start (empty caches), median of $runs: floor ${f_first} ms, ringfall ${g_first} ms (floor + $((g_first - f_first)) ms)"
echo "first frame, cold ($cold): floor ${f_cold} ms, ringfall ${g_cold} ms"
echo "first frame, median of $runs warm runs: floor ${f_med} ms, ringfall ${g_med} ms (floor + $((g_med - f_med)) ms)"
echo "  the floor without X's compose table (as the game starts): ${c_med} ms (ringfall: floor + $((g_med - c_med)) ms)"
echo "first frame, multisampling side by side, median of $runs warm runs: 4x ${m_med} ms, off ${n_med} ms"
echo "first frame of the launcher's home panel (the default start), median of $runs warm runs: ${l_med} ms (game scene + $((l_med - g_med)) ms)"

rss() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
# Medians of paired runs. The first run of play also has the driver compile (and store) the
# shader variants that only play uses (the runs above drew one frame): it is shown on its own.
g_rss_first_play=$(rss "$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 600 --no-vsync)
# Two references beside the floor: the bare window also shading one triangle each frame (its
# program kept as the driver's binary, as the game keeps its programs) shows what the driver needs
# to shade anything at all; with the sound device and context the game's mixer opens as well, it
# is the least any game that draws and sounds needs on this driver and sound library.
"$floor" --frames 1 --draw >/dev/null  # stores the triangle's program
fr=(); tr=(); sr=(); gr=()
for i in $(seq "$runs"); do
  fr+=("$(rss "$floor" --frames 600)")
  tr+=("$(rss "$floor" --frames 600 --draw)")
  sr+=("$(rss "$floor" --frames 600 --draw --sound)")
  gr+=("$(rss "$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 600 --no-vsync)")
done
f_rss=$(printf '%s\n' "${fr[@]}" | median | cut -d. -f1)
tri_rss=$(printf '%s\n' "${tr[@]}" | median | cut -d. -f1)
snd_rss=$(printf '%s\n' "${sr[@]}" | median | cut -d. -f1)
g_rss=$(printf '%s\n' "${gr[@]}" | median | cut -d. -f1)
g_first_rss=$(XDG_CACHE_HOME="$(dirname "$XDG_CACHE_HOME")/first" rss "$game" --scene game --data-dir "$data" \
  --pref currentLevel=5 --frames 600 --no-vsync)
echo "peak resident memory (KiB), median of $runs paired runs: floor $f_rss, ringfall $g_rss (floor + $(((g_rss - f_rss) / 1024)) MiB)"
echo "  the bare window shading one triangle: $tri_rss (floor + $(((tri_rss - f_rss) / 1024)) MiB); and with the game's sound device open: $snd_rss (floor + $(((snd_rss - f_rss) / 1024)) MiB; ringfall: that + $(((g_rss - snd_rss) / 1024)) MiB)"
echo "  the first run of play (the driver compiling play's shader variants): ringfall $g_rss_first_play (floor + $(((g_rss_first_play - f_rss) / 1024)) MiB)"
echo "  the very first start (empty shader caches): ringfall $g_first_rss (floor + $(((g_first_rss - f_rss) / 1024)) MiB)"
# Where it lies: the resident pages of the running process 2 seconds in (its peak is reached in
# the first frames), by mapping: the software rasterizer's shader compiler library, anonymous
# memory (large blocks of the sound library, the driver, our buffers), the heap, the executable,
# font files, the rest.
parts() {
  "$@" > /dev/null 2>&1 &
  local pid=$!
  sleep 2
  awk -v exe="$(readlink -f "$1")" '
    /^[0-9a-f]+-[0-9a-f]+ / { f = $6 }
    /^Rss:/ {
      k = "other"
      if (f == "") k = "anon"; else if (f == "[heap]") k = "heap"
      else if (f ~ /libLLVM/) k = "llvm"; else if (f == exe) k = "exe"
      else if (f ~ /[.](ttf|ttc|otf)$/) k = "fonts"
      r[k] += $2
    }
    END {
      printf "llvm %d anon %d heap %d exe %d fonts %d other %d", r["llvm"], r["anon"], r["heap"],
        r["exe"], r["fonts"], r["other"]
    }' "/proc/$pid/smaps"
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}
echo "  resident by part (KiB), floor: $(parts "$floor" --frames 100000)"
echo "  resident by part (KiB), the bare window shading one triangle with the sound device open: $(parts "$floor" --frames 100000 --draw --sound)"
echo "  resident by part (KiB), ringfall: $(parts "$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 100000 --no-vsync)"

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
# Frame rate on a shared machine swings with the load; the CPU time the process spends per frame
# (every thread, the software rasterizer's included) swings far less, so it is printed too.
floor_fps=$(/usr/bin/time -f "%U %S" -o "$data/floor.cpu" "$floor" --frames 900 | awk '/^fps/ {print $2}')
echo "fps $floor_fps"
play=$(/usr/bin/time -f "%U %S" -o "$data/play.cpu" "$game" --scene game --data-dir "$data" --pref currentLevel=5 --frames 900 --no-vsync --uncapped --stats | grep '^frames')
echo "endless level, uncapped, once more beside the floor: $play"
cpu_ms() { awk '{printf "%.2f", ($1 + $2) * 1000 / 900}' "$1"; }
echo "  process CPU per frame (user + system, every thread): ringfall $(cpu_ms "$data/play.cpu") ms, floor $(cpu_ms "$data/floor.cpu") ms"
fps=$(printf '%s\n' "$play" | stat fps)
{
  echo "| desktop warm first frame, --scene game | ${g_med} ms (floor ${f_med} ms: + $((g_med - f_med)) ms) | <= floor + 10 ms |"
  echo "| desktop first start, empty caches | ${g_first} ms (floor ${f_first} ms: + $((g_first - f_first)) ms) | <= floor + 150 ms |"
  echo "| peak resident memory, endless level, 600 frames | ${g_rss} KiB (floor ${f_rss} KiB: + $(((g_rss - f_rss) / 1024)) MiB; one shaded triangle with the sound device open: + $(((snd_rss - f_rss) / 1024)) MiB) | <= floor + 20 MiB |"
  echo "| uncapped frame rate, endless level, 540 x 960 | ${fps} fps (floor ${floor_fps}: $(awk -v a="$fps" -v b="$floor_fps" 'BEGIN {printf "%.2f", a / b}')x) | >= 0.45x the floor, >= 400 fps |"
  echo "| draw calls per frame in play | $(printf '%s\n' "$play" | stat draw-calls) ($(printf '%s\n' "$play" | stat glyphs) glyphs) | <= 12 |"
  echo "| overdraw in play (fragments shaded per window pixel) | $(printf '%s\n' "$play" | stat overdraw) | <= 1.5 |"
} >> "$table"
INNER
)
if [[ "$headless_only" != 1 ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$inner" _ "$game" "$floor" "$data" "$runs" "$table"
fi

# Headless: no display needed.
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
wall_ms() {  # wall time of a whole process in ms (to 0.1 ms)
  local start end
  start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
  awk -v d=$((end - start)) 'BEGIN {printf "%.1f", d / 1e6}'
}
peak_kib() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
s=(); h=()
for i in $(seq "$runs"); do
  h+=("$(wall_ms "$sim" --help)")
  s+=("$(wall_ms "$sim" --scene game --frames 1 --data-dir "$data")")
done
h_med=$(printf '%s\n' "${h[@]}" | median); s_med=$(printf '%s\n' "${s[@]}" | median)
h_rss=$(peak_kib "$sim" --help); s_rss=$(peak_kib "$sim" --scene game --frames 1 --data-dir "$data")
echo "headless start, ringfall-sim --scene game --frames 1, median of $runs: ${s_med} ms, ${s_rss} KiB peak (bare driver --help: ${h_med} ms, ${h_rss} KiB)"
# A 100,000-frame autoplay run from the launcher, the whole process; the score shows it played.
auto="$data/auto"; mkdir -p "$auto"
a_start=$(date +%s%N)
/usr/bin/time -f "rss %M" -o "$auto/time" "$sim" --autoplay --frames 100000 --seed 1 \
  --data-dir "$auto" --state >"$auto/state.json" 2>/dev/null
a_ms=$(( ($(date +%s%N) - a_start) / 1000000 ))
a_rss=$(awk '/^rss/ {print $2}' "$auto/time")
a_score=$(awk -F': ' '/^  "score"/ {gsub(",", "", $2); v = $2} END {print v}' "$auto/state.json")
a_level=$(awk -F': ' '/^  "level"/ {gsub(",", "", $2); v = $2} END {print v}' "$auto/state.json")
echo "autoplay 100,000 frames from the launcher, whole process: ${a_ms} ms, ${a_rss} KiB peak, final score ${a_score:-?} on level index ${a_level:-?} (bare driver --help: ${h_med} ms)"
# The headless frame and the bare Bullet step swing together, by up to 1.8x, with the processor
# a run is given and what else runs on the machine (on this virtual machine one processor reads
# 1.8x another's time in the same minute): each round times the pair in turns on one processor,
# three rounds on three processors picked by a fixed rule (not by speed), and each figure is the
# median of its rounds' medians; every round's pair is printed with its processor.
pf=(); pl=(); pb=(); pbot=()
ncpu=$(nproc)
for round in 1 2 3; do
  cpu=$(( (round * 5) % ncpu ))
  taskset -c "$cpu" "$bench_run" --benchmark_filter='EndlessFramePlayed' \
    --benchmark_report_aggregates_only=true >"$auto/run.txt" 2>/dev/null
  taskset -c "$cpu" "$bench_physics" --benchmark_filter='BulletFloor' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true >"$auto/physics.txt" 2>/dev/null
  pf+=("$(awk '/after:1800\// && /_median/ {print $2}' "$auto/run.txt")")
  # The same frame after twenty minutes of play: a long run must cost what a short one does.
  pl+=("$(awk '/after:72000\// && /_median/ {print $2}' "$auto/run.txt")")
  pbot+=("$(awk '/after:1800\// && /_median/ {for (i = 1; i <= NF; ++i) if ($i ~ /^bot_us=/) print substr($i, 8)}' "$auto/run.txt")")
  pb+=("$(awk '/_median/ && !v {v = $2} END {print v}' "$auto/physics.txt")")
  echo "  round $round (processor $cpu): headless frame ${pf[-1]} us, after 20 minutes ${pl[-1]} us, bare Bullet step ${pb[-1]} us"
done
played=$(printf '%s\n' "${pf[@]}" | median); late=$(printf '%s\n' "${pl[@]}" | median)
bullet=$(printf '%s\n' "${pb[@]}" | median); bot_us=$(printf '%s\n' "${pbot[@]}" | median)
echo "headless frame in play (bench_run EndlessFramePlayed, median of 3 rounds): ${played} us, after 20 minutes of play ${late:-?} us, the bot's planning ${bot_us:-?} us per frame besides (bare Bullet step: ${bullet} us)"

{
  echo "| ringfall-sim --scene game --frames 1, wall | ${s_med} ms, ${s_rss} KiB (--help ${h_med} ms, ${h_rss} KiB) | <= 10 ms, <= 12 MiB |"
  echo "| autoplay 100,000 frames, whole process | ${a_ms} ms, ${a_rss} KiB, score ${a_score:-?} | <= 1.0 s, played all the way |"
  echo "| headless frame in play (EndlessFramePlayed) | ${played} us, after 20 min ${late:-?} us (bare Bullet ${bullet} us) | <= 5 us, flat |"
} >> "$table"
echo
echo "| figure | measured (floor in this run) | goal |"
echo "|---|---|---|"
cat "$table"
