// The game record and its replay on virtual time: a game of two hands with
// seats that answer, time out, chat, continue, lose their connection and
// come back is recorded; the record replayed gives a spectator exactly the
// packets a spectator of the same seat got in the game; records that are
// cut short, of an unknown version, unreadable in the middle or edited to
// an impossible move stop at the line that says why, with nothing sent
// past it. A client's trace read for a spectator keeps only what a
// spectator gets and builds its round information.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "core/packet.h"
#include "messages.h"
#include "practice/wall_setup.h"
#include "replay.h"
#include "replay_pace.h"
#include "trace_replay.h"

namespace tess::practice {
namespace {

constexpr int kSpectator = 9;

Packet Login(const std::string& account, const std::string& key = "", int type = kTypeLogin) {
  Packet p{};
  p[kOffType] = static_cast<uint8_t>(type);
  std::copy(account.begin(), account.end(), p.begin() + kOffBody);
  std::copy(key.begin(), key.end(), p.begin() + kNameEnd);
  return p;
}

Packet Message(int16_t type, std::array<int16_t, 4> values) {
  MessageRecord m;
  m.MsgType = type;
  m.value = values;
  return EncodeMessage(m, TagBytes{});
}

// Hand 1: the dealer wins on its deal; hand 2: the seat after the dealer
// wins on the dealer's first discard; hand 3 comes from the seed.
TableOptions GameOptions() {
  TableOptions o;
  o.hands = 3;
  o.seed = 11;
  std::istringstream walls(test::FiveShortHands());
  for (std::string line; o.walls.size() < 2 && std::getline(walls, line);) o.walls.push_back(*ParseWall(line));
  return o;
}

// A game played on a Table, its record written as the server writes it,
// and the packets a spectator of seat 0 got.
struct RecordedGame {
  std::string record;
  std::vector<Packet> spectator;
};

RecordedGame PlayGame() {
  const TableOptions options = GameOptions();
  Table table(options);
  RecordedGame game;
  game.record = RecordHeader(options, "test", "2026-01-01T00:00:00Z") + "\n";
  int64_t now = 0;
  std::vector<JsonValue> fresh;
  TagBytes seat3_tag{};  // as seat 3's client learns it
  auto pump = [&] {
    for (const Outgoing& o : table.TakeOutbox()) {
      if (o.conn == kSpectator) game.spectator.push_back(o.packet);
      if (o.conn == 4) seat3_tag = {o.packet[kOffTag], o.packet[kOffTag + 1]};
    }
    table.TakeDrops();
    for (const RecordEvent& e : table.TakeRecord()) {
      game.record += RecordLine(e, 0) + "\n";
      fresh.push_back(*JsonReader::Parse(RecordLine(e, 0)));
    }
  };
  auto receive = [&](int conn, const Packet& p) {
    table.Receive(conn, p, now);
    pump();
  };
  receive(kSpectator, Login("watcher", "#1000"));
  for (int s = 0; s < 4; ++s) {
    now += 100;
    receive(s + 1, Login("p" + std::to_string(s)));
  }
  // Seat 1 takes the win it is offered; seat 2 discards its oldest tile
  // in hand 3; seat 2 chats once; seat 3's connection is lost in hand 3
  // and comes back; seats 0 and 1 continue, the others are waited for.
  bool chatted = false, gone = false;
  int steps_away = 0;
  for (int i = 0; i < 3000 && !table.Over() && table.NextDue() != INT64_MAX; ++i) {
    now = std::max(now, table.NextDue());
    table.Advance(now);
    pump();
    for (const JsonValue& e : std::exchange(fresh, {})) {
      const std::string& ev = e["ev"].text;
      const int seat = static_cast<int>(e["seat"].number);
      const int actions = static_cast<int>(e["actions"].number);
      const bool third = table.HandNumber() == 3;
      now += 300;  // a seat answers after a while
      if (ev == "offer" && seat == 1 && (actions & kWin)) {
        receive(2, Message(kTypeClaimResult, {kWin, 0, 0, 0}));
      } else if (ev == "offer" && seat == 2 && third && (actions & kPass) && !(actions & kWin)) {
        receive(3, Message(kTypeDiscard, {0, 0, 0, table.Hands()[2].concealed.front()}));
      } else if (ev == "discard" && seat == 2 && !chatted) {
        Packet chat = Message(kTypeChat, {1, 0, 0, 7});
        const std::string text = "good one";
        std::copy(text.begin(), text.end(), chat.begin() + kOffBody);
        receive(3, chat);
        chatted = true;
      } else if (ev == "draw" && seat == 3 && third && !gone) {
        table.Disconnect(4, now);
        pump();
        gone = true;
      } else if (ev == "result" && seat == 3) {
        receive(1, Message(kTypePlayerQuit, {0, 0, 0, 1}));
        receive(2, Message(kTypePlayerQuit, {0, 0, 0, 1}));
      }
    }
    if (gone && ++steps_away == 6) {
      Packet back = Login("p3", "", kTypeReconnect);
      back[kOffTag] = seat3_tag[0];
      back[kOffTag + 1] = seat3_tag[1];
      receive(5, back);
    }
  }
  return game;
}

// The record replayed to a spectator of seat 0 that logs in first.
struct Replayed {
  std::vector<Packet> spectator;
  std::string problem;
  bool over = false;
};

Replayed Replay(const std::string& text) {
  std::istringstream in(text);
  RecordReplay replay(ReadRecord(in));
  Replayed r;
  auto take = [&] {
    for (const Outgoing& o : replay.TakeOutbox()) {
      EXPECT_EQ(o.conn, kSpectator);
      r.spectator.push_back(o.packet);
    }
  };
  replay.Receive(kSpectator, Login("watcher", "#" + std::to_string(replay.UserIdOfSeat(0))), 0);
  take();
  for (int i = 0; i < 5000 && replay.NextAt() != INT64_MAX; ++i) {
    replay.Step();
    take();
  }
  r.problem = replay.Problem();
  r.over = replay.Over();
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The number of the first line whose event is `ev` and that holds `part`.
size_t LineOf(const std::vector<std::string>& lines, const std::string& ev, const std::string& part = "") {
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].find("\"ev\":\"" + ev + "\"") != std::string::npos && lines[i].find(part) != std::string::npos)
      return i + 1;
  return 0;
}

class GameRecordTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { game = new RecordedGame(PlayGame()); }
  static void TearDownTestSuite() { delete game; }
  static RecordedGame* game;
};
RecordedGame* GameRecordTest::game = nullptr;

