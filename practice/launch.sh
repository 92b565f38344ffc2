#!/usr/bin/env bash
# The practice table: starts the practice server, a lobby stand-in per
# client and four clients (the user's own and three in automatic mode),
# and stops them all again when the user's window closes, the game ends or
# Ctrl+C is pressed.
#
#   practice/launch.sh BUILD_DIR [--hands N] [--headless] [--out DIR]
#                      [--seed N] [--port N] [--watch N [--watch-late]]
#                      [--turn-seconds 1-15] [--time-scale X]
#                      [--opponents clients|easy|normal|hard]
#                      [SERVER_OPTIONS...]
#
# The user's table never hides itself (timeout limit 0 unless
# --timeout-limit says otherwise) and gives 15 s a turn unless
# --turn-seconds says otherwise. The practice ends when the user's client
# hands the screen back to the lobby (the exit button and its
# confirmation, or the answer to the game's goodbye), when its window
# closes or on Ctrl+C; headless, when the game ends. Then every process is
# stopped and a summary printed: hands played, each player's total, the
# output folder. Each client's program directory gets the shipped
# chat.ini (quick and voice phrases) unless it holds one already.
#
# --opponents: who plays the other three seats. easy, normal and hard are
# the server's own players, so only the user's client starts; clients starts
# three automatic clients as well. Default: hard when a person plays (the
# strongest opponents, and one window's worth of work for the machine),
# clients when headless (a run with nobody at the table tests four clients).
#
# With --watch N a spectator client watches client N's seat (0 is the
# user's; the clients log in in the order 1, 2, 3, 0, so client N holds
# server seat (N + 3) mod 4, whose player has user id 1000 + that seat).
# It has its own program directory OUT/table/watch, trace
# OUT/trace-watch.jsonl and screenshots OUT/watch-shot-K.png taken with the
# user's (and client N's as OUT/watched-shot-K.png), and its own lobby stand-in in a lobby channel folder of its own
# (a spectator's command line cannot give it window titles of its own).
# With --watch-late it joins in the middle of the first hand instead, and
# the server's snapshot lays out the running hand.
#
# With --time-scale X (a decimal from 0.001 to 1000) the server and every
# client run their clocks X times as fast: --time-scale 4 plays a hand in a
# quarter of the time.
#
# Every game leaves its record in OUT/record.jsonl (docs/record-format.md);
# --replay RECORD --seat N and --replay-trace TRACE play one again to a
# spectator client (practice/replay.sh).
#
# With --headless, or with no display, every client runs offscreen and the
# game ends after --hands hands (3 unless given). The output folder (named
# at the end) keeps the server's output and hand log, each client's trace
# and the user's screenshots taken in the middle of each hand and at each
# settlement. Each client has its own program directory OUT/table/seatN,
# with the shared sounds at OUT/table/common.
set -euo pipefail

build=$(cd "$1" && pwd)
shift
# Replaying a record or a trace: one spectator client instead of a table.
for arg in "$@"; do
  case "$arg" in --replay|--replay-trace) exec "$(dirname "$0")/replay.sh" "$build" "$@" ;; esac
done
hands="" headless=0 out="" port=0 seed="" watch="" watch_late=0
turn_seconds="" opponents=""
server_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --hands) hands=$2; shift 2 ;;
    --headless) headless=1; shift ;;
    --out) out=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --watch) watch=$2; shift 2 ;;
    --watch-late) watch_late=1; shift ;;
    --turn-seconds) turn_seconds=$2; shift 2 ;;
    --opponents) opponents=$2; shift 2 ;;
    --time-scale) time_scale=$2; shift 2 ;;
    *) server_args+=("$1"); shift ;;
  esac
done
case "$watch" in
  ""|0|1|2|3) ;;
  *) echo "practice: --watch takes a client number 0-3" >&2; exit 2 ;;
