// Self-play: the same seed gives the same report; duplicate mode deals
// every seat's tiles to every player; the simulator's command line refuses
// bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "players.h"
#include "selfplay.h"

namespace tess::practice {
namespace {

// Owns the four players that MakePlayer builds from the names and keeps their raw pointers in seat
// order, which is the form SelfPlay and PlayHand take; the pointers are valid only while this
// object lives.
struct Seated {
  std::array<std::unique_ptr<Player>, 4> owned;
  std::array<Player*, 4> players{};
  explicit Seated(const std::array<std::string, 4>& names) {
    for (int i = 0; i < 4; ++i) {
      owned[i] = MakePlayer(names[i]);
      players[i] = owned[i].get();
    }
  }
};

// Each call builds new players, so two runs with the same options start from the same player
// state; they are destroyed only after SelfPlay has returned its report.
SelfPlayReport PlayAll(const SelfPlayOptions& o) {
  Seated seated(o.names);
  return SelfPlay(o, seated.players);
}

TEST(SelfPlay, TheSameSeedGivesTheSameReport) {
  SelfPlayOptions o;
  o.names = {"hard", "normal", "easy", "normal"};
  o.hands = 120;
  o.seed = 77;
  o.duplicate = true;
  const std::string first = ReportJson(PlayAll(o));
  EXPECT_EQ(ReportJson(PlayAll(o)), first);
  o.seed = 78;
  EXPECT_NE(ReportJson(PlayAll(o)), first);
  // "normal" sits at two seats, so the four seats give three named players, and that player's hand
  // count is 120 hands times two seats; three names give three pairs, the first being hard against
  // normal.
  const SelfPlayReport r = PlayAll(o);
  EXPECT_EQ(r.hands, 120);
  ASSERT_EQ(r.players.size(), 3u);
  EXPECT_EQ(r.players[1].name, "normal");
  EXPECT_EQ(r.players[1].hands, 240);  // two seats
  for (const PlayerFigures& f : r.players) EXPECT_EQ(f.illegal, 0) << f.name;
  ASSERT_EQ(r.pairs.size(), 3u);
  EXPECT_EQ(r.pairs[0].a, "hard");
  EXPECT_EQ(r.pairs[0].b, "normal");
  EXPECT_LE(r.pairs[0].ci95_low, r.pairs[0].mean_diff);
  EXPECT_GE(r.pairs[0].ci95_high, r.pairs[0].mean_diff);
}

// Plays one hand per seed from 1 to 40, with the dealer at seed % 4, checking that the scores sum
// to zero, that a drawn hand scores nothing, that a winner gains, and that a discarder pays the
// whole of the winner's gain.
TEST(SelfPlay, EveryHandsScoresSumToZero) {
  Seated seated({"hard", "normal", "easy", "hard"});
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const HandOutcome o = PlayHand(Wall::Shuffled(seed), static_cast<int>(seed % 4), seated.players);
    EXPECT_EQ(o.score[0] + o.score[1] + o.score[2] + o.score[3], 0) << seed;
    if (o.winner < 0) {
      EXPECT_EQ(o.score, (std::array<int, 4>{})) << seed;
    } else {
      EXPECT_GT(o.score[o.winner], 0) << seed;
    }
    if (o.discarder >= 0) {
      EXPECT_EQ(o.score[o.discarder], -o.score[o.winner]) << seed;
    }
  }
}

// Passes the decisions on, and notes the thirteen tiles it was dealt in
// each hand (its first decision comes before its hand changes, apart from
// a draw, which comes last).
class Recorder : public Player {
 public:
  explicit Recorder(std::unique_ptr<Player> inner) : inner_(std::move(inner)) {}
  // Clearing the flag here lets Note record exactly one deal per hand, at the first decision after
  // the hand begins.
  void NewHand() override {
    inner_->NewHand();
    noted_ = false;
  }
  TurnChoice Turn(const SeatView& view, int options) override {
    Note(view);
    return inner_->Turn(view, options);
  }
  int Claim(const SeatView& view, Tile tile, int options) override {
    Note(view);
    return inner_->Claim(view, tile, options);
  }
  std::vector<std::multiset<Tile>> dealt;
  std::vector<int> seats;