TEST_F(GameRecordTest, TheRecordHoldsEveryKindOfEventOfTheGameInOrder) {
  const std::vector<std::string> lines = Lines(game->record);
  auto header = JsonReader::Parse(lines[0]);
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)["format"].text, "tessaly-practice-record");
  EXPECT_EQ((*header)["seed"].number, 11);
  EXPECT_EQ((*header)["options"]["hands"].number, 3);
  EXPECT_EQ((*header)["profiles"].items.size(), 4u);
  EXPECT_EQ((*header)["profiles"].items[1]["user_id"].number, 1001);
  for (const char* ev : {"join", "hand", "deal", "draw", "offer", "answer", "discard", "claim", "reveal", "result",
                         "settlement", "continue", "chat", "disconnect", "reconnect", "end"})
    EXPECT_NE(LineOf(lines, ev), 0u) << ev;
  EXPECT_NE(LineOf(lines, "answer", "\"timeout\":true"), 0u);
  EXPECT_NE(LineOf(lines, "continue", "\"timeout\":true"), 0u);
  EXPECT_LT(LineOf(lines, "answer", "\"action\":128"), LineOf(lines, "claim", "\"seat\":1,\"kind\":128"));
  // Times never go back.
  double last = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const double t = (*JsonReader::Parse(lines[i]))["t"].number;
    EXPECT_GE(t, last) << lines[i];
    last = t;
  }
  // The first hand's wall in taking order is the arranged one.
  auto hand = JsonReader::Parse(lines[LineOf(lines, "hand") - 1]);
  EXPECT_EQ((*hand)["wall"].text, WallLine(GameOptions().walls[0]));
}

