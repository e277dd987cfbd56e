# Sourced by the long-run scripts (kill-trials.sh, soak.sh): sets `root` to the source tree and
# `sim` to the ringfall-sim to drive, $RINGFALL_SIM when set, else a built one (release before
# debug). Without one, prints "<script>: no ringfall-sim found ..." and exits 2.
#
#   source "$(dirname "$0")/find-sim.sh" SCRIPT-NAME

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sim=${RINGFALL_SIM:-}
if [[ -z "$sim" ]]; then
  for candidate in "$root/build/release/app/ringfall-sim" "$root/build/debug/app/ringfall-sim"; do
    if [[ -x "$candidate" ]]; then
      sim=$candidate
      break
    fi
  done
fi
if [[ -z "$sim" || ! -x "$sim" ]]; then
  echo "${1:-$(basename "$0" .sh)}: no ringfall-sim found; build one or set RINGFALL_SIM" >&2
  exit 2
fi
