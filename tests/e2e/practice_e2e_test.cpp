// The practice server and four real tessaly clients in automatic mode,
// headless, each with its own program directory and lobby titles: five
// hands are played to their end with no client leaving, every client gets
// every hand's results, writes every settlement to its history file and
// continues, and every client's trace shows the discards, in the server's
// order. The whole table runs on a fast clock (the server's --time-scale,
// the clients' TESSALY_TIME_SCALE); every wait is bounded.
//
// The wall file arranges five short hands: the dealer wins with its dealt
// tiles; then, four times, the seat after the dealer wins on the dealer's
// first discard. The clients answer within their one-second turn, before
// the server would play a silent seat itself: the server's waits for an
// answer and for the next hand are stretched by the time scale, so that
// they last as long in real time as at the table's own pace.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/practice_bot.h"
#include "practice/wall_setup.h"
#include "support/child_process.h"
#include "support/fake_lobby.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "support/trace_packets.h"

namespace tess::test {
namespace {

using namespace std::chrono_literals;
using practice::Tile;

constexpr int kPlayMs = 240000;
constexpr int kTimeScale = 4;

std::vector<std::vector<uint8_t>> Received(const std::string& trace, int type) { return TracedPackets(trace, "recv", type); }
std::vector<std::vector<uint8_t>> Sent(const std::string& trace, int type) { return TracedPackets(trace, "send", type); }

class PracticeE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runtime_dir.empty());
    ASSERT_FALSE(out_dir.empty());
    chmod(runtime_dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    std::ofstream(out_dir + "/walls.txt") << practice::test::FiveShortHands();
  }
  void TearDown() override {
    for (ChildProcess& c : clients) c.Stop();
    server.Stop();
    std::filesystem::remove_all(runtime_dir);
    if (!HasFailure()) std::filesystem::remove_all(out_dir);
    else std::printf("practice e2e: output kept in %s\n", out_dir.c_str());
  }

  std::string Trace(int n) const { return out_dir + "/trace" + std::to_string(n) + ".jsonl"; }

  // The server on any free port for `hands` hands of the wall file; `port`
  // is where it listens.
  bool StartServer(const std::string& hands) {
    const int listening = StartPracticeServer(
        server, TESSALY_PRACTICE_SERVER,
        {"--port", "0", "--hands", hands, "--seed", "3", "--wall-file", out_dir + "/walls.txt", "--turn-seconds", "1",
         "--answer-ms", std::to_string(4000 * kTimeScale), "--pace-ms", "450", "--dice-ms", "2500", "--deal-ms",
         "1500", "--ready-ms", std::to_string(8000 * kTimeScale), "--time-scale", std::to_string(kTimeScale),
         "--events"});
    port = std::to_string(listening);
    return listening != 0;
  }