TEST_F(GameRecordTest, TheReplayGivesASpectatorTheGamesPacketsByteForByte) {
  const Replayed r = Replay(game->record);
  EXPECT_EQ(r.problem, "");
  EXPECT_TRUE(r.over);
  ASSERT_EQ(r.spectator.size(), game->spectator.size());
  for (size_t i = 0; i < r.spectator.size(); ++i) EXPECT_EQ(r.spectator[i], game->spectator[i]) << "packet " << i;
}

// A game against the server's hard players: one client, whose turns run
// out, and the robots' moves recorded as their seats' answers. The replay
// seats the same players, checks each of their moves against the record
// and gives the spectator the same packets.
TEST(GameRecordAgainstRobots, TheReplayPlaysTheRobotsMovesAgain) {
  TableOptions options;
  options.hands = 2;
  options.seed = 5;
  options.opponents = "hard";
  Table table(options);
  std::string record = RecordHeader(options, "test", "2026-01-01T00:00:00Z") + "\n";
  std::vector<Packet> spectator;
  int answers = 0;
  auto pump = [&] {
    for (const Outgoing& o : table.TakeOutbox())
      if (o.conn == kSpectator) spectator.push_back(o.packet);
    table.TakeDrops();
    for (const RecordEvent& e : table.TakeRecord()) {
      const std::string line = RecordLine(e, 0);
      record += line + "\n";
      answers += line.find("\"ev\":\"answer\",\"seat\":0") == std::string::npos &&
                 line.find("\"ev\":\"answer\"") != std::string::npos;
    }
  };
  int64_t now = 0;
  table.Receive(kSpectator, Login("watcher", "#1000"), now);
  table.Receive(1, Login("p0"), now += 100);
  pump();
  for (int i = 0; i < 5000 && !table.Over() && table.NextDue() != INT64_MAX; ++i) {
    now = std::max(now, table.NextDue());
    table.Advance(now);
    pump();
  }
  ASSERT_TRUE(table.Over());
  EXPECT_GT(answers, 20) << "the robots' moves are in the record";

  const Replayed r = Replay(record);
  EXPECT_EQ(r.problem, "");
  EXPECT_TRUE(r.over);
  ASSERT_EQ(r.spectator.size(), spectator.size());
  for (size_t i = 0; i < r.spectator.size(); ++i) EXPECT_EQ(r.spectator[i], spectator[i]) << "packet " << i;
}

// Packets the spectator got before the packet of `type` number `n` (from 0).
size_t Before(const std::vector<Packet>& packets, int type, int n) {
  for (size_t i = 0; i < packets.size(); ++i)
    if (packets[i][kOffType] == type && n-- == 0) return i;
  return packets.size();
}

// Line `n` (from 1) with the number of its field `key` replaced.
std::vector<std::string> Edited(std::vector<std::string> lines, size_t n, const std::string& key, int value) {
  std::string& l = lines[n - 1];
  const size_t at = l.find("\"" + key + "\":");
  const size_t end = l.find_first_of(",}", at);
  l = l.substr(0, at) + "\"" + key + "\":" + std::to_string(value) + l.substr(end);
  return lines;
}