 private:
  // Keeping the first thirteen concealed tiles leaves out the drawn tile, and the multiset lets
  // deals be compared regardless of tile order.
  void Note(const SeatView& view) {
    if (noted_) return;
    noted_ = true;
    const std::vector<Tile>& c = view.Own().concealed;
    dealt.emplace_back(c.begin(), c.begin() + 13);
    seats.push_back(view.seat);
  }
  std::unique_ptr<Player> inner_;
  bool noted_ = false;
};

// Each player is wrapped in a Recorder and handed to SelfPlay directly, rather than through
// PlayAll, so the test can read back every player's deals and seats.
TEST(SelfPlay, DuplicateModeDealsEverySeatsTilesToEveryPlayer) {
  std::array<std::unique_ptr<Recorder>, 4> rec;
  std::array<Player*, 4> players{};
  const std::array<std::string, 4> names = {"easy", "normal", "hard", "normal"};
  for (int i = 0; i < 4; ++i) {
    rec[i] = std::make_unique<Recorder>(MakePlayer(names[i]));
    players[i] = rec[i].get();
  }
  SelfPlayOptions o;
  o.names = names;
  o.hands = 8;  // two walls
  o.duplicate = true;
  SelfPlay(o, players);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(rec[i]->dealt.size(), 8u) << i;
    for (int h = 0; h < 8; ++h) {
      // For example, h = 5 gives wall 1 and rotation 1: player 0 sits at seat 1 and must hold the
      // tiles player 1 held at h = 4.
      const int wall = h / 4, rotation = h % 4;
      // Rotation r seats player i at seat i + r, where player i + 1 sat
      // the time before, with the same tiles.
      EXPECT_EQ(rec[i]->seats[h], (i + rotation) % 4) << i << " " << h;
      if (rotation > 0) {
        EXPECT_EQ(rec[i]->dealt[h], rec[(i + 1) % 4]->dealt[h - 1]) << i << " " << h;
      }
      // Over a wall's four hands a player holds four different deals.
      for (int other = wall * 4; other < h; ++other) EXPECT_NE(rec[i]->dealt[h], rec[i]->dealt[other]);
    }
  }
}

// Without duplicate mode the report must start with exactly this text; rfind at position 0 tests
// only for that prefix, and the other fields are searched anywhere.
TEST(SelfPlay, JsonHoldsTheNamedFields) {
  SelfPlayOptions o;
  o.names = {"easy", "easy", "normal", "normal"};
  o.hands = 8;
  const std::string json = ReportJson(PlayAll(o));
  EXPECT_EQ(json.rfind("{\"hands\":8,\"seconds\":0,\"players\":[{\"name\":\"easy\",\"win_rate\":", 0), 0u) << json;
  for (const char* field : {"\"self_drawn_rate\":", "\"deal_in_rate\":", "\"drawn_rate\":", "\"mean_score\":",
                            "\"illegal_moves\":0}", "\"pairs\":[{\"a\":\"easy\",\"b\":\"normal\",\"mean_diff\":",
                            "\"ci95_low\":", "\"ci95_high\":"})
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
}

// The program's exit status and standard error for `args`.
std::pair<int, std::string> RunProgram(const std::string& args) {
  // The redirections send standard error into the pipe and throw away standard output, in that
  // order, so the captured text holds only error messages.
  const std::string command = std::string(TESSALY_SELFPLAY) + " " + args + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string err;
  char buf[256];
  while (fgets(buf, sizeof buf, pipe)) err += buf;
  const int status = pclose(pipe);
  // A program that did not exit normally, for instance one killed by a signal, gives status -1,
  // which fails the tests below.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST(SelfPlayProgram, BadArgumentsGetAMessageAndStatus2) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--players easy,normal,hard,expert", "unknown player expert (easy, normal or hard)"},
      {"--players easy,normal", "--players takes four player names"},
      {"--hands 0", "--hands takes a number of hands from 1 on, not 0"},
      {"--seed -3", "--seed takes a number from 0 to 4294967295, not -3"},
      {"--seed 4294967296", "--seed takes a number from 0 to 4294967295"},
      {"--hands 6 --duplicate", "--hands must be a multiple of 4 with --duplicate"},
      {"--hands", "--hands needs a value"},
      {"--fast", "unknown argument --fast"},
  };
  // Every bad argument must give status 2 and contain its message; the last check shows that a
  // valid command line still exits with 0.
  for (const auto& c : cases) {
    const auto [status, err] = RunProgram(c.args);
    EXPECT_EQ(status, 2) << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
  }
  EXPECT_EQ(RunProgram("--hands 8 --duplicate --json").first, 0);
}

}  // namespace
}  // namespace tess::practice
