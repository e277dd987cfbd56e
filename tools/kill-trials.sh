#!/usr/bin/env bash
# Kills `ringfall-sim --autoplay` with SIGKILL at random moments, N times, and checks after each
# kill that the preference store still parses, that no stored counter went back, and that the
# next start is clean. The runs write the event file too, so kills also land in its writer. The
# summary tells how many kills hit a process that had written its store or its event file in the
# last second, and the game must be live: of the kills after at least 600 frames of play, at
# least half must find the bot's points earned (the driver's progress lines) risen over its
# last 600 frames, or the trials would be killing a game that stands behind a panel. Prints one
# summary line; exits 1 when any trial failed or the game was not live.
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

# Seconds since the newest write to the store or the event file, or a large number when neither
# was written yet.
since_write() {  # since_write DATA-FOLDER NOW
  local newest
  newest=$(stat -c '%.3Y' "$1/prefs.json" "$1/analytics/events.jsonl" 2>/dev/null | sort -n | tail -1)
  awk -v now="$2" -v t="${newest:-0}" 'BEGIN { printf "%.3f", (t > 0 ? now - t : 1e9) }'
}

# One worker runs its share of the trials in its own data folder, which it starts afresh every
# 25 trials so the levels are played through again.
worker() {
  local id=$1 count=$2 dir="$work/w$1" report="$work/w$1.report"
  local killed=0 live=0 played=0 scoring=0 damaged=0 wentBack=0 unclean=0 i
  for ((i = 0; i < count; i++)); do
    if ((i % 25 == 0)); then rm -rf "$dir"; mkdir -p "$dir/data"; fi
    local before=() k
    for k in "${keys[@]}"; do before+=("$(value_of "$dir/data/prefs.json" "$k")"); done

    "$sim" --scene game --autoplay --frames 100000000 --seed "$((id * 100000 + i))" \
      --pref analyticsFile=1 --progress 60 --data-dir "$dir/data" >"$dir/log" 2>&1 &
    local pid=$!
    # Somewhere between start-up and a few seconds of play.
    sleep "$(awk -v s="$RANDOM$RANDOM" 'BEGIN { srand(s); printf "%.3f", 0.02 + rand() * 1.5 }')"
    # How long ago it last wrote, taken at the moment of the kill.
    local since
    since=$(since_write "$dir/data" "$(date +%s.%N)")
    if kill -KILL "$pid" 2>/dev/null; then
      killed=$((killed + 1))
      if awk -v s="$since" 'BEGIN { exit !(s < 1.0) }'; then live=$((live + 1)); fi
    fi
    wait "$pid" 2>/dev/null
    # Points earned at the last progress line and ten lines (600 frames) before it.
    local moved
    moved=$(grep "^I progress: " "$dir/log" 2>/dev/null | tail -11 |
      awk -F'[ ,]+' 'NR == 1 { first = $NF } { last = $NF; n = NR }
                     END { print n < 11 ? "early" : (last > first ? "yes" : "no") }')
    case $moved in
      yes) played=$((played + 1)) scoring=$((scoring + 1)) ;;
      no) played=$((played + 1)) ;;
    esac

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
      grep -q "preferences file\|prefs.json\|preference \|EventFileAnalytics" <<<"$out"; then
      unclean=$((unclean + 1))
      echo "trial $id.$i: unclean start: $(grep -m1 "pref\|EventFile" <<<"$out")" >>"$work/failures"
      if grep -q "damaged" <<<"$out"; then damaged=$((damaged + 1)); fi
    fi
  done
  echo "$count $killed $live $played $scoring $damaged $wentBack $unclean" >"$report"
}

per=$((trials / jobs))
extra=$((trials % jobs))
for ((w = 0; w < jobs; w++)); do
  share=$((per + (w < extra ? 1 : 0)))
  # The shell's notes about killed jobs are no news here.
  ((share > 0)) && worker "$w" "$share" 2>/dev/null &
done
wait

total=0 killed=0 live=0 played=0 scoring=0 damaged=0 wentBack=0 unclean=0
for report in "$work"/w*.report; do
  read -r a b c d e f g h <"$report"
  total=$((total + a)) killed=$((killed + b)) live=$((live + c)) played=$((played + d))
  scoring=$((scoring + e)) damaged=$((damaged + f)) wentBack=$((wentBack + g)) unclean=$((unclean + h))
done
[[ -f "$work/failures" ]] && head -5 "$work/failures" >&2
echo "kill-trials: $total trials, $killed killed while running ($live of them within a second" \
  "of a write; $scoring of the $played past 600 frames still scoring), $damaged damaged stores," \
  "$wentBack values went back, $unclean unclean starts"
if ((scoring * 2 < played)); then
  echo "kill-trials: the game is not live: most runs had stopped scoring when they were killed" >&2
  exit 1
fi
((damaged == 0 && wentBack == 0 && unclean == 0 && total == trials))