esac
if [ "$watch_late" = 1 ] && [ -z "$watch" ]; then echo "practice: --watch-late needs --watch N" >&2; exit 2; fi
# A number option outside its range stops the launcher before anything starts.
in_range() {
  local option=$1 value=$2 low=$3 high=$4
  if ! [[ "$value" =~ ^[0-9]{1,6}$ ]] || [ "$value" -lt "$low" ] || [ "$value" -gt "$high" ]; then
    echo "practice: $option takes a number $low-$high" >&2
    exit 2
  fi
}
[ -z "$hands" ] || in_range --hands "$hands" 1 999999
# The login answer carries the turn time in four bits.
[ -z "$turn_seconds" ] || in_range --turn-seconds "$turn_seconds" 1 15
time_scale=${time_scale:-1}
if ! [[ "$time_scale" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]] || ! awk -v x="$time_scale" 'BEGIN { exit !(x >= 0.001 && x <= 1000) }'; then
  echo "practice: --time-scale takes a decimal from 0.001 to 1000" >&2; exit 2
fi
export TESSALY_TIME_SCALE="$time_scale"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
if [ "$headless" = 1 ] && [ -z "$hands" ]; then hands=3; fi
if [ -z "$opponents" ]; then if [ "$headless" = 1 ]; then opponents=clients; else opponents=hard; fi; fi
case "$opponents" in
  clients|easy|normal|hard) ;;
  *) echo "practice: --opponents takes clients, easy, normal or hard" >&2; exit 2 ;;
esac
# The clients that start: the user's alone when the server plays the others.
clients="1 2 3 0"
[ "$opponents" = clients ] || clients=0
case "$watch" in
  ""|0) ;;
  *) [ "$opponents" = clients ] || { echo "practice: --watch $watch needs --opponents clients" >&2; exit 2; } ;;
esac
[ -n "$out" ] || out="$(pwd)/practice-out/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out/table"
out=$(cd "$out" && pwd)

server_bin="$build/practice/tessaly-practice-server"
client_bin="$build/src/tessaly"
lobby_bin="$build/tools/tessaly-lobby"

# A private folder for the lobby channel, so that nothing else on the
# machine answers to the titles used here.
runtime=$(mktemp -d /tmp/tessaly-practice.XXXXXX)
chmod 700 "$runtime"
watch_runtime="$runtime/watch"
mkdir -m 700 "$watch_runtime"

