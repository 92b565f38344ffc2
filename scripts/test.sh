#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build and its tests, the
# Debian package (as root), the AddressSanitizer+UndefinedBehaviorSanitizer
# build and its tests, then every fuzz target for a bounded time. The
# real-time tests leave the cores mostly idle: the package test and the
# sanitizer build run beside the normal tests, the fuzz build beside the
# sanitizer tests, at lower priorities, so that the tests keep the machine
# when they need it. At the end, how long each phase took.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# No test needs a display or a sound card.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

phases=()
since=$SECONDS
phase() { phases+=("test: $1 $((SECONDS - since)) s"); since=$SECONDS; }

# A job beside the tests: its own process group at niceness NICE, its
# output in LOG (shown when it is waited for), its time at its end.
declare -A beside_pid beside_log
beside() {  # NAME NICE LOG COMMAND...
  local name=$1 niceness=$2 log=$3
  shift 3
  mkdir -p "$(dirname "$log")"
  setsid nice -n "$niceness" bash -c \
    'start=$SECONDS; status=0; "$@" || status=$?; echo "took $((SECONDS - start)) s"; exit $status' \
    job "$@" > "$log" 2>&1 &
  beside_pid[$name]=$!
  beside_log[$name]=$log
}
# Waits for the job NAME, shows its output and fails as it did. The tests
# beside it are over: it goes on at the usual priority (where the user may
# raise it: root, as in CI), so that a busy machine does not starve it.
await() {  # NAME
  local status=0
  renice -n 0 -g "${beside_pid[$1]}" > /dev/null 2>&1 || true
  wait "${beside_pid[$1]}" || status=$?
  unset "beside_pid[$1]"
  cat "${beside_log[$1]}"
  phases+=("test: $1 $(tail -1 "${beside_log[$1]}" | sed 's/^took //') in all, beside the tests")
  return "$status"
}
finish() {
  # A failed phase: the builds beside it are of no use any more; the
  # package test ends by itself (it purges what it installed).
  for name in "${!beside_pid[@]}"; do
    if [ "$name" = package ]; then wait "${beside_pid[$name]}" || true
    else kill -- "-${beside_pid[$name]}" 2> /dev/null || true; fi
  done
  if [ "$SECONDS" -gt "$since" ]; then phases+=("test: (unfinished phase) $((SECONDS - since)) s"); fi
  printf '%s\n' "${phases[@]}" "test: total $SECONDS s"
}
trap finish EXIT

"$top/scripts/setup.sh" "$top/build"
phase "normal build"

# The Debian package: built (its compiles are the normal build's, from
# ccache), installed, one hand played, purged (as root).
beside package 10 "$top/build/package-test.log" bash "$top/scripts/package-test.sh"
beside "sanitizer build" 19 "$top/build-san/beside.log" "$top/scripts/setup.sh" "$top/build-san" -DTESSALY_SANITIZE=ON
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
phase "normal tests"
await package
phase "package, after the normal tests"
await "sanitizer build"
phase "sanitizer build, after the package"

# Every fuzz target is built meanwhile (scripts/fuzz.sh runs the long
# campaigns).
beside "fuzz build" 19 "$top/build-fuzz/beside.log" "$top/scripts/fuzz.sh" build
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
