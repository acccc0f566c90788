#!/usr/bin/env bash
# Runs each fuzz target of fuzz/targets.txt ("name runs [gui] [replay]") the
# same way every time, so one commit gets one verdict: first every input of
# its committed corpus, one by one, then a fixed number of mutations from a
# fixed seed. Mutations start from the committed corpus but never add to it:
# what they find goes to a scratch directory. JOBS targets run at once (all
# processors by default); each target's result is printed when it ends.
#
# A failing input is kept in <build>/fuzz-failures/<target>/ and printed;
# each target's log is kept in <build>/fuzz-logs/<target>.log. Both are
# replaced on the next run. Give target names after the build directory to
# run only those.
#
# Addresses are kept the same from run to run (no address randomisation) and
# the mutations take no values from the program's comparisons: both would
# bring pointer values, which differ between runs, into the inputs tried.
# Nor does the fuzzer read its output directory again each second: what it
# would find there depends on how far it got in that second.
# The gui targets lay pages out with the parser's yields to the toolkit
# turned off (TARPA_FUZZ_REPEATABLE), since what a yield runs depends on the
# clock. Even so they take other paths from run to run now and then (the
# toolkit's own threads and caches), so those marked replay only replay
# their committed inputs here, which is the same every time;
# tools/fuzz-explore.sh mutates them.
#
# Targets marked gui start the toolkit, whose libraries keep allocations for
# the life of the process, so leak checking is off for them only.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=${1:-build-fuzz}
shift $(($# > 0 ? 1 : 0))
only=("$@")
jobs=${JOBS:-$(nproc)}
fixed=()
setarch -R true 2>/dev/null && fixed=(setarch -R)
seed=${FUZZ_SEED:-1}
failures="$root/$build/fuzz-failures"
logs="$root/$build/fuzz-logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$failures" "$logs"
mkdir -p "$failures" "$logs"

# One target: replay, then mutate. Prints one result line (and on failure the
# end of the log and the failing input) in one write, so that results of
# targets ending together do not interleave.
fuzz_one() {
  local name=$1 runs=$2 flags=$3
  local bin="$root/$build/fuzz/$name" log="$logs/$name.log" kept="$failures/$name"
  local leaks=1 report="$work/$name.report" rc=0 inputs=()
  [[ " $flags " == *" gui "* ]] && leaks=0
  mkdir -p "$work/$name/new" "$kept"
  # The inputs in name order: the replay does not depend on how the
  # directory lists them.
  if [ -d "fuzz/corpus/$name" ]; then
    mapfile -t inputs < <(find "$root/fuzz/corpus/$name" -maxdepth 1 -type f | LC_ALL=C sort)
  fi
  # TARPA_FUZZ_REPEATABLE: the targets that lay pages out run no events
  # mid-parse, whose timers would make each run take another path.
  export GDK_BACKEND=x11 ASAN_OPTIONS=detect_leaks=$leaks TARPA_FUZZ_REPEATABLE=1
  {
    echo "== replay of ${#inputs[@]} committed inputs"
    if [ ${#inputs[@]} -gt 0 ]; then
      (cd "$work/$name" && "${fixed[@]}" "$bin" -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$kept/" "${inputs[@]}")
    fi
  } >"$log" 2>&1 || rc=1
  local failed_input=""
  if [ $rc -ne 0 ]; then
    # The committed input that was running when the target failed.
    failed_input=$(sed -n 's/^Running: //p' "$log" | tail -1)
  elif [[ " $flags " == *" replay "* ]]; then
    echo "== no mutations: this target's paths are not the same from run to run" >>"$log"
  else
    {
      echo "== $runs mutations from seed $seed"
      (cd "$work/$name" && "${fixed[@]}" "$bin" -seed="$seed" -runs="$runs" -use_cmp=0 -reload=0 -timeout=60 -rss_limit_mb=4096 \
        -artifact_prefix="$kept/" -print_final_stats=1 "$work/$name/new" "$root/fuzz/corpus/$name")
    } >>"$log" 2>&1 || rc=1
  fi
  {
    if [ $rc -eq 0 ]; then
      # The last stats line identifies the run: the same commit gives the
      # same coverage and corpus counts.
      local stats
      stats=$(grep -E '^#[0-9]+' "$log" | tail -1 | sed -E 's/ (exec\/s|rss): [0-9]+(Mb)?//g')
      [[ " $flags " == *" replay "* ]] && stats="no mutations"
      echo "fuzz: $name ok (${#inputs[@]} inputs replayed; $stats)"
    else
      echo "fuzz: $name FAILED (log: $log)"
      tail -40 "$log"
      [ -n "$failed_input" ] && echo "fuzz: $name fails on the committed input $failed_input"
      local f
      for f in "$kept"/*; do
        [ -f "$f" ] || continue
        echo "fuzz: $name failing input kept in $f ($(stat -c %s "$f") bytes):"
        od -An -c "$f" | head -20
        echo "fuzz: run it again with: $bin $f"
      done
    fi
  } >"$report"
  cat "$report"
  [ $rc -eq 0 ] && rmdir "$kept" 2>/dev/null
  echo $rc >"$work/$name.rc"
}

wanted() { [ ${#only[@]} -eq 0 ] || [[ " ${only[*]} " == *" $1 "* ]]; }
while read -r name runs flags; do
  case "$name" in ''|'#'*) continue ;; esac
  wanted "$name" || continue
  if [ ! -x "$build/fuzz/$name" ]; then echo "fuzz: $name not built"; exit 1; fi
done < fuzz/targets.txt
ran=0
while read -r name runs flags; do
  case "$name" in ''|'#'*) continue ;; esac
  wanted "$name" || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  fuzz_one "$name" "$runs" "${flags:-}" &
  ran=$((ran + 1))
done < fuzz/targets.txt
wait
rc=0
[ "$(cat "$work"/*.rc 2>/dev/null | grep -c '^0$')" -eq "$ran" ] || rc=1
if [ $rc -ne 0 ]; then echo "fuzz: failing inputs are kept in $failures"; fi
exit $rc
