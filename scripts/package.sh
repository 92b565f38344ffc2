#!/usr/bin/env bash
# Builds the Debian package tessaly_VERSION_ARCH.deb from a clean build:
# a fresh build folder, only the targets the package holds, then CPack's DEB
# generator; then checks the desktop entry, the AppStream metadata and the
# package (desktop-file-validate, appstreamcli, lintian). Compiles go
# through ccache (scripts/compiler-cache.sh), so after the everyday build
# (scripts/setup.sh) little is compiled again.
#
#   scripts/package.sh [BUILD_DIR]     (default: build-pkg)
#
# The last line of its output is the package's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-pkg}

bash "$top/scripts/install-packages.sh"
source "$top/scripts/compiler-cache.sh"

# A clean build: the folder is made afresh, so it must be one of ours.
if [ -n "$(ls -A "$build" 2>/dev/null)" ] && [ ! -e "$build/.package-build" ]; then
  echo "package: $build holds something else than a package build; name a new folder" >&2
  exit 2
fi
rm -rf "$build"
mkdir -p "$build"
touch "$build/.package-build"
# The flags of the everyday build (so its compiled objects are reused),
# with every symbol bound at start-up in the programs.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,now"
cmake --build "$build" --target tessaly tessaly-practice-server tessaly-lobby sound_assets desktop_icons compressed_docs
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/tessaly_*.deb)

# The package's own desktop entry and metadata, checked as installed.
tree="$build/package-tree"
rm -rf "$tree"
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree"/usr/share/applications/*.desktop
appstreamcli validate-tree --no-net --pedantic "$tree"
lintian --fail-on error "$deb"
echo "$deb"
