# Sourced by the practice launchers, for their child processes.

# wait_listening PID FILE: waits up to 10 s for the server PID to write its
# "listening" line into FILE; fails (with its standard error, FILE's .err
# sibling, shown) when it ends first.
wait_listening() {
  for _ in $(seq 100); do
    grep -q '^listening' "$2" 2>/dev/null && return 0
    kill -0 "$1" 2>/dev/null || { cat "${2%.out}.err" >&2; return 1; }
    sleep 0.1
  done
}

# stop_children PID... asks each process to end (SIGTERM), waits up to 2 s
# for all of them, then kills those left and reaps them.
stop_children() {
  local pid alive
  for pid in "$@"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.2
  done
  for pid in "$@"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
