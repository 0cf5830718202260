#!/usr/bin/env bash
# `make run`: the program in a folder holding the sample test.tga. On the user's X display when
# there is one; otherwise on a private Xvfb, with Test pressed and a screenshot saved.
set -euo pipefail
build=${1:?usage: run.sh <build folder>}
build=$(cd "$build" && pwd)
folder="$build/run"
mkdir -p "$folder"
"$build/tools/quarrin_make_sample_tga" "$folder/test.tga"

if [[ -n "${DISPLAY:-}" ]]; then
  # A display that is set but gone (a closed ssh -X session, a stopped server) is no display; the
  # timeout ends the wait on one that does not answer at all.
  if timeout 10 "$build/tools/quarrin_display_answers"; then
    echo "running quarrin on $DISPLAY in $folder; press Test to blend test.tga at (100, 100)"
    cd "$folder"
    exec "$build/app/quarrin"
  fi
  echo "the X display $DISPLAY does not answer: running on a private Xvfb instead"
  unset DISPLAY
else
  echo "no X display: running on a private Xvfb"
fi
exec "$build/tools/quarrin_headless_run" "$build/app/quarrin" "$folder" "$folder/screenshot.png"