# shellcheck source=children.sh
. "$(dirname "$0")/children.sh"
pids=()
cleanup() {
  trap - EXIT INT TERM
  stop_children "${pids[@]}"
  rm -rf "$runtime"
  summary
  echo "practice: the table's output is in $out"
}
# Hands played and each player's total in coins, from the server's hand
# lines ("hand K ... results M0 M1 M2 M3" by server seat). Client N holds
# server seat (N + 3) mod 4; against the server's players the user holds
# seat 0 and bot N seat N.
summary() {
  local user_seat=3
  [ "$opponents" = clients ] || user_seat=0
  awk -v user="$user_seat" '
    /^hand / { hands++; for (i = 1; i < NF; i++) if ($i == "results") for (s = 0; s < 4; s++) total[s] += $(i + 1 + s) }
    END {
      printf "practice: %d hand%s played; totals in coins: you %+d", hands, hands == 1 ? "" : "s", total[user]
      for (n = 1; n <= 3; n++) printf ", bot %d %+d", n, total[user == 3 ? n - 1 : n]
      printf "\n"
    }' "$out/server.out" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server: fast timings when nobody at the table is a person.
args=(--port "$port" --log "$out/server.log" --events)
args+=(--record "$out/record.jsonl")
[ -n "$seed" ] && args+=(--seed "$seed")
[ -n "$hands" ] && args+=(--hands "$hands")
args+=(--opponents "$opponents")
args+=(--time-scale "$time_scale")
[ "$headless" = 1 ] && args+=(--turn-seconds 1 --timeout-limit 0 --answer-ms 3000 --pace-ms 500 --ready-ms 8000)
# A person at the table: the longest turn the protocol carries, and a
# window that never hides itself after missed turns.
[ "$headless" = 0 ] && args+=(--turn-seconds 15 --timeout-limit 0)
[ -n "$turn_seconds" ] && args+=(--turn-seconds "$turn_seconds")
# A spectator pauses after every draw, discard and claim: the table waits
# long enough for it to keep up.
[ -n "$watch" ] && args+=(--pace-ms 2500)
"$server_bin" "${args[@]}" "${server_args[@]}" > "$out/server.out" 2> "$out/server.err" &
server_pid=$!
pids+=("$server_pid")
wait_listening "$server_pid" "$out/server.out" || exit 1
port=$(awk '/^listening/ { print $2; exit }' "$out/server.out")
[ -n "$port" ] || { echo "practice: the server did not start" >&2; exit 1; }

# The table gets a private XDG_RUNTIME_DIR for its lobby channels; the
# desktop's sound server and Wayland display, found through the user's own
# folder, are named by full path so the clients still reach them.
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  if [ -z "${PULSE_SERVER:-}" ] && [ -S "$XDG_RUNTIME_DIR/pulse/native" ]; then
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  fi
  if [ -z "${PIPEWIRE_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; then
    export PIPEWIRE_RUNTIME_DIR=$XDG_RUNTIME_DIR
  fi
  case "${WAYLAND_DISPLAY:-/}" in
    /*) ;;
    *) export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ;;
  esac
fi
export XDG_RUNTIME_DIR="$runtime"
ln -sfn "$build/common" "$out/table/common"

# Seat 0 is the user's: an ordinary command line, answered by a lobby with
# the lobby's usual title. Seats 1-3 play automatically, each with its own
# lobby and window titles. Every client looks for the usual lobby first, at
# start-up, so all lobbies stand before the first client starts.
lobby_title() { if [ "$1" = 0 ]; then echo Orvane; else echo "PracticeLobby$1"; fi; }
client_title() { if [ "$1" = 0 ]; then echo Tessaly; else echo "PracticeBot$1"; fi; }
for n in $clients; do
  "$lobby_bin" --title "$(lobby_title "$n")" --client "$(client_title "$n")" < /dev/null > "$out/lobby$n.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do grep -q '^ready' "$out/lobby$n.log" 2>/dev/null && break; sleep 0.1; done
done
start_client() {
  local n=$1 line
  mkdir -p "$out/table/seat$n"
  give_chat_phrases "$out/table/seat$n"
  if [ "$n" = 0 ]; then
    line="player\$practice\$127.0.0.1\$$port\$练习桌\$0\$\$0\$\$\$0\$\$\$"
  else
    line="bot$n\$practice\$127.0.0.1\$$port\$练习桌\$0\$\$0\$\$\$1\$$(lobby_title "$n")\$$(client_title "$n")\$"
  fi
  local env=(TESSALY_HOME="$out/table/seat$n" TESSALY_TRACE="$out/trace$n.jsonl")
  env+=(TESSALY_SCENE="$out/scene$n.json")
  if [ "$n" != 0 ] && [ "$n" = "$watch" ]; then env+=(TESSALY_SHOTS="$out/watched-shot"); fi
  if [ "$n" = 0 ]; then
    env+=(TESSALY_SHOTS="$out/table-shot")
    [ "$headless" = 1 ] && env+=(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TESSALY_MESSAGEBOX=auto)
  else
    env+=(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TESSALY_MESSAGEBOX=auto)
  fi
  env "${env[@]}" "$client_bin" "$line" > "$out/client$n.log" 2>&1 &
  pids+=("$!")
  client_pid=$!
  [ "$n" = "$watch" ] && watched_pid=$client_pid
  return 0
}
# Each client's quick and voice phrases: the shipped chat.ini, unless its
# folder holds one already (a user's edited copy is kept). A copy that
# fails is reported; the table starts all the same.
give_chat_phrases() {
  [ -e "$1/chat.ini" ] && return 0
  cp "$build/src/chat.ini" "$1/chat.ini" 2>/dev/null ||
    echo "practice: cannot copy chat.ini into $1; that client's quick phrases stay empty" >&2
}
spectator_title() { if [ "$watch" = 0 ]; then echo "Tessaly - 旁观 (watching you)"; else echo "Tessaly - 旁观 (watching bot $watch)"; fi; }
# The spectator: a five-field command line ending in the watched player's
# user id, its login key naming that player to the server. It waits at the
# server for the fourth seat, so it follows the table from the first deal.
watch_pid="" watched_pid=""
start_spectator() {
  local seat=$(( (watch + 3) % 4 ))
  # Alone at the table, the user's client logs in first and holds seat 0.
  [ "$opponents" = clients ] || seat=0
  local id=$((1000 + seat))
  mkdir -p "$out/table/watch"
  give_chat_phrases "$out/table/watch"
  XDG_RUNTIME_DIR="$watch_runtime" "$lobby_bin" --title Orvane --client Tessaly < /dev/null > "$out/lobby-watch.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do grep -q '^ready' "$out/lobby-watch.log" 2>/dev/null && break; sleep 0.1; done
  local env=(XDG_RUNTIME_DIR="$watch_runtime" TESSALY_HOME="$out/table/watch" TESSALY_TRACE="$out/trace-watch.jsonl"
             TESSALY_SHOTS="$out/watch-shot")
  [ "$headless" = 1 ] && env+=(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TESSALY_MESSAGEBOX=auto)
  env+=(TESSALY_SCENE="$out/scene-watch.json")
  # A title of its own for the taskbar, and a place beside the user's window.
  env+=(TESSALY_WINDOW_TITLE="$(spectator_title)" TESSALY_WINDOW_AT=1040,240)
  env "${env[@]}" "$client_bin" "watcher\$practice#$id\$127.0.0.1\$$port\$练习桌\$$id" > "$out/client-watch.log" 2>&1 &
  pids+=("$!")
  watch_pid=$!
  for _ in $(seq 100); do grep -q '"ev":"recv"' "$out/trace-watch.jsonl" 2>/dev/null && break; sleep 0.1; done
}
# Every client holds the usual window title until its command line gives it
# its own, so each starts once the one before has posted its login (22).
for n in $clients; do
  [ "$n" = 0 ] && [ -n "$watch" ] && [ "$watch_late" = 0 ] && start_spectator
  start_client "$n"
  for _ in $(seq 100); do grep -q '"msg":22,' "$out/trace$n.jsonl" 2>/dev/null && break; sleep 0.1; done
done
user_pid=$client_pid

# The practice goes on while the user's client is at the table: it ends
# when that client hands the screen back to the lobby (the first restore
# after its accepted login), when it ends, and, headless, when the game
# ends. With a person at the table the game's goodbye waits for an answer.
handed_back() {
  awk '/^recv 771$/ { in_table = 1 } in_table && /^recv 274 61728$/ { back = 1; exit } END { exit !back }' \
    "$out/lobby0.log" 2>/dev/null
}
practice_goes_on() {
  kill -0 "$user_pid" 2>/dev/null || return 1
  [ "$headless" = 0 ] || kill -0 "$server_pid" 2>/dev/null || return 1
  ! handed_back
}
# Screenshots of the user's table: 2 s after the middle of each hand and 4 s
# after each settlement, once the client has caught up with the messages.
shots_due=()
events_seen() { grep -c "^event $1" "$out/server.out" 2>/dev/null || true; }
seen_mid=0 seen_settled=0
echo "practice: playing on port $port; output in $out"
while practice_goes_on; do
  now=$(date +%s)
  mid=$(events_seen mid-hand)
  settled=$(events_seen settled)
  if [ "$mid" -gt "$seen_mid" ]; then
    seen_mid=$mid
    if [ "$watch_late" = 1 ] && [ -z "$watch_pid" ]; then start_spectator; now=$(date +%s); fi
    shots_due+=($((now + 2)))
  fi
  if [ "$settled" -gt "$seen_settled" ]; then seen_settled=$settled; shots_due+=($((now + 4))); fi
  keep=()
  for due in "${shots_due[@]}"; do
    if [ "$due" -le "$now" ]; then
      kill -USR2 "$user_pid" 2>/dev/null || true
      for pid in $watch_pid $watched_pid; do
        [ "$pid" = "$user_pid" ] || kill -USR2 "$pid" 2>/dev/null || true
      done
    else
      keep+=("$due")
    fi
  done
  shots_due=("${keep[@]}")
  sleep 0.5
done
# The game ended: a moment for the clients to take its last messages.
[ "$headless" = 1 ] && kill -0 "$user_pid" 2>/dev/null && sleep 3
grep '^hand ' "$out/server.out" || true
