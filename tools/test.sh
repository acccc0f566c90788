#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzz targets: their committed corpora and the fixed mutations that
# fuzz/targets.txt counts (tools/run-fuzzers.sh). GUI tests run under
# one private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test

passed=0; failed=0
run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  set +e
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" -j"${JOBS:-$(nproc)}" --output-on-failure --timeout 300 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local total fails
  total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)
  fails=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  rm -f "$log"
  total=${total:-0}; fails=${fails:-0}
  passed=$((passed + total - fails)); failed=$((failed + fails))
  if [ "$rc" -ne 0 ] && [ "$fails" -eq 0 ]; then failed=$((failed + 1)); fi
}

echo "== plain build"
tools/build.sh plain
run_ctest build
echo "== sanitizer build"
tools/build.sh asan
run_ctest build-asan
echo "== fuzz targets"
tools/build.sh fuzz
set +e
xvfb-run -a -s "-screen 0 1280x1024x24" tools/run-fuzzers.sh build-fuzz
frc=$?
set -e
if [ $frc -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
