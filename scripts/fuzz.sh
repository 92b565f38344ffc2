#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz) under AddressSanitizer and
# UndefinedBehaviorSanitizer, one after the other, each for SECONDS (default
# 60), and prints per target the executions, the rate, the coverage and the
# findings. Usage: scripts/fuzz.sh [TARGET|all|build] [SECONDS]
#
# Each target starts from its seed corpus (tests/fuzz/corpus/TARGET) with
# its dictionary (tests/fuzz/TARGET.dict) and grows a working corpus in
# build-fuzz/corpus/TARGET, kept between runs. A finding (crash, leak,
# timeout) is written to build-fuzz/findings/TARGET/; fix it, then copy the
# input into the seed corpus. build-fuzz/fuzz-ledger.txt keeps a line per
# run, and the summary adds up each target's executions over all of them.
# The client targets also print what their runs reached ("reach:" lines:
# message types dispatched, packets the client sent). Exits non-zero when
# any target found something. With "build" in place of the target it only
# builds them all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSALY_FUZZ_BUILD:-$top/build-fuzz}
which=${1:-all}
seconds=${2:-60}
all=(client_fuzz snapshot_fuzz socks_fuzz lobby_fuzz settings_fuzz wave_fuzz practice_fuzz decode_fuzz)
if [ "$which" = all ] || [ "$which" = build ]; then targets=("${all[@]}"); else targets=("$which"); fi

# No target needs a display or a sound card.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if [ ! -f "$build/build.ninja" ]; then
  # -O1 with line tables only: quick to build (CI builds it within its
  # fuzzing budget), fast enough to fuzz, and the reports name the lines.
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DTESSALY_FUZZ=ON
fi
built=$SECONDS
cmake --build "$build" --target "${targets[@]}"
echo "fuzz: targets built in $((SECONDS - built)) s"
[ "$which" = build ] && exit 0

found=0
summary=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  log="$build/fuzz-$t.log"
  mkdir -p "$work" "$findings"
  dict=()
  [ -f "$top/tests/fuzz/$t.dict" ] && dict=(-dict="$top/tests/fuzz/$t.dict")
  seeds=()
  [ -d "$top/tests/fuzz/corpus/$t" ] && seeds=("$top/tests/fuzz/corpus/$t")
  before=$(find "$findings" -type f | wc -l)
  status=0
  started=$SECONDS
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dict[@]}" "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?
  after=$(find "$findings" -type f | wc -l)
  # The last of libFuzzer's figures; a run that stopped early may lack some.
  last() { { grep -o "$1" "$log" || true; } | tail -1 | awk '{print $NF}'; }
  runs=$(last 'number_of_executed_units: *[0-9]*')
  rate=$(last 'average_exec_per_sec: *[0-9]*')
  cov=$(last 'cov: [0-9]*')
  ft=$(last 'ft: [0-9]*')
  corp=$(last 'corp: [0-9]*')
  line="$t: ${runs:-?} executions, ${rate:-?} exec/s, coverage ${cov:-?} edges (${ft:-?} features), corpus ${corp:-?}, findings $((after - before))"
  if [ "$status" -ne 0 ] || [ "$after" -ne "$before" ]; then
    found=1
    line="$line (exit $status; see $log and $findings)"
  fi
  # Every campaign's figures go into a ledger kept with the working corpus,
  # so the executions a target has had add up over runs.
  echo "$(date -u +%FT%TZ) $t ${runs:-0} executions in $((SECONDS - started)) s, findings $((after - before))" >>"$build/fuzz-ledger.txt"
  total=$(awk -v t="$t" '$2 == t { n += $3 } END { print n + 0 }' "$build/fuzz-ledger.txt")
  line="$line; $total executions over every run in the ledger"
  summary+=("$line")
  echo "fuzz: $line"
  grep '^reach:' "$log" | sed "s/^/  $t /" || true
done

echo "fuzz summary ($seconds s per target, $(nproc) cores):"
printf '  %s\n' "${summary[@]}"
exit "$found"
