#!/usr/bin/env bash
# Kills `ringfall-sim --autoplay` with SIGKILL at random moments, N times, and checks after each
# kill that the preference store still parses, that no stored counter went back, and that the
# next start is clean. Prints one summary line; exits 1 when any trial failed.
#
#   tools/kill-trials.sh N [JOBS]       (RINGFALL_SIM picks the driver; default: a built one)
set -u

trials=${1:?usage: tools/kill-trials.sh N [JOBS]}
jobs=${2:-4}
source "$(dirname "$0")/find-sim.sh" kill-trials

work=$(mktemp -d "${TMPDIR:-/tmp}/ringfall-kill-trials.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The counters the game only ever raises while the bot plays.
keys=(currentLevel bestScore sessionsCount currency)

value_of() {  # value_of FILE KEY -> the stored integer, or -1 when absent
  local v
  v=$(grep -o "\"$2\": *-\?[0-9]*" "$1" 2>/dev/null | head -1 | grep -o -- '-\?[0-9]*$')
  echo "${v:--1}"
}

# One worker runs its share of the trials in its own data folder, which it starts afresh every
# 25 trials so the levels are played through again.
worker() {
  local id=$1 count=$2 dir="$work/w$1" report="$work/w$1.report"
  local killed=0 damaged=0 wentBack=0 unclean=0 i
  for ((i = 0; i < count; i++)); do
    if ((i % 25 == 0)); then rm -rf "$dir"; mkdir -p "$dir/data"; fi
    local before=() k
    for k in "${keys[@]}"; do before+=("$(value_of "$dir/data/prefs.json" "$k")"); done

    "$sim" --scene game --autoplay --frames 100000000 --seed "$((id * 100000 + i))" \
      --data-dir "$dir/data" >/dev/null 2>&1 &
    local pid=$!
    # Somewhere between start-up and a few seconds of play.
    sleep "$(awk -v s="$RANDOM$RANDOM" 'BEGIN { srand(s); printf "%.3f", 0.02 + rand() * 1.5 }')"
    if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
    wait "$pid" 2>/dev/null

    local file="$dir/data/prefs.json"
    if [[ -e "$file" ]] && ! grep -q '^{' "$file"; then damaged=$((damaged + 1)); fi
    local n=0
    for k in "${keys[@]}"; do
      local now
      now=$(value_of "$file" "$k")
      if ((now < before[n])); then
        wentBack=$((wentBack + 1))
        echo "trial $id.$i: $k went back from ${before[n]} to $now" >>"$work/failures"
      fi
      n=$((n + 1))
    done
    # The next start must find the store whole: no line about the file, and a normal exit.
    local out
    if ! out=$("$sim" --scene game --frames 2 --data-dir "$dir/data" 2>&1) ||
      grep -q "preferences file\|prefs.json\|preference " <<<"$out"; then
      unclean=$((unclean + 1))
      echo "trial $id.$i: unclean start: $(grep -m1 "pref" <<<"$out")" >>"$work/failures"
      if grep -q "damaged" <<<"$out"; then damaged=$((damaged + 1)); fi
    fi
  done
  echo "$count $killed $damaged $wentBack $unclean" >"$report"
}

per=$((trials / jobs))
extra=$((trials % jobs))
for ((w = 0; w < jobs; w++)); do
  share=$((per + (w < extra ? 1 : 0)))
  ((share > 0)) && worker "$w" "$share" &
done
wait

total=0 killed=0 damaged=0 wentBack=0 unclean=0
for report in "$work"/w*.report; do
  read -r a b c d e <"$report"
  total=$((total + a)) killed=$((killed + b)) damaged=$((damaged + c))
  wentBack=$((wentBack + d)) unclean=$((unclean + e))
done
[[ -f "$work/failures" ]] && head -5 "$work/failures" >&2
echo "kill-trials: $total trials, $killed killed while running, $damaged damaged stores," \
  "$wentBack values went back, $unclean unclean starts"
((damaged == 0 && wentBack == 0 && unclean == 0 && total == trials))
