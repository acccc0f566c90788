#!/usr/bin/env bash
# Runs each fuzz target of fuzz/targets.txt ("name seconds [gui]" per line)
# over its seed corpus, several at once; fails when any target finds a crash.
# Targets marked gui start the toolkit, whose libraries keep allocations for
# the life of the process, so leak checking is off for them only.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
work=$(mktemp -d)
pids=(); names=()
while read -r name seconds flags; do
  case "$name" in ''|'#'*) continue ;; esac
  bin="$build/fuzz/$name"
  if [ ! -x "$bin" ]; then echo "fuzz: $name not built"; exit 1; fi
  mkdir -p "$work/$name"
  leaks=1
  [ "${flags:-}" = gui ] && leaks=0
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  ( cd "$work/$name" && GDK_BACKEND=x11 ASAN_OPTIONS=detect_leaks=$leaks \
      "$OLDPWD/$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=0 "$work/$name" "${seeds[@]/#/$OLDPWD/}" >"$work/$name.log" 2>&1 ) &
  pids+=($!); names+=("$name")
done < fuzz/targets.txt
rc=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} ok ($(grep -c '' "$work/${names[$i]}.log") log lines)"
  else
    echo "fuzz: ${names[$i]} FAILED"; tail -60 "$work/${names[$i]}.log"; rc=1
  fi
done
rm -rf "$work"
exit $rc
