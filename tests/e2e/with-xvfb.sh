#!/bin/sh
# Runs a command on a private virtual X server. Xvfb chooses a free display itself (-displayfd), so
# two runs at the same time never share one server (xvfb-run -a can hand both the same number, and
# the first to finish then takes the other's server down). ZAVIX_XVFB_SCREEN sets another screen size.
set -eu
dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 "${ZAVIX_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -auth /dev/null 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$dir/display" ]; do
  i=$((i + 1))
  if [ "$i" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
