#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the Debian package
# (as root), then the AddressSanitizer+UndefinedBehaviorSanitizer build, then
# every fuzz target for a bounded time. The real-time tests leave the cores
# mostly idle: the sanitizer build runs beside the normal tests and the
# package test, the fuzz build beside the sanitizer tests, each at the
# lowest priority, so that the tests keep the machine when they need it.
# At the end, how long each phase took.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# No test needs a display or a sound card.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

phases=()
since=$SECONDS
phase() { phases+=("test: $1 $((SECONDS - since)) s"); since=$SECONDS; }

# A build beside the tests: its own process group at the lowest priority,
# its output in LOG (shown when it is waited for), its time at its end.
beside_pid="" beside_log=""
beside() {  # LOG COMMAND...
  beside_log=$1
  shift
  mkdir -p "$(dirname "$beside_log")"
  setsid nice -n 19 bash -c 'start=$SECONDS; status=0; "$@" || status=$?; echo "took $((SECONDS - start)) s"; exit $status' \
    build "$@" > "$beside_log" 2>&1 &
  beside_pid=$!
}
# Waits for the build beside, shows its output and fails as it did.
await() {  # NAME
  local status=0
  wait "$beside_pid" || status=$?
  beside_pid=""
  cat "$beside_log"
  phases+=("test: $1 $(tail -1 "$beside_log" | sed 's/^took //') in all, beside the tests")
  return "$status"
}
finish() {
  # A failed phase: the build beside it is of no use any more.
  if [ -n "$beside_pid" ]; then kill -- "-$beside_pid" 2> /dev/null || true; fi
  if [ "$SECONDS" -gt "$since" ]; then phases+=("test: (unfinished phase) $((SECONDS - since)) s"); fi
  printf '%s\n' "${phases[@]}" "test: total $SECONDS s"
}
trap finish EXIT

"$top/scripts/setup.sh" "$top/build"
phase "normal build"

beside "$top/build-san/beside.log" "$top/scripts/setup.sh" "$top/build-san" -DTESSALY_SANITIZE=ON
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
phase "normal tests"

# The Debian package: built, installed, one hand played, purged (as root).
bash "$top/scripts/package-test.sh"
phase "package"

await "sanitizer build"
phase "sanitizer build, after the package"

# Every fuzz target is built meanwhile (scripts/fuzz.sh runs the long
# campaigns).
beside "$top/build-fuzz/beside.log" "$top/scripts/fuzz.sh" build
# A leak fails the run too: LeakSanitizer checks every test program, and
# every program a test starts (the client, the lobby stand-in, the practice
# server), when it exits.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-san" --output-on-failure -j "$jobs"
phase "sanitizer tests"
await "fuzz build"
phase "fuzz build, after the sanitizer tests"

# Every fuzz target for a bounded time.
"$top/scripts/fuzz.sh" all "${TESSALY_FUZZ_SECONDS:-10}"
phase "fuzz runs"
