/*
 * Serves one spectator client a replay: the packets a RecordReplay produces as its table plays a
 * game record, or the packets of a client's trace in their recorded order. One loop polls the
 * network, reads a key, advances the record's clock and plays every event whose time has come. The
 * clock moves only after a spectator has logged in, while not paused and while the pace model
 * leaves the client room. Every packet to the spectator goes through `send`, which counts it and
 * feeds the pace model and the milestone lines.
 */
#include "replay_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "network.h"
#include "platform/clock.h"
#include "replay.h"
#include "replay_pace.h"
#include "trace_replay.h"

namespace tess::practice {

namespace {

// One key from the terminal (forwarded by the launcher on standard input),
// or 0.
char Key() {
  // A timeout of 0 means the poll never waits, so a pass with no key goes straight on.
  pollfd in{0, POLLIN, 0};
  char c = 0;
  if (poll(&in, 1, 0) > 0 && (in.revents & POLLIN) && read(0, &c, 1) == 1) return c;
  return 0;
}

// "replay: speed 2" for the speed after a key.
std::string SpeedLine(double speed) {
  char text[48];
  std::snprintf(text, sizeof text, "replay: speed %g", speed);
  return text;
}

}  // namespace

// Returns 1 when the file or record cannot be read and 2 when it cannot listen. Otherwise it
// returns 0 once `stop` is set, which losing the spectator also does; after the end is reported
// the loop keeps running so the connection stays open.
int RunReplayServer(const ReplaySettings& s) {
  auto say = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  std::ifstream file(s.path);
  if (!file) {
    std::fprintf(stderr, "replay: cannot read %s\n", s.path.c_str());
    return 1;
  }
  // The packets come from a record replayed on a table, or from a trace.
  std::optional<RecordReplay> replay;
  TraceForSpectator trace;
  size_t trace_next = 0;
  uint64_t watched_id = 0;
  if (s.from_trace) {
    trace = ReadTraceForSpectator(file);
    watched_id = trace.watched_id;
    if (!trace.problem.empty()) std::fprintf(stderr, "replay: %s\n", trace.problem.c_str());
  } else {
    GameRecord record = ReadRecord(file);
    // A record without a header cannot be replayed. A problem after the header only cuts the
    // record short, and the lines before it still play.
    if (record.header.IsNull()) {
      std::fprintf(stderr, "replay: %s\n", record.problem.c_str());
      return 1;
    }
    if (!record.problem.empty())
      std::fprintf(stderr, "replay: %s; the lines before it are replayed\n", record.problem.c_str());
    replay.emplace(std::move(record));
    watched_id = replay->UserIdOfSeat(s.seat);
  }

  Network net;
  std::string error;
  if (!net.Listen(s.bind, s.port, &error)) {
    std::fprintf(stderr, "replay: %s\n", error.c_str());
    return 2;
  }
  say("listening " + std::to_string(net.Port()) + " watch " + std::to_string(watched_id));

  // The record's clock runs at the time scale; +/- make it run faster or
  // slower than that by `speed_up`. The pace model runs on real time.
  const RealClock real;
  const RealClock scaled(s.time_scale);
  auto RealMs = [&real] { return real.NowMs(); };
  double speed_up = 1;
  ClientPace pace(s.time_scale);
  HandMilestones milestones;
  int spectator = -1;
  bool paused = false, step_once = false, reported = false;
  // A double, so that at speeds down to 1/64 the fraction of a millisecond each pass adds is not
  // lost.
  double clock = 0;  // the record's (or the trace's) time
  int64_t last_scaled = scaled.NowMs();
  int sent = 0;

  // Only packets to the spectator are counted and paced; other connections just get theirs.
  auto send = [&](int conn, const Packet& p) {
    net.Send(conn, p);
    if (conn != spectator) return;
    ++sent;
    pace.Sent(p, RealMs());
    for (const std::string& line : milestones.Seen(p)) {
      say(line + " after " + std::to_string(sent));
      paused = paused || s.hold_at_events;
    }
  };
  auto deliver = [&] {
    if (!replay) return;
    for (const Outgoing& out : replay->TakeOutbox()) send(out.conn, out.packet);
    for (int conn : replay->TakeDrops()) net.Close(conn);
  };
  auto next_at = [&]() -> int64_t {
    if (replay) return replay->NextAt();
    if (spectator < 0 || trace_next >= trace.packets.size()) return INT64_MAX;
    // Trace times are measured from its first packet, so that packet is due at 0, as a record's
    // first event is.
    return trace.packets[trace_next].ms - trace.packets.front().ms;
  };
  auto step = [&] {
    if (replay) {
      replay->Step();
      deliver();
    } else {
      send(spectator, trace.packets[trace_next++].packet);
    }
  };

  while (!*s.stop) {
    net.Poll(
        10,
        [&](int conn, const Packet& p) {
          // The first connection that logs in becomes the spectator. In record mode later
          // connections still reach the table, but they are not paced.
          if (spectator < 0 && p[kOffType] == kTypeLogin) spectator = conn;
          if (replay) {
            replay->Receive(conn, p, static_cast<int64_t>(clock));
            deliver();
          } else if (conn == spectator && trace_next == 0 && !trace.packets.empty()) {
            send(conn, trace.packets[trace_next++].packet);  // the login answer
          }
        },
        [&](int conn) {
          if (replay) replay->Disconnect(conn, static_cast<int64_t>(clock));
          if (conn == spectator) *s.stop = 1;
        });
    switch (Key()) {
      case ' ':
        paused = !paused;
        say(paused ? "replay: paused" : "replay: playing");
        break;
      case 'n':
        // `step_once` takes the paused state, so 'n' does nothing while playing.
        step_once = paused;
        break;
      case '+':
        // From 1, six presses reach the cap of 64. With a time scale of 2 and speed_up 4 the line
        // reads "replay: speed 8".
        speed_up = std::min(speed_up * 2, 64.0);
        say(SpeedLine(speed_up * s.time_scale));
        break;
      case '-':
        speed_up = std::max(speed_up / 2, 1.0 / 64);
        say(SpeedLine(speed_up * s.time_scale));
        break;
      default:
        break;
    }
    const int64_t now = RealMs();
    const bool room = pace.Behind(now) < kReplayBacklog;
    const int64_t now_scaled = scaled.NowMs();
    // Time that passes before login, while paused or while the client is at the backlog is dropped
    // rather than made up later in a burst.
    if (spectator >= 0 && !paused && room) clock += static_cast<double>(now_scaled - last_scaled) * speed_up;
    last_scaled = now_scaled;
    // While the table only waits for the players to join, the replay
    // goes straight to the next of them.
    if (spectator >= 0 && !paused && replay && replay->Idle() && next_at() != INT64_MAX)
      clock = std::max(clock, static_cast<double>(next_at()));
    // Jumps the clock to the next event and plays exactly that one, whatever the backlog.
    if (step_once && next_at() != INT64_MAX) {
      clock = static_cast<double>(next_at());
      step();
      step_once = false;
    }
    while (!paused && next_at() <= static_cast<int64_t>(clock)) {
      if (pace.Behind(now) >= kReplayBacklog) {
        // Moves the clock back to this event's time, so the events after it do not all fall due at
        // once when room returns.
        clock = static_cast<double>(next_at());  // held until the client catches up
        break;
      }
      step();
    }
    // The end is reported only once, while the loop goes on so the client can still take the
    // packets already sent.
    const bool done = spectator >= 0 && next_at() == INT64_MAX;
    if (done && !reported) {
      reported = true;
      const std::string problem = replay ? replay->Problem() : trace.problem;
      say(problem.empty() ? "replay: the end of the game" : "replay: stopped at " + problem);
      say("replay: sent " + std::to_string(sent) + " packets");
    }
  }
  return 0;
}

}  // namespace tess::practice
