// The practice table over a flaky network: the practice server, four real
// tessaly clients in automatic mode and the fault proxy between them, the
// whole table on a fast clock (the server's --time-scale and the clients'
// TESSALY_TIME_SCALE). The proxy splits and delays the bytes, cuts a
// client's connection in the middle of a hand, stalls one past the
// keep-alive, leaves one half-open, and has a client killed after a hand
// and started again. Every client must stay at the table, reconnect after
// every lost connection, and end every hand with the results the server
// logged.
//
// TESSALY_SOAK_HANDS (hands, default 4), TESSALY_SOAK_SCALE (time scale,
// default 20), TESSALY_SOAK_SEED (default 1) and TESSALY_SOAK_OUT (a folder
// that keeps the output and the report) set the run; scripts/soak.sh runs
// the long one. The report goes to the standard output and to
// OUT/soak-report.txt.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/practice_bot.h"
#include "support/child_process.h"
#include "support/fake_lobby.h"
#include "support/fault_proxy.h"
#include "support/temp_dir.h"
#include "support/trace_packets.h"

namespace tess::test {
namespace {

using namespace std::chrono_literals;
using Results = std::array<std::optional<int64_t>, 4>;  // money by server seat

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// The server's "hand N seed S dealer D … results A B C D" lines, by hand.
std::map<int, Results> ServerResults(const std::vector<std::string>& lines) {
  std::map<int, Results> out;
  for (const std::string& l : lines) {
    if (l.rfind("hand ", 0) != 0) continue;
    std::istringstream in(l.substr(5));
    int hand = 0;
    in >> hand;
    const size_t at = l.find(" results ");
    if (at == std::string::npos) continue;
    std::istringstream money(l.substr(at + 9));
    for (auto& m : out[hand]) {
      int64_t v = 0;
      if (money >> v) m = v;
    }
  }
  return out;
}

// The results (type 9) a client's trace shows, by hand: the hand is the
// last new-hand message's number (byte 16, counted on past 255); a client
// started again in the middle of a hand (its trace's times start afresh)
// has not seen that hand's start, which is the one after the last it saw.
// A result that comes twice with different money is kept as missing.
std::map<int, Results> ClientResults(const std::string& trace) {
  std::map<int, Results> out;
  std::map<int, bool> torn;
  int last_hand = 0;
  std::optional<int> current;
  int64_t previous_ms = -1;
  for (const TracedLine& t : TracedLines(trace)) {
    if (t.ms < previous_ms) current.reset();
    previous_ms = t.ms;
    if (t.ev != "recv" || t.packet.empty()) continue;
    const std::vector<uint8_t>& p = t.packet;
    if (p[3] == 4) {
      current = last_hand + (p[16] - last_hand % 256 + 256) % 256;
      last_hand = *current;
    } else if (p[3] == 9 && p[6] != 0) {
      if (!current) current = last_hand = last_hand + 1;
      int64_t money = 0;
      for (int i = 7; i >= 0; --i) money = money << 8 | p[16 + i];
      std::optional<int64_t>& slot = out[*current][__builtin_ctz(p[6]) & 3];
      if (slot && *slot != money) torn[*current] = true;
      slot = money;
    }
  }
  for (const auto& [hand, bad] : torn)
    if (bad) out[hand] = Results{};
  return out;
}

class PracticeSoak : public testing::Test {
 protected:
  void SetUp() override {
    chmod(runtime_dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    std::filesystem::create_directories(out_dir);
  }
  void TearDown() override {
    for (ChildProcess& c : clients) c.Stop();
    server.Stop();
    std::filesystem::remove_all(runtime_dir);
    if (kept_out.empty() && !HasFailure()) std::filesystem::remove_all(out_dir);
    else std::printf("soak: output in %s\n", out_dir.c_str());
  }

  std::string Trace(int n) const { return out_dir + "/trace" + std::to_string(n) + ".jsonl"; }

  // The server waits long for a connected seat's answer and continue: a
  // client on a fast clock lags behind the server by its own animations,
  // and a stalled one by the stall; a seat whose connection is lost is
  // played at once.
  bool StartServer() {
    server_port = static_cast<uint16_t>(StartPracticeServer(
        server, TESSALY_PRACTICE_SERVER,
        {"--port", "0", "--hands", std::to_string(hands), "--seed", std::to_string(seed), "--turn-seconds", "1",
         "--timeout-limit", "0", "--answer-ms", "60000", "--pace-ms", "300", "--dice-ms", "2500", "--deal-ms", "1500",
         "--ready-ms", "60000", "--time-scale", std::to_string(time_scale), "--events", "--log",
         out_dir + "/server.log"}));
    return server_port != 0;
  }

  ChildOptions ClientOptions(int n) const {
    ChildOptions o = PracticeBot(TESSALY_BINARY, std::to_string(proxy->Port()), n, runtime_dir,
                                 out_dir + "/table/seat" + std::to_string(n), Trace(n));
    o.env.emplace_back("TESSALY_TIME_SCALE", std::to_string(time_scale));
    return o;
  }

  // Client n at its own lobby; true once it has taken its own window title
  // (it posts 22 to its lobby just before the login), so the next may start.
  bool StartClient(int n) {
    std::filesystem::create_directories(out_dir + "/table/seat" + std::to_string(n));
    if (!clients[n].Start(ClientOptions(n))) return false;
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
      std::ifstream in(Trace(n));
      std::stringstream all;
      all << in.rdbuf();
      if (all.str().find("\"msg\":22,") != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  bool ServerSaid(const std::string& line) const {
    const auto& lines = server.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Kills the clients the proxy asks for and starts them again.
  void KillAndRestart() {
    for (const std::string& account : proxy->TakeKillRequests()) {
      const int n = account.back() - '0';
      kill(clients[n].Pid(), SIGKILL);
      clients[n].WaitExit(5000);
      ++restarts;
      EXPECT_TRUE(clients[n].Start(ClientOptions(n))) << account;
    }
  }

  const int hands = std::stoi(EnvOr("TESSALY_SOAK_HANDS", "4"));
  const double time_scale = std::stod(EnvOr("TESSALY_SOAK_SCALE", "20"));
  const uint32_t seed = static_cast<uint32_t>(std::stoul(EnvOr("TESSALY_SOAK_SEED", "1")));
  const std::string kept_out = EnvOr("TESSALY_SOAK_OUT", "");
  std::string runtime_dir = MakeTempDir("practice-soak-run");
  std::string out_dir = kept_out.empty() ? MakeTempDir("practice-soak-out") : kept_out;
  ChildProcess server;
  ChildProcess clients[4];
  uint16_t server_port = 0;
  std::unique_ptr<FaultProxy> proxy;
  int restarts = 0;
};

TEST_F(PracticeSoak, EveryClientEndsEveryHandWithTheServersResultsThroughAFlakyNetwork) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StartServer());
  FaultPlan plan;
  plan.seed = seed;
  plan.time_scale = time_scale;
  proxy = std::make_unique<FaultProxy>(server_port, plan);
  ASSERT_TRUE(proxy->Listening());
  FakeLobby usual;
  std::vector<std::unique_ptr<FakeLobby>> lobbies;
  for (int n = 0; n < 4; ++n) lobbies.push_back(std::make_unique<FakeLobby>("PracticeLobby" + std::to_string(n)));
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(StartClient(n)) << "client " << n;

  // A hand takes two to four minutes of the clients' clock, and more on a
  // busy machine, where the clients' ticks come late; a generous bound.
  const auto limit = start + std::chrono::milliseconds(static_cast<int64_t>(hands * 600000 / time_scale)) + 90s;
  const std::string last = "event settled " + std::to_string(hands);
  while (!ServerSaid(last) && std::chrono::steady_clock::now() < limit) {
    server.WaitForLine("\x01", 50);  // never comes: keeps every line
    KillAndRestart();
  }
  ASSERT_TRUE(ServerSaid(last)) << "the server played " << ServerResults(server.Lines()).size() << " hands";
  const std::map<int, Results> expected = ServerResults(server.Lines());
  // The clients take one packet per tick: time to catch up.
  auto caught_up = [&] {
    for (int n = 0; n < 4; ++n) {
      const auto got = ClientResults(Trace(n));
      if (!got.count(hands) || got.at(hands) != expected.at(hands)) return false;
    }
    return true;
  };
  for (auto end = std::chrono::steady_clock::now() + 30s; !caught_up() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(200ms);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::ostringstream report;
  const FaultCounts counts = proxy->Counts();
  report << "soak: " << expected.size() << " hands in " << static_cast<int>(seconds) << " s at time scale "
         << time_scale << ", seed " << seed << "\nsoak: faults";
  for (const auto& [kind, n] : counts.faults) report << ' ' << kind << ' ' << n;
  int reconnects = 0, drops = 0;
  report << "\nsoak: connections lost (cut, half-open) / reconnects accepted:";
  for (int n = 0; n < 4; ++n) {
    const std::string account = "bot" + std::to_string(n);
    const int lost = counts.drops.count(account) ? counts.drops.at(account) : 0;
    const int back = counts.reconnects.count(account) ? counts.reconnects.at(account) : 0;
    report << ' ' << account << ' ' << lost << '/' << back;
    drops += lost;
    reconnects += back;
    EXPECT_GE(back, lost) << account << " did not come back after every lost connection";
  }
  report << " (total " << drops << '/' << reconnects << ")\nsoak: clients killed and started again: " << restarts;
  int differing = 0;
  std::ostringstream details;
  // Each trace read once: a long soak's traces are tens of megabytes.
  std::array<std::map<int, Results>, 4> clients_got;
  for (int n = 0; n < 4; ++n) clients_got[n] = ClientResults(Trace(n));
  for (const auto& [hand, results] : expected) {
    bool differs = false;
    for (int n = 0; n < 4; ++n) {
      const std::map<int, Results>& got = clients_got[n];
      const Results seen = got.count(hand) ? got.at(hand) : Results{};
      if (seen == results) continue;
      differs = true;
      details << "soak: hand " << hand << " client " << n << " differs from the server\n";
    }
    differing += differs;
  }
  report << "\nsoak: hands whose results differ between a client and the server: " << differing << "\n" << details.str();
  std::printf("%s", report.str().c_str());
  std::ofstream(out_dir + "/soak-report.txt") << report.str();
  std::ofstream faults(out_dir + "/faults.log");
  for (const std::string& line : counts.log) faults << line << "\n";

  EXPECT_EQ(static_cast<int>(expected.size()), hands);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(counts.faults.size(), 0u);
  for (int n = 0; n < 4; ++n) {
    EXPECT_FALSE(clients[n].WaitExit(0)) << "client " << n << " ended";
    for (const TracedLine& t : TracedLines(Trace(n))) EXPECT_NE(t.ev, "exit") << "client " << n;
  }
}

}  // namespace
}  // namespace tess::test
