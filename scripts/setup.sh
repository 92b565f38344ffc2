#!/usr/bin/env bash
# Installs every Debian package the project needs (only the missing ones),
# then configures and builds, through ccache when it is there
# (scripts/compiler-cache.sh). Usage: scripts/setup.sh [BUILD_DIR [CMAKE_ARGS...]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true

bash "$top/scripts/install-packages.sh"
source "$top/scripts/compiler-cache.sh"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
