#!/usr/bin/env bash
# Plays a game record, or what a client saw from its trace, again to one
# spectator client: the practice server in replay mode and the client with
# a spectator's command line, stopped together when the replay ends, the
# window closes or Ctrl+C is pressed.
#
#   practice/replay.sh BUILD_DIR (--replay RECORD --seat N | --replay-trace TRACE)
#                      [--speed X] [--headless] [--out DIR] [--port N]
#
# --seat N is the record's seat (0-3) whose tiles the spectator sees face
# up. --speed X plays at X times the recorded pace, the client's clock
# scaled by the same factor. From the terminal: space pauses and resumes,
# n plays the next event while paused, + and - double and halve the speed.
# With --headless (or no display) the client runs offscreen; the output
# folder keeps the server's output, the client's trace OUT/trace-replay.jsonl
# and screenshots OUT/replay-shot-K.png taken in the middle of each hand and
# at each settlement.
set -euo pipefail

build=$(cd "$1" && pwd)
shift
record="" trace="" seat="" speed=1 headless=0 out="" port=0
while [ $# -gt 0 ]; do
  case "$1" in
    --replay) record=$2; shift 2 ;;
    --replay-trace) trace=$2; shift 2 ;;
    --seat) seat=$2; shift 2 ;;
    --speed) speed=$2; shift 2 ;;
    --headless) headless=1; shift ;;
    --out) out=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    *) echo "replay: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -n "$record" ]; then
  case "$seat" in 0|1|2|3) ;; *) echo "replay: --replay needs --seat 0-3" >&2; exit 2 ;; esac
  source_args=(--replay "$(cd "$(dirname "$record")" && pwd)/$(basename "$record")" --seat "$seat")
else
  source_args=(--replay-trace "$(cd "$(dirname "$trace")" && pwd)/$(basename "$trace")")
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
[ -n "$out" ] || out="$(pwd)/practice-out/replay-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out/table/watch"
out=$(cd "$out" && pwd)

runtime=$(mktemp -d /tmp/tessaly-replay.XXXXXX)
chmod 700 "$runtime"
# shellcheck source=children.sh
. "$(dirname "$0")/children.sh"
pids=()
cleanup() {
  trap - EXIT INT TERM
  stop_children "${pids[@]}"
  [ -t 0 ] && stty sane 2>/dev/null || true
  rm -rf "$runtime"
  echo "replay: the output is in $out"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Headless, the server holds after the middle of each hand and each
# settlement; once the client has taken every packet sent by then, a
# screenshot, and the replay goes on.
hold=()
[ "$headless" = 1 ] && hold=(--hold-at-events)
# The server reads the terminal's keys from a pipe the launcher writes. The
# speed is the practice table's time scale, for the server (which refuses
# one out of range) and the client alike.
mkfifo "$runtime/keys"
exec 3<>"$runtime/keys"
"$build/practice/tessaly-practice-server" "${source_args[@]}" --time-scale "$speed" --port "$port" "${hold[@]}" \
  <&3 > "$out/server.out" 2> "$out/server.err" &
server_pid=$!
pids+=("$server_pid")
wait_listening "$server_pid" "$out/server.out" || exit 1
read -r _ port _ id < <(grep '^listening' "$out/server.out")
[ -n "$port" ] || { echo "replay: the server did not start" >&2; exit 1; }
cat "$out/server.err" >&2

export XDG_RUNTIME_DIR="$runtime"
ln -sfn "$build/common" "$out/table/common"
"$build/tools/tessaly-lobby" --title Orvane --client Tessaly < /dev/null > "$out/lobby-watch.log" 2>&1 &
pids+=("$!")
for _ in $(seq 50); do grep -q '^ready' "$out/lobby-watch.log" 2>/dev/null && break; sleep 0.1; done
env=(TESSALY_HOME="$out/table/watch" TESSALY_TRACE="$out/trace-replay.jsonl" TESSALY_SHOTS="$out/replay-shot"
     TESSALY_TIME_SCALE="$speed")
[ "$headless" = 1 ] && env+=(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TESSALY_MESSAGEBOX=auto)
env "${env[@]}" "$build/src/tessaly" "watcher\$practice#$id\$127.0.0.1\$$port\$练习桌\$$id" > "$out/client-watch.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")

echo "replay: watching on port $port (space: pause/resume, n: next event, +/-: speed); output in $out"
recv_count() { grep -c '"ev":"recv"' "$out/trace-replay.jsonl" 2>/dev/null || true; }
seen=0
while kill -0 "$client_pid" 2>/dev/null && kill -0 "$server_pid" 2>/dev/null; do
  key=""
  if [ -t 0 ]; then
    IFS= read -rsn1 -t 0.3 key || true
    [ -n "$key" ] && printf '%s' "$key" >&3
  else
    sleep 0.3
  fi
  now_seen=$(grep -c '^event ' "$out/server.out" 2>/dev/null || true)
  if [ "$headless" = 1 ] && [ "$now_seen" -gt "$seen" ]; then
    seen=$((seen + 1))
    after=$(grep '^event ' "$out/server.out" | sed -n "${seen}p" | awk '{ print $5 }')
    for _ in $(seq 200); do [ "$(recv_count)" -ge "$after" ] && break; sleep 0.1; done
    sleep 0.5
    kill -USR2 "$client_pid" 2>/dev/null || true
    sleep 0.5
    printf ' ' >&3
  fi
  # Headless, the replay ends once the client has taken every packet sent.
  total=$(awk '/^replay: sent/ { print $3 }' "$out/server.out")
  taken=$(recv_count)
  if [ "$headless" = 1 ] && [ -n "$total" ] && [ "${taken:-0}" -ge "$total" ]; then
    sleep 1
    break
  fi
done
grep '^replay:' "$out/server.out" || true
