#!/usr/bin/env bash
# Configures and builds one flavour: plain (build/), asan (build-asan/) or
# fuzz (build-fuzz/, with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-plain}
jobs=${JOBS:-$(nproc)}
case "$flavour" in
  plain) cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
         cmake --build build -j"$jobs" ;;
  asan)  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARPA_SANITIZE=ON >/dev/null
         cmake --build build-asan -j"$jobs" ;;
  fuzz)  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARPA_FUZZ=ON >/dev/null
         cmake --build build-fuzz -j"$jobs" ;;
  *) echo "usage: $0 [plain|asan|fuzz]" >&2; exit 2 ;;
esac
