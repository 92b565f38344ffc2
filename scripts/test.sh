#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the Debian package
# (as root), then the AddressSanitizer+UndefinedBehaviorSanitizer build, then
# every fuzz target for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# No test needs a display or a sound card.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# How long each phase took, printed at the end (also when one fails).
phases=()
since=$SECONDS
phase() { phases+=("test: $1 $((SECONDS - since)) s"); since=$SECONDS; }
report() {
  if [ "$SECONDS" -gt "$since" ]; then phases+=("test: (unfinished phase) $((SECONDS - since)) s"); fi
  printf '%s\n' "${phases[@]}" "test: total $SECONDS s"
}
trap report EXIT

"$top/scripts/setup.sh" "$top/build"
phase "normal build"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
phase "normal tests"

# The Debian package: built, installed, one hand played, purged (as root).
bash "$top/scripts/package-test.sh"
phase "package"

"$top/scripts/setup.sh" "$top/build-san" -DTESSALY_SANITIZE=ON
phase "sanitizer build"
# A leak fails the run too: LeakSanitizer checks every test program, and
# every program a test starts (the client, the lobby stand-in, the practice
# server), when it exits.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-san" --output-on-failure -j "$jobs"
phase "sanitizer tests"

# Every fuzz target for a bounded time (build included, about 5 minutes);
# scripts/fuzz.sh runs the long campaigns.
"$top/scripts/fuzz.sh" all "${TESSALY_FUZZ_SECONDS:-10}"
phase "fuzz build and runs"
