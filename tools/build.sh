#!/usr/bin/env bash
# Configures and builds one flavour: plain (build/), asan (build-asan/) or
# fuzz (build-fuzz/, with clang). A target after the flavour builds only it;
# then the plain build leaves out the tests and benchmarks when the packages
# they need, which the browser does not, are missing (tools/install-deps.sh
# run installs only the browser's).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-plain}
target=${2:-}
jobs=${JOBS:-$(nproc)}
build=(-j"$jobs")
[ -n "$target" ] && build+=(--target "$target")
extras=ON
if [ -n "$target" ]; then
  for p in libgtest-dev libgmock-dev libbenchmark-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || extras=OFF
  done
fi
case "$flavour" in
  plain) cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARPA_TESTS=$extras -DTARPA_BENCH=$extras >/dev/null
         cmake --build build "${build[@]}" ;;
  asan)  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARPA_SANITIZE=ON >/dev/null
         cmake --build build-asan "${build[@]}" ;;
  fuzz)  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARPA_FUZZ=ON >/dev/null
         cmake --build build-fuzz "${build[@]}" ;;
  *) echo "usage: $0 [plain|asan|fuzz] [target]" >&2; exit 2 ;;
esac
