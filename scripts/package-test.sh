#!/usr/bin/env bash
# The Debian package on this machine: builds it (scripts/package.sh),
# installs it with dpkg, plays one headless practice hand with the installed
# tessaly-practice alone (from a folder outside the source tree, with a home
# folder of its own), checks the player's folders and the refusals of bad
# starts, then purges the package and checks that none of its files is left.
# The hand's screenshots are kept in BUILD_DIR/screenshots, named as the
# AppStream metadata's screenshots are published.
#
#   scripts/package-test.sh [BUILD_DIR]     (default: build-pkg)
#
# Needs root (dpkg -i); skipped otherwise, and skipped when the package is
# already installed here (it is left alone).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-pkg}

say() { echo "package test: $*"; }
die() { say "FAILED: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then say "skipped (installing a package needs root)"; exit 0; fi
if dpkg-query -W -f='${Status}' tessaly 2>/dev/null | grep -q 'ok installed'; then
  say "skipped (a tessaly package is installed on this machine; it is left alone)"
  exit 0
fi

trap 'say "FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR
bash "$top/scripts/package.sh" "$build"
deb=$(ls "$build"/tessaly_*.deb)
work=$(mktemp -d /tmp/tessaly-package-test.XXXXXX)
purged=0
cleanup() {
  [ "$purged" = 1 ] || dpkg --purge tessaly > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
dpkg -i "$deb" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; die "dpkg -i $deb"; }
dpkg -L tessaly > "$work/files"

# What the package holds: the games layout, nothing of the build tree.
for f in /usr/games/tessaly /usr/games/tessaly-practice /usr/games/tessaly-practice-server /usr/games/tessaly-lobby \
         /usr/lib/games/tessaly/launch.sh /usr/share/games/tessaly/chat.ini \
         /usr/share/games/tessaly/common/music/majiang.wav /usr/share/applications/example.tessaly.tessaly.desktop \
         /usr/share/metainfo/example.tessaly.tessaly.metainfo.xml /usr/share/icons/hicolor/48x48/apps/tessaly.png \
         /usr/share/icons/hicolor/128x128/apps/tessaly.png /usr/share/icons/hicolor/256x256/apps/tessaly.png \
         /usr/share/man/man6/tessaly.6.gz /usr/share/man/man6/tessaly-practice.6.gz \
         /usr/share/man/man6/tessaly-practice-server.6.gz /usr/share/man/man6/tessaly-lobby.6.gz \
         /usr/share/doc/tessaly/copyright; do
  grep -qx "$f" "$work/files" && [ -e "$f" ] || die "$f is not installed"
done
if grep -E 'CMake|\.cmake$|\.o$|\.a$|\.stamp$|\.new' "$work/files"; then die "build files in the package"; fi
[ "$(ls /usr/share/games/tessaly/common/mj | wc -l)" = "$(ls "$build/common/mj" | wc -l)" ] || die "voices missing"

# A person's session: PATH with the games folder, a home of its own, no
# display, nothing from the source tree, started from another folder.
home=$work/home
mkdir -p "$home"
player() {
  (cd "$work" && env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 "$@")
}
[ "$(player sh -c 'command -v tessaly-practice')" = /usr/games/tessaly-practice ] || die "tessaly-practice is not on PATH"

# A data folder that cannot be made: a message and status 2.
status=0
player XDG_DATA_HOME="$work/dpkg.log/data" tessaly-practice --headless > "$work/bad.out" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q "cannot create the folder" "$work/bad.out" ||
  die "an impossible data folder gave status $status: $(cat "$work/bad.out")"

# One hand; a second table started meanwhile is refused and leaves the first alone.
start=$(date +%s)
player tessaly-practice --headless --hands 1 --seed 11 > "$work/first.out" 2>&1 &
first=$!
for _ in $(seq 600); do grep -q '^practice: playing' "$work/first.out" && break; sleep 0.1; done
grep -q '^practice: playing' "$work/first.out" || { cat "$work/first.out" >&2; die "the table did not start"; }
status=0
player tessaly-practice --headless --hands 1 > "$work/second.out" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "already running" "$work/second.out" ||
  die "a second table gave status $status: $(cat "$work/second.out")"
status=0
wait "$first" || status=$?
[ "$status" = 0 ] || { cat "$work/first.out" >&2; die "the table ended with status $status"; }
say "one hand played in $(( $(date +%s) - start )) s"

data=$home/.local/share/tessaly
out=$(ls -d "$home"/.local/state/tessaly/*/)
grep -q '^hand 1 ' "$out/server.log" || die "no hand in $out/server.log"
for n in 0 1 2 3; do [ -d "$data/seat$n" ] || die "no program directory $data/seat$n"; done
[ "$(readlink -f "$data/common")" = /usr/share/games/tessaly/common ] || die "$data/common is not the installed sounds"
[ "$(readlink -f "$out/table")" = "$(readlink -f "$data")" ] || die "$out/table is not the data folder"
sound=$(grep -m 1 -o '"ev":"sound","file":"[^"]*"' "$out/trace0.jsonl" | sed 's/.*"file":"//; s/"$//')
[ -n "$sound" ] && [ -f "$data/seat0/$sound" ] || die "the client's sound \"$sound\" is not found from $data/seat0"
if grep -rlF "$top" "$out" "$data"/seat*; then die "the table used files of the source tree"; fi
mkdir -p "$build/screenshots"
cp "$out/table-shot-1.png" "$build/screenshots/tessaly-practice-1.png"
cp "$out/table-shot-2.png" "$build/screenshots/tessaly-practice-2.png"

# Purged, nothing of it is left: each listed path is gone, or is a folder
# another package owns too.
dpkg --purge tessaly > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; die "dpkg --purge"; }
purged=1
while read -r f; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  [ -d "$f" ] && [ ! -L "$f" ] && dpkg -S "$f" > /dev/null 2>&1 && continue
  die "$f is left after purging"
done < "$work/files"
for d in /usr/lib/games/tessaly /usr/share/games/tessaly /usr/share/doc/tessaly; do [ ! -e "$d" ] || die "$d is left"; done
say "passed ($(wc -l < "$work/files") paths installed and removed; screenshots in $build/screenshots)"
