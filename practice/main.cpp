// tessaly-practice-server: a local game server for one practice table, so
// that the client can be played and tested without the real server.
//
//   tessaly-practice-server [--port N] [--bind ADDR] [--seed N] [--wall-file F]
//       [--hands N] [--turn-seconds 1-15] [--timeout-limit N] [--answer-ms N]
//       [--pace-ms N] [--dice-ms N] [--deal-ms N] [--ready-ms N] [--key K]
//       [--notice URL] [--roster F] [--unit N] [--log F] [--events]
//       [--time-scale X]
//       [--opponents clients|easy|normal|hard]
//
// --opponents: who plays seats 1-3; "clients" (the default) waits for four
// clients, the others are the server's own players (players.h), so that one
// client fills the table.
//
// Prints "listening PORT" once it accepts connections, then one "hand …"
// line per finished hand (also appended to --log) and, with --events, the
// table's "event …" lines. Ends when the hand limit has been played (after
// announcing it) or on SIGINT/SIGTERM. With --time-scale X the table's time
// runs X times as fast: every pause, wait and deadline lasts 1/X as long.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "network.h"
#include "platform/clock.h"
#include "table.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnStop(int) { g_stop = 1; }

constexpr long kMinTurnSeconds = 1, kMaxTurnSeconds = 15;

int Usage(const std::string& why) {
  std::fprintf(stderr, "tessaly-practice-server: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tess::practice;
  std::map<std::string, std::string> opt;
  bool events = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--events") {
      events = true;
    } else if (flag.rfind("--", 0) == 0 && i + 1 < argc) {
      opt[flag.substr(2)] = argv[++i];
    } else {
      return Usage("unknown argument " + flag);
    }
  }
  auto number = [&](const std::string& name, long fallback) {
    auto it = opt.find(name);
    return it == opt.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
  };

  TableOptions o;
  // The login answer carries the turn time in four bits.
  const long turn_seconds = number("turn-seconds", o.turn_seconds);
  if (turn_seconds < kMinTurnSeconds || turn_seconds > kMaxTurnSeconds)
    return Usage("--turn-seconds takes 1-15 (seconds of a turn; the login answer carries no more than 15)");
  o.turn_seconds = static_cast<int>(turn_seconds);
  o.timeout_limit = static_cast<int>(number("timeout-limit", o.timeout_limit));
  o.answer_ms = static_cast<int>(number("answer-ms", o.turn_seconds * 1000L + 2000));
  o.pace_ms = static_cast<int>(number("pace-ms", o.pace_ms));
  o.dice_ms = static_cast<int>(number("dice-ms", o.dice_ms));
  o.deal_ms = static_cast<int>(number("deal-ms", o.deal_ms));
  o.ready_ms = static_cast<int>(number("ready-ms", o.ready_ms));
  o.hands = static_cast<int>(number("hands", 0));
  o.seed = static_cast<uint32_t>(number("seed", static_cast<long>(std::time(nullptr) % 100000)));
  o.unit = number("unit", o.unit);
  o.key = opt["key"];
  if (opt.count("opponents") && opt["opponents"] != "clients") {
    if (!MakePlayer(opt["opponents"])) return Usage("--opponents takes clients, easy, normal or hard, not " + opt["opponents"]);
    o.opponents = opt["opponents"];
  }
  o.notice = opt["notice"];
  if (opt.count("roster")) {
    auto roster = ReadRoster(opt["roster"]);
    if (!roster) return Usage("cannot read the roster " + opt["roster"]);
    o.roster = *roster;
  }
  if (opt.count("wall-file")) {
    std::ifstream in(opt["wall-file"]);
    if (!in) return Usage("cannot read the wall file " + opt["wall-file"]);
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      if (line.empty() || line[0] == '#') continue;
      auto wall = ParseWall(line);
      if (!wall) return Usage("wall file line " + std::to_string(line_number) + " is not a full set of 136 tiles");
      o.walls.push_back(*wall);
    }
  }
  std::optional<double> time_scale = 1.0;
  if (opt.count("time-scale")) time_scale = tess::ParseTimeScale(opt["time-scale"]);
  if (!time_scale) return Usage("--time-scale takes a decimal from 0.001 to 1000");
  const tess::RealClock clock(*time_scale);
  auto NowMs = [&clock] { return clock.NowMs(); };
  std::FILE* log = opt.count("log") ? std::fopen(opt["log"].c_str(), "a") : nullptr;

  Network net;
  std::string error;
  if (!net.Listen(opt.count("bind") ? opt["bind"] : "127.0.0.1", static_cast<uint16_t>(number("port", 0)), &error))
    return Usage(error);
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::printf("listening %u seed %u\n", net.Port(), o.seed);
  std::fflush(stdout);

  Table table(o);
  int64_t over_at = 0;
  auto deliver = [&] {
    for (const Outgoing& out : table.TakeOutbox()) net.Send(out.conn, out.packet);
    for (int conn : table.TakeDrops()) net.Close(conn);
    for (const std::string& line : table.TakeLog()) {
      const bool hand_line = line.rfind("hand ", 0) == 0;
      if (hand_line || events) std::printf("%s\n", line.c_str());
      if (hand_line && log) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
      }
    }
    std::fflush(stdout);
  };
  while (!g_stop) {
    const int64_t now = NowMs();
    const int64_t due = table.NextDue();
    const int64_t real_wait = due == INT64_MAX ? 1000 : clock.RealMsFor(std::max<int64_t>(due - now, 0));
    const int wait = static_cast<int>(std::min<int64_t>(real_wait, 1000));
    net.Poll(wait, [&](int conn, const tess::Packet& p) { table.Receive(conn, p, NowMs()); },
             [&](int conn) { table.Disconnect(conn, NowMs()); });
    table.Advance(NowMs());
    deliver();
    if (table.Over() && over_at == 0) over_at = NowMs();
    if (over_at && NowMs() - over_at > 1000) break;  // time for the last words to arrive
  }
  if (log) std::fclose(log);
  return 0;
}
