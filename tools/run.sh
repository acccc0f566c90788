#!/usr/bin/env bash
# Installs what is missing, builds, and starts tarpa32 (with an optional page
# or URL). Without a display it starts a private Xvfb for it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh plain >/dev/null
if [ -n "${DISPLAY:-}" ]; then
  exec env GDK_BACKEND=x11 build/tarpa32 "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 build/tarpa32 "$@"
fi