TEST_F(GameRecordTest, ABadRecordReplaysWhatItCanAndSaysWhichLineStoppedIt) {
  const std::vector<std::string> lines = Lines(game->record);
  const size_t win_answer = LineOf(lines, "answer", "\"action\":128");
  const size_t seat2_discard = LineOf(lines, "answer", "\"action\":0");
  const size_t first_discard = LineOf(lines, "discard");
  ASSERT_GT(seat2_discard, 0u);
  ASSERT_LT(first_discard, win_answer);
  // The spectator's packets before the discard that follows a line.
  auto discards_before = [&](size_t n) {
    int count = 0;
    for (size_t i = 1; i + 1 < n; ++i) count += lines[i].find("\"ev\":\"discard\"") != std::string::npos;
    return Before(game->spectator, kTypeDiscard, count);
  };
  const std::string not_taken = ": the table does not take this move at this point of the game";
  struct Case {
    std::string what;
    std::string text;
    std::string problem;
    size_t packets;  // how many of the game's packets the spectator gets
  };
  std::vector<Case> cases;
  std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(seat2_discard));
  cut.back().resize(cut.back().size() / 2);
  std::string cut_text = Joined(cut);
  cut_text.pop_back();  // the last line has no end
  cases.push_back({"cut short", cut_text,
                   "record line " + std::to_string(seat2_discard) + ": cut short (the record ends inside it)",
                   discards_before(seat2_discard)});
  // Cut after a whole line: everything recorded is played, and the end
  // of the record before the end of the game is named.
  std::vector<std::string> ended(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(seat2_discard - 1));
  cases.push_back({"ends before the game", Joined(ended),
                   "record line " + std::to_string(seat2_discard - 1) +
                       ": the record ends here, before the end of the game",
                   discards_before(seat2_discard)});
  std::vector<std::string> unreadable = lines;
  unreadable[seat2_discard - 1] = "{\"t\":12, what";
  cases.push_back({"unreadable line", Joined(unreadable),
                   "record line " + std::to_string(seat2_discard) + ": not a JSON object",
                   discards_before(seat2_discard)});
  // Seat 2 discards a tile it cannot hold (no tile has that code).
  cases.push_back({"impossible move", Joined(Edited(lines, seat2_discard, "tile", 0x1F)),
                   "record line " + std::to_string(seat2_discard) + not_taken, discards_before(seat2_discard)});
  // A win answered by a seat that was not offered one.
  cases.push_back({"move of the wrong seat", Joined(Edited(lines, win_answer, "seat", 2)),
                   "record line " + std::to_string(win_answer) + not_taken,
                   Before(game->spectator, kTypeClaimResult, 1)});
  // A number no seat has, far beyond any integer.
  std::vector<std::string> huge = lines;
  huge[win_answer - 1].replace(huge[win_answer - 1].find("\"seat\":1"), 8, "\"seat\":1e300");
  cases.push_back({"a number out of range", Joined(huge),
                   "record line " + std::to_string(win_answer) + ": the table has nothing to do at this time",
                   Before(game->spectator, kTypeClaimResult, 1)});
  // The table's own discard for a silent seat edited to another tile.
  cases.push_back({"a decision that differs", Joined(Edited(lines, first_discard, "tile", 1)),
                   "record line " + std::to_string(first_discard) + ": the table decided otherwise here: ",
                   Before(game->spectator, kTypeDiscard, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Replayed r = Replay(c.text);
    EXPECT_EQ(r.problem.substr(0, c.problem.size()), c.problem);
    EXPECT_FALSE(r.over);
    ASSERT_EQ(r.spectator.size(), c.packets);
    EXPECT_TRUE(std::equal(r.spectator.begin(), r.spectator.end(), game->spectator.begin()));
  }
}

TEST(GameRecordReader, RefusesARecordOfAnotherVersionOrFormat) {
  const std::string header = Lines(RecordHeader(GameOptions(), "test", "now"))[0];
  std::string v2 = header;
  v2.replace(v2.find("\"version\":1"), 11, "\"version\":2");
  std::istringstream in(v2 + "\n{\"t\":0,\"ev\":\"end\"}\n");
  const GameRecord r = ReadRecord(in);
  EXPECT_EQ(r.problem,
            "record line 1: record format version 2 is unknown to this program, which reads version 1");
  EXPECT_TRUE(r.header.IsNull());
  EXPECT_TRUE(r.events.empty());

  std::istringstream other("{\"ms\":1,\"ev\":\"recv\"}\n");
  EXPECT_EQ(ReadRecord(other).problem.rfind("record line 1: not a practice game record", 0), 0u);
  std::istringstream unknown(header + "\n{\"t\":5,\"ev\":\"teleport\"}\n");
  EXPECT_EQ(ReadRecord(unknown).problem, "record line 2: no time \"t\" or an unknown event \"teleport\"");
}

// A trace line of a received packet.
std::string Recv(int64_t ms, const Packet& p) {
  return "{\"ms\":" + std::to_string(ms) + ",\"ev\":\"recv\",\"hex\":\"" + HexOf(p.data(), p.size()) + "\"}\n";
}

TEST(TraceForSpectator, KeepsWhatASpectatorGetsAndBuildsItsRoundInformation) {
  Profile own = DefaultProfile(2);
  own.user_id = 424242;
  const std::array<int, 4> dice{3, 4, 5, 6};
  const std::vector<Packet> kept_in_order = {LoginAnswer(1, 8, 3, "http://x/"),
                                             SeatInfo(1, DefaultProfile(0), false),
                                             SeatInfo(2, DefaultProfile(1), false),
                                             SeatInfo(4, own, false),
                                             SeatInfo(8, DefaultProfile(3), false),
                                             ReadyMark("p0"),
                                             HandStart(1, dice, 1, 0),
                                             WildTile(0x29, 0x28),
                                             Discard(1, 0x15, 0, false)};
  std::string trace = "{\"ms\":1,\"ev\":\"status\",\"line\":0,\"text\":\"hi\"}\n";
  trace += Recv(10, kept_in_order[0]);
  trace += Recv(20, SeatInfo(0, DefaultProfile(1), false));
  trace += Recv(21, SeatInfo(15, own, false));
  trace += Recv(22, SeatName(0, "p0"));
  for (size_t i = 1; i < 7; ++i) trace += Recv(30 + static_cast<int64_t>(i), kept_in_order[i]);
  trace += Recv(50, Offer(2, kPass | kWin));
  trace += "{\"ms\":55,\"ev\":\"send\",\"hex\":\"00\"}\n";
  trace += Recv(60, kept_in_order[7]);
  trace += Recv(70, kept_in_order[8]);
  trace += "{\"ms\":80,\"ev\":\"recv\",\"hex\":\"0000";  // cut short

  std::string bad_hex = Recv(10, kept_in_order[0]);
  bad_hex.replace(bad_hex.find("hex\":\"") + 6, 2, "zz");
  std::istringstream not_hex(bad_hex);
  EXPECT_EQ(ReadTraceForSpectator(not_hex).problem, "trace line 1: a received packet that is not hexadecimal");

  std::istringstream in(trace);
  const TraceForSpectator t = ReadTraceForSpectator(in);
  EXPECT_EQ(t.problem, "trace line 16: cut short (the trace ends inside it)");
  EXPECT_EQ(t.watched_id, 424242u);
  std::vector<Packet> want = kept_in_order;
  want.insert(want.begin() + 1, RoundInfo(1, dice, 0x29, 0x28));
  ASSERT_EQ(t.packets.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(t.packets[i].packet, want[i]) << i;
  EXPECT_EQ(t.packets.front().ms, 10);
  EXPECT_EQ(t.packets.back().ms, 70);
}

TEST(ReplayPace, CountsThePacketsTheClientMayStillHoldAtItsClocksPace) {
  ClientPace pace(2.0);
  const Packet discard = Discard(0, 0x15, 0, false);
  const Packet chat = Message(kTypeChat, {});
  for (int i = 0; i < 4; ++i) pace.Sent(discard, 0);
  pace.Sent(chat, 0);
  const int64_t one = (ClientCostMs(kTypeDiscard) + 1) / 2;
  EXPECT_EQ(pace.Behind(0), 5);
  EXPECT_EQ(pace.Behind(one), 4);
  EXPECT_EQ(pace.Behind(4 * one), 1);
  EXPECT_EQ(pace.DrainedAt(), 4 * one + ClientFloorMs(kTypeChat));  // its 25 ms are less than its floor
  EXPECT_EQ(pace.Behind(pace.DrainedAt()), 0);
  // However fast its clock, a new hand's animations take their real time.
  ClientPace fast(1000);
  fast.Sent(HandStart(0, {1, 1, 1, 1}, 1, 0), 0);
  EXPECT_EQ(fast.DrainedAt(), ClientFloorMs(kTypeHandStart));
}

TEST(HandMilestones, NamesTheTwelfthDiscardAndTheFourthResultOfEachHand) {
  HandMilestones m;
  std::vector<std::string> said;
  auto see = [&](const Packet& p) {
    for (std::string& l : m.Seen(p)) said.push_back(l);
  };
  for (int hand = 0; hand < 2; ++hand) {
    see(HandStart(0, {1, 1, 1, 1}, hand + 1, 0));
    for (int i = 0; i < 13; ++i) see(Discard(i % 4, 0x15, 0, false));
    for (int s = 0; s < 4; ++s) see(HandResult(s, 0));
  }
  EXPECT_EQ(said, (std::vector<std::string>{"event mid-hand 1", "event settled 1", "event mid-hand 2",
                                            "event settled 2"}));
}

}  // namespace
}  // namespace tess::practice
