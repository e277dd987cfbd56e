#!/usr/bin/env bash
# Lets the autoplay bot play the endless level for SECONDS of wall time in ringfall-sim and
# samples its resident memory; prints the samples and one summary line with the growth after
# the first minute (start-up and first caches excluded). The game must stay live: at every
# sample the points the bot has earned must have risen since the one before, or the soak fails
# (it would be measuring a game standing still behind a panel).
#
#   tools/soak.sh SECONDS [INTERVAL]    (RINGFALL_SIM picks the driver; default: a built one)
set -u

seconds=${1:?usage: tools/soak.sh SECONDS [INTERVAL]}
interval=${2:-10}
source "$(dirname "$0")/find-sim.sh" soak

data=$(mktemp -d "${TMPDIR:-/tmp}/ringfall-soak.XXXXXX")
trap 'kill "$pid" 2>/dev/null; rm -rf "$data"' EXIT

# Level index 5 is the endless level. The frame count is more than the run can reach. A progress
# line every 600 frames (ten seconds of game time) tells how many points the bot has earned.
"$sim" --scene game --autoplay --pref currentLevel=5 --frames 2000000000 --progress 600 \
  --data-dir "$data" >"$data/log" 2>&1 &
pid=$!

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }
# The points earned and the frame of the newest progress line ("0 0" before the first).
progress() {
  tac "$data/log" 2>/dev/null | grep -m1 "^I progress: " |
    awk -F'[ ,]+' '{ print $NF, $4 }' || true
}

start=$(date +%s)
first="" warm="" last="" peak=0 points=0 frame=0
while :; do
  now=$(date +%s)
  elapsed=$((now - start))
  kb=$(rss)
  if [[ -z "$kb" ]]; then
    echo "soak: the driver stopped after ${elapsed}s; its last lines:" >&2
    tail -5 "$data/log" >&2
    exit 1
  fi
  read -r nowPoints nowFrame <<<"$(progress)"
  nowPoints=${nowPoints:-0} nowFrame=${nowFrame:-0}
  if ((elapsed > 0 && nowPoints <= points)); then
    echo "soak: the game is not moving: no points earned in the last ${interval}s" \
      "(${nowPoints} points by frame ${nowFrame})" >&2
    tail -5 "$data/log" >&2
    exit 1
  fi
  points=$nowPoints frame=$nowFrame
  [[ -z "$first" ]] && first=$kb
  if [[ -z "$warm" ]] && ((elapsed >= 60 || elapsed >= seconds / 2)); then warm=$kb; fi
  last=$kb
  ((kb > peak)) && peak=$kb
  echo "soak: ${elapsed}s rss ${kb} KiB, frame ${frame}, ${points} points earned"
  ((elapsed >= seconds)) && break
  sleep "$interval"
done
warm=${warm:-$first}
cpu=$(awk '{ printf "%.0f", ($14 + $15) / 100 }' "/proc/$pid/stat" 2>/dev/null)
echo "soak: ${seconds}s of endless autoplay (${cpu}s of CPU, ${frame} frames, ${points} points" \
  "earned): rss ${first} KiB at start, ${warm} KiB after warm-up, ${last} KiB at the end" \
  "(peak ${peak} KiB), growth $((last - warm)) KiB"
