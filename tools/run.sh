#!/usr/bin/env bash
# Installs what the browser needs and is missing, builds tarpa32 alone, and
# starts it (with an optional page or URL). Without a display it starts a
# private Xvfb for it.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "run: checking the packages the browser needs" >&2
tools/install-deps.sh run
echo "run: building tarpa32 into build/ (the first build takes a few minutes)" >&2
set +e
tools/build.sh plain tarpa32 2>&1 | grep --line-buffered -E '^\[ *[0-9]+%\] (Built target|Linking)|error' >&2
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || { echo "run: the build failed" >&2; exit 1; }
if [ -n "${DISPLAY:-}" ]; then
  echo "run: starting build/tarpa32 $*" >&2
  exec env GDK_BACKEND=x11 build/tarpa32 "$@"
else
  echo "run: no DISPLAY: starting build/tarpa32 $* on a private Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 build/tarpa32 "$@"
fi