  // Waits until the trace at `path` holds `text`, at most `s` seconds.
  static bool TraceHas(const std::string& path, const std::string& text, std::chrono::seconds s = 10s) {
    const auto end = std::chrono::steady_clock::now() + s;
    auto has = [&] {
      std::ifstream in(path);
      std::stringstream all;
      all << in.rdbuf();
      return all.str().find(text) != std::string::npos;
    };
    while (!has() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
    return has();
  }

  // Automatic client n with its own lobby, program directory and trace;
  // true once it has taken its own window title (it posts 22 to its lobby
  // just before the login), so that the next may start.
  bool StartClient(int n) {
    lobbies.push_back(std::make_unique<FakeLobby>("PracticeLobby" + std::to_string(n)));
    const std::string home = out_dir + "/table/seat" + std::to_string(n);
    std::filesystem::create_directories(home);
    ChildOptions bot = PracticeBot(TESSALY_BINARY, port, n, runtime_dir, home, Trace(n));
    bot.env.emplace_back("TESSALY_TIME_SCALE", std::to_string(kTimeScale));
    return clients[n].Start(bot) && TraceHas(Trace(n), "\"msg\":22,");
  }

  // Reads the server's output for `ms` and says whether `line` has come.
  bool ServerSaid(const std::string& line, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      const auto& lines = server.Lines();
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      server.WaitForLine("\x01", 200);  // never comes: keeps every line in Lines()
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  std::vector<std::string> ServerLines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : server.Lines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  std::string runtime_dir = MakeTempDir("practice-e2e-run");
  std::string out_dir = MakeTempDir("practice-e2e-out");
  ChildProcess server;
  ChildProcess clients[4];
  std::string port;
  std::vector<std::unique_ptr<FakeLobby>> lobbies;
};

// The clients answer within their one-second turn, well before the server
// would play a silent seat.
TEST_F(PracticeE2eTest, FourAutomaticClientsPlayFiveHandsToTheEnd) {
  ASSERT_TRUE(StartServer("5"));
  // Every client restores the usual lobby at start-up, then talks to its own.
  FakeLobby usual;
  ASSERT_TRUE(usual.Bound());
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(StartClient(n)) << "client " << n;

  ASSERT_TRUE(ServerSaid("event settled 5", kPlayMs));
  const std::vector<std::string> hands = ServerLines("hand ");
  ASSERT_EQ(hands.size(), 5u);
  EXPECT_EQ(hands[0].rfind("hand 1 seed 4 dealer 0 winner 0 self-drawn", 0), 0u) << hands[0];
  EXPECT_EQ(hands[1].rfind("hand 2 seed 5 dealer 0 winner 1 on-discard", 0), 0u) << hands[1];
  EXPECT_EQ(hands[2].rfind("hand 3 seed 6 dealer 1 winner 2 on-discard", 0), 0u) << hands[2];
  EXPECT_EQ(hands[3].rfind("hand 4 seed 7 dealer 2 winner 3 on-discard", 0), 0u) << hands[3];
  EXPECT_EQ(hands[4].rfind("hand 5 seed 8 dealer 3 winner 0 on-discard", 0), 0u) << hands[4];
  for (int n = 0; n < 4; ++n) EXPECT_FALSE(clients[n].WaitExit(0)) << "client " << n << " ended";

  // The clients take one packet per tick: give them time to catch up.
  const auto end = std::chrono::steady_clock::now() + 60s;
  auto caught_up = [&] {
    for (int n = 0; n < 4; ++n)
      if (Received(Trace(n), 17).size() < 5 || Sent(Trace(n), 16).size() < 5) return false;
    return true;
  };
  while (!caught_up() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(250ms);

  // The server's discards, as "seat tile", in its order.
  std::vector<std::string> discards;
  for (const std::string& l : ServerLines("event discard ")) {
    std::istringstream s(l.substr(14));
    int hand = 0, seat = 0, tile = 0;
    s >> hand >> seat >> tile;
    discards.push_back(std::to_string(seat) + " " + std::to_string(tile));
  }
  EXPECT_EQ(discards.size(), 4u);  // the dealers' first discards in hands 2 to 5
  size_t sent_discards = 0;
  for (int n = 0; n < 4; ++n) sent_discards += Sent(Trace(n), 2).size();
  EXPECT_EQ(sent_discards, 4u);  // each made by the dealer's own client
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE("client " + std::to_string(n));
    EXPECT_FALSE(clients[n].WaitExit(0));
    EXPECT_EQ(Received(Trace(n), 9).size(), 20u);  // four results in each of five hands
    EXPECT_EQ(Received(Trace(n), 17).size(), 5u);
    EXPECT_EQ(Received(Trace(n), 4).size(), 5u);
    std::vector<std::string> seen;
    for (const auto& p : Received(Trace(n), 2)) seen.push_back(std::to_string(__builtin_ctz(p[6])) + " " + std::to_string(p[15]));
    EXPECT_EQ(seen, discards);
    // The client played its own seat: its discards and continues went out.
    EXPECT_EQ(Sent(Trace(n), 16).size(), 5u);
    // Each client's deal is its own seat's.
    // Every settlement went into the client's history file.
    std::ifstream history(out_dir + "/table/seat" + std::to_string(n) + "/info.kb");
    std::stringstream kept;
    kept << history.rdbuf();
    for (int hand = 1; hand <= 5; ++hand)
      EXPECT_NE(kept.str().find("[juNum:" + std::to_string(hand) + "]"), std::string::npos) << hand;
    const auto deals = Received(Trace(n), 1);
    ASSERT_EQ(deals.size(), 5u);
    for (const auto& deal : deals) EXPECT_EQ(deal[6], 1 << n);
  }
}

// A spectator watching client 1's seat (user id 1001) joins before the
// first deal (its login key names the player, so it waits at the server for
// the fourth seat) and follows two hands to their settlements: it receives
// every deal, draw, discard, claim, reveal, result and settlement the
// watched client receives, byte for byte (but the connection tag), and
// sends nothing but its login and keep-alives. Its own lobby channel: it
// keeps the usual window title, which the fourth client holds too while it
// starts.
TEST_F(PracticeE2eTest, ASpectatorFollowsTheWatchedSeatFromTheFirstDealToTheSettlement) {
  ASSERT_TRUE(StartServer("2"));
  FakeLobby usual;
  ASSERT_TRUE(usual.Bound());
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(StartClient(n)) << "client " << n;
  const std::string watch_runtime = MakeTempDir("practice-e2e-watch");
  chmod(watch_runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", watch_runtime.c_str(), 1);
  FakeLobby watch_lobby;
  setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
  ASSERT_TRUE(watch_lobby.Bound());
  const std::string watch_trace = out_dir + "/trace-watch.jsonl";
  std::filesystem::create_directories(out_dir + "/table/watch");
  ChildProcess spectator;
  ASSERT_TRUE(spectator.Start(ChildOptions{{TESSALY_BINARY, "watcher$practice#1001$127.0.0.1$" + port + "$练习桌$1001"},
                                           {{"XDG_RUNTIME_DIR", watch_runtime},
                                            {"SDL_VIDEODRIVER", "offscreen"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"TESSALY_MESSAGEBOX", "auto"},
                                            {"TESSALY_TRACE", watch_trace},
                                            {"TESSALY_HOME", out_dir + "/table/watch"},
                                            {"TESSALY_TIME_SCALE", std::to_string(kTimeScale)}},
                                           false, false, true}));
  ASSERT_TRUE(TraceHas(watch_trace, "\"ev\":\"recv\"")) << "the login answer";
  ASSERT_TRUE(StartClient(3));

  ASSERT_TRUE(ServerSaid("event settled 2", kPlayMs));
  // The spectator pauses after every turn: it catches up in its own time.
  const auto end = std::chrono::steady_clock::now() + 90s;
  while ((Received(watch_trace, 17).size() < 2 || Received(Trace(1), 17).size() < 2) &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(250ms);
  EXPECT_FALSE(spectator.WaitExit(0)) << "the spectator ended";
  ASSERT_EQ(Received(watch_trace, 17).size(), 2u);
  for (int type : {1, 5, 2, 7, 15, 9, 17, 4, 14}) {
    SCOPED_TRACE("type " + std::to_string(type));
    auto body = [](std::vector<std::vector<uint8_t>> packets) {
      for (auto& p : packets) p.resize(260);  // without the connection tag
      return packets;
    };
    const auto watched = body(Received(Trace(1), type));
    EXPECT_FALSE(watched.empty());
    EXPECT_EQ(body(Received(watch_trace, type)), watched);
  }
  EXPECT_EQ(Received(watch_trace, 6).size(), 0u) << "no offer reaches a spectator";
  for (int type = 0; type < 256; ++type) {
    if (type == 18 || type == 24) continue;
    EXPECT_TRUE(Sent(watch_trace, type).empty()) << "sent type " << type;
  }
  EXPECT_FALSE(TraceHas(watch_trace, "\"ev\":\"exit\"", 0s));
  spectator.Stop();
  std::filesystem::remove_all(watch_runtime);
}

}  // namespace
}  // namespace tess::test
