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

# The store and asset targets read up to a little past their 1 MiB limit, from seeds that reach
# the limits: files at and past the nesting limit, and files near the size limit whose kept
# values grow when written one a line. Too large to keep in the tree, they are made here, in
# the scratch corpus.
declare -A max_len=([store_file]=1100000 [btn_manager]=1100000)
repeat() { awk -v s="$1" -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%s", s }'; }
seed_limits() {  # seed_limits TARGET FOLDER
  case $1 in
    store_file)
      { printf '{"currentLevel":1,"deep":'; repeat '[' 63; repeat ']' 63; printf '}'; } >"$2/depth-64.json"
      { printf '{"currentLevel":1,"deep":'; repeat '[' 64; repeat ']' 64; printf '}'; } >"$2/depth-65.json"
      { printf '{"currentLevel":1'
        awk 'BEGIN { while (n < 1040000) { s = sprintf(",\"%060d\":[]", i++); n += length(s); printf "%s", s } }'
        printf '}'; } >"$2/kept-tight.json"
      { printf '{"currentLevel":1,"zeros":['; repeat '0,' 220000; printf '0]}'; } >"$2/kept-zeros.json"
      ;;
    btn_manager)
      { printf '{"按钮列表":[],"x":'; repeat '[' 63; repeat ']' 63; printf '}'; } >"$2/depth-64.json"
      { printf '{"按钮列表":[],"x":'; repeat '[' 20000; repeat ']' 20000; printf '}'; } >"$2/depth-20000.json"
      { printf '{"按钮列表":[{"name":"L","按钮列表":['; repeat '"ButtonName",' 80000
        printf '"Last"]}]}'; } >"$2/near-size.json"
      ;;
  esac
}

failed=0
for t in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$t"
  if [[ ! -x "$fuzzer" ]]; then
    echo "fuzz: $fuzzer is not built" >&2
    failed=1
    continue
  fi
  mkdir -p "$work/$t"
  seed_limits "$t" "$work/$t"
  len=()
  [[ -n "${max_len[$t]:-}" ]] && len=(-max_len="${max_len[$t]}")
  if (cd "$work" && "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "${len[@]}" \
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
