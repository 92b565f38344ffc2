// A game recorded and played again, through the launcher as a user runs
// it: a headless practice game of two arranged hands with a spectator of
// client 1's seat (server seat 0) leaves record.jsonl; the replay of that
// record for seat 0, at eight times the pace, gives a fresh spectator
// client the live spectator's packets, byte for byte but the connection
// tag; the replay of the seated client 1's own trace gives a fresh
// spectator client that client's packets of every type a spectator gets,
// byte for byte and in order. The live game runs on a fast clock (the
// launcher's --time-scale), with its waits for an answer and for the next
// hand stretched by as much; every wait is bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/json_reader.h"
#include "practice/wall_setup.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/trace_packets.h"

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Every packet the trace at `path` received, in order, with the connection
// tag (bytes 260-261) cleared when `clear_tag`.
std::vector<Bytes> Received(const std::string& path, bool clear_tag) {
  std::vector<Bytes> all;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    auto json = JsonReader::Parse(line);
    if (!json || (*json)["ev"].text != "recv" || (*json)["hex"].text.size() != 544) continue;
    const std::string& hex = (*json)["hex"].text;
    Bytes p;
    for (size_t i = 0; i < hex.size(); i += 2) p.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    if (clear_tag) p[260] = p[261] = 0;
    all.push_back(p);
  }
  return all;
}

std::map<int, std::vector<Bytes>> ByType(const std::vector<Bytes>& packets) {
  std::map<int, std::vector<Bytes>> by;
  for (const Bytes& p : packets) by[p[3]].push_back(p);
  return by;
}

class ReplayE2eTest : public testing::Test {
 protected:
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir);
    else std::printf("replay e2e: output kept in %s\n", dir.c_str());
  }

  // The launcher to its end; true when it ended by itself with status 0.
  bool Launch(std::vector<std::string> args, int timeout_ms) {
    args.insert(args.begin(), {"/bin/bash", TESSALY_LAUNCHER, TESSALY_BUILD_DIR});
    ChildProcess launcher;
    if (!launcher.Start(ChildOptions{args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false, false, true}))
      return false;
    const std::optional<int> status = launcher.WaitExit(timeout_ms);
    return status && *status == 0;
  }

  std::string dir = MakeTempDir("replay-e2e");
};

TEST_F(ReplayE2eTest, ARecordAndATracePlayedAgainGiveAFreshSpectatorTheSamePackets) {
  // Two short hands: the dealer wins on its deal, then the seat after the
  // dealer wins on the dealer's first discard.
  const std::string walls = practice::test::FiveShortHands();
  std::ofstream(dir + "/walls.txt") << walls.substr(0, walls.find('\n', walls.find('\n') + 1) + 1);
  const std::string live = dir + "/live";
  ASSERT_TRUE(Launch({"--headless", "--hands", "2", "--watch", "1", "--seed", "3", "--out", live, "--wall-file",
                      dir + "/walls.txt", "--dice-ms", "2000", "--deal-ms", "1000", "--time-scale", "4", "--answer-ms",
                      "12000", "--ready-ms", "20000"},
                     150000));

  // The record: a header, then the game's events to its end.
  std::ifstream record(live + "/record.jsonl");
  std::string header;
  ASSERT_TRUE(std::getline(record, header));
  auto head = JsonReader::Parse(header);
  ASSERT_TRUE(head);
  EXPECT_EQ((*head)["format"].text, "tessaly-practice-record");
  EXPECT_EQ((*head)["version"].number, 1);
  EXPECT_EQ((*head)["profiles"].items.size(), 4u);
  std::vector<std::string> events;
  for (std::string line; std::getline(record, line);) events.push_back((*JsonReader::Parse(line))["ev"].text);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hand"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "settlement"), 2);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "end");

  // The live spectator may still have been behind the table when the game's
  // end stopped it (on a busy machine): what it took is compared.
  const std::vector<Bytes> watched_live = Received(live + "/trace-watch.jsonl", true);
  ASSERT_GE(ByType(watched_live)[17].size(), 1u) << "the live spectator saw a settlement";

  // The record again, for seat 0, at eight times the pace.
  const std::string again = dir + "/again";
  ASSERT_TRUE(Launch({"--replay", live + "/record.jsonl", "--seat", "0", "--speed", "8", "--headless", "--out", again},
                     60000));
  const std::vector<Bytes> replayed = Received(again + "/trace-replay.jsonl", true);
  ASSERT_GE(replayed.size(), watched_live.size());
  for (size_t i = 0; i < watched_live.size(); ++i) ASSERT_EQ(replayed[i], watched_live[i]) << "packet " << i;
  // The replay keeps the connection until the client has taken the game's
  // last words (22, the end of the game), which the live server sends a
  // second before it closes every connection.
  EXPECT_EQ(ByType(replayed)[17].size(), 2u);
  EXPECT_EQ(replayed.back()[3], 22);

  // The seated client 1's trace, to a fresh spectator.
  const std::string seen = dir + "/seen";
  ASSERT_TRUE(Launch({"--replay-trace", live + "/trace1.jsonl", "--speed", "8", "--headless", "--out", seen}, 60000));
  auto seated = ByType(Received(live + "/trace1.jsonl", false));
  auto spectator = ByType(Received(seen + "/trace-replay.jsonl", false));
  // Only a seated player gets offers, seat names and its provisional and own profiles.
  for (int type : {6, 3}) EXPECT_EQ(spectator.count(type), 0u) << type;
  std::erase_if(seated[20], [](const Bytes& p) { return p[6] == 0 || p[6] == 15; });
  std::set<int> both;
  for (const auto& [type, packets] : spectator)
    if (seated.count(type)) both.insert(type);
  EXPECT_TRUE(both.count(1) && both.count(2) && both.count(5) && both.count(9) && both.count(17) && both.count(20));
  for (int type : both) EXPECT_EQ(spectator[type], seated[type]) << "type " << type;
  // The round information a spectator needs was built: the first hand's dealer and wild tile.
  ASSERT_EQ(spectator[41].size(), 1u);
  EXPECT_EQ(spectator[41][0][6], 1);
}

}  // namespace
}  // namespace tess::test
