#!/usr/bin/env bash
# Explores with the fuzz targets: random seeds and a time limit, unlike the
# fixed runs of tools/run-fuzzers.sh that the tests use. What a target finds
# stays in fuzz/findings/<target>/ (not committed): new inputs in corpus/,
# failing inputs as crash-*, leak-*, timeout-* or oom-*, and the log of each
# run in runs.log. A later run goes on from the inputs found before.
#
#   tools/fuzz-explore.sh [-t seconds] [-b build-dir] [target...]
#
# Without targets it runs all of fuzz/targets.txt, JOBS at once (all
# processors by default). The time per target is -t, else FUZZ_SECONDS,
# else 300. Run it under xvfb-run (the gui targets need a display); build
# the targets first with tools/build.sh fuzz.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
seconds=${FUZZ_SECONDS:-300}
build="build-fuzz"
while getopts "t:b:h" opt; do
  case "$opt" in
    t) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
jobs=${JOBS:-$(nproc)}

declare -A gui
all=()
while read -r name _ flags; do
  case "$name" in ''|'#'*) continue ;; esac
  all+=("$name")
  [[ " ${flags:-} " == *" gui "* ]] && gui[$name]=1
done < fuzz/targets.txt
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/$t" ] || { echo "explore: $t is not built in $build (tools/build.sh fuzz)"; exit 1; }
done

explore_one() {
  local name=$1 out="$root/fuzz/findings/$1" leaks=1 rc=0
  [ -n "${gui[$name]:-}" ] && leaks=0
  mkdir -p "$out/corpus"
  local before
  before=$(find "$out/corpus" -type f | wc -l)
  # Seed 0: libFuzzer picks one and prints it ("Seed: N") in the log.
  (cd "$out" && GDK_BACKEND=x11 ASAN_OPTIONS=detect_leaks=$leaks \
     "$root/$build/fuzz/$name" -seed=0 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$root/fuzz/corpus/$name") \
     >>"$out/runs.log" 2>&1 || rc=1
  local after found
  after=$(find "$out/corpus" -type f | wc -l)
  found=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if [ $rc -eq 0 ]; then
    echo "explore: $name ran ${seconds}s: $((after - before)) new inputs, $found failing inputs in fuzz/findings/$name/"
  else
    echo "explore: $name FAILED: $found failing inputs in fuzz/findings/$name/ (log: fuzz/findings/$name/runs.log)"
  fi
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  explore_one "$t" &
done
wait
cat <<EOF
explore: to keep a failing input, make it small, fix what it shows, and add it
  to the target's corpus under a name that says what it holds; the tests then
  replay it on every run:
    $build/fuzz/<target> -minimize_crash=1 -runs=100000 -exact_artifact_path=small fuzz/findings/<target>/crash-...
    cp small fuzz/corpus/<target>/<what-it-holds>
  to add the new inputs that reach new code, merge them into the corpus:
    $build/fuzz/<target> -merge=1 fuzz/corpus/<target> fuzz/findings/<target>/corpus
EOF
