#!/usr/bin/env bash
# Runs each libFuzzer target of the fuzz build (`cmake --preset fuzz && cmake --build --preset
# fuzz`) for SECONDS, starting from its seed corpus in fuzz/corpus/<target>. New inputs go to a
# scratch folder, never into the tree. Prints one line per target; exits 1 when any target
# reported a finding (the input that caused it is copied to fuzz-findings/ in the current folder).
#
#   tools/fuzz.sh [SECONDS] [BUILD-FOLDER]     (defaults: 12, build/fuzz)
set -u

seconds=${1:-12}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/fuzz}
targets=(store_file script btn_manager bad_words host_message replay)

work=$(mktemp -d "${TMPDIR:-/tmp}/ringfall-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
for t in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$t"
  if [[ ! -x "$fuzzer" ]]; then
    echo "fuzz: $fuzzer is not built" >&2
    failed=1
    continue
  fi
  mkdir -p "$work/$t"
  if (cd "$work" && "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$t-" "$work/$t" "$root/fuzz/corpus/$t" >"$work/$t.log" 2>&1); then
    runs=$(awk '/stat::number_of_executed_units:/ { print $2 }' "$work/$t.log")
    echo "fuzz: $t: ${runs:-?} inputs in ${seconds}s, no finding"
  else
    failed=1
    echo "fuzz: $t: FINDING" >&2
    grep -m5 -E "ERROR|SUMMARY|^[a-zA-Z ]+: .*" "$work/$t.log" | grep -v '^INFO' >&2
    mkdir -p fuzz-findings
    cp "$work/$t"-* fuzz-findings/ 2>/dev/null && echo "fuzz: its input is in fuzz-findings/" >&2
  fi
done
exit "$failed"
