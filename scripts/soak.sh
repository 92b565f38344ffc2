#!/usr/bin/env bash
# The long soak of the practice table over a flaky network: the practice
# server, four automatic clients and the fault proxy between them (cuts,
# stalls past the keep-alive, half-open connections, split and delayed
# bytes, clients killed and started again), on a fast clock.
#
#   bash scripts/soak.sh [HANDS] [TIME_SCALE] [SEED]
#
# Defaults: 200 hands at time scale 20, seed 1. Prints the report (hands
# played, faults by kind, lost connections and reconnects, hands whose
# results differ between a client and the server) and keeps the output,
# with soak-report.txt, in soak-out/DATE-TIME.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
hands=${1:-200} scale=${2:-20} seed=${3:-1}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$top/scripts/setup.sh" "$top/build"
out="$(pwd)/soak-out/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
TESSALY_SOAK_HANDS="$hands" TESSALY_SOAK_SCALE="$scale" TESSALY_SOAK_SEED="$seed" TESSALY_SOAK_OUT="$out" \
  "$top/build/tests/e2e/soak_e2e_test"
