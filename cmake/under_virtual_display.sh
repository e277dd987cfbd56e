#!/bin/sh
# Runs a test executable under a virtual display of its own, for a ctest run without a display,
# where the executable's tests each skip as entries of their own. When ctest itself already runs
# under a display (the README's test command), those entries drew for real, so running the whole
# executable a second time would only repeat them: the entry is then reported as skipped.
if [ -n "$DISPLAY" ]; then
  echo "A display is already there: this executable's tests ran as entries of their own."
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
