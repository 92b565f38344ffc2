// The practice server's replay modes: a game record played again on a
// table of its own (replay.h) or a client's trace (trace_replay.h), to one
// spectator client, paced for it (replay_pace.h).
//
// Prints "listening PORT watch ID" once it accepts connections (ID: the
// user id the spectator's command line names), starts when the spectator
// has logged in and runs the record's (or trace's) clock at `time_scale`
// times real time (the spectator's own clock scaled by the same factor),
// holding it while the client may be too far behind. Keys on
// standard input: space pauses and resumes, "n" plays the next event while
// paused, "+" and "-" double and halve the speed. Prints "event mid-hand
// N after K" and "event settled N after K" once it has sent the twelfth
// discard and the fourth result (and the settlement) of hand N, K the
// packets sent so far, and with `hold_at_events` pauses there, for a
// screenshot once the client has taken them; at the end "replay: the end of the
// game" or "replay: stopped at record line N: why", then "replay: sent N
// packets". Keeps the connection open until the spectator leaves (or
// `stop`), so that the client takes every packet.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

namespace tess::practice {

struct ReplaySettings {
  std::string path;         // the record or the trace
  bool from_trace = false;  // `path` is a client's trace
  int seat = 0;             // the seat a record's spectator watches
  double time_scale = 1;  // the record's (or trace's) time runs this much faster
  std::string bind = "127.0.0.1";
  uint16_t port = 0;
  bool hold_at_events = false;  // pause after each "event" line until resumed
  volatile sig_atomic_t* stop = nullptr;
};

int RunReplayServer(const ReplaySettings& settings);

}  // namespace tess::practice
