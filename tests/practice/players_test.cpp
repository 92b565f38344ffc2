// The players the practice server seats itself: normal is the client's
// automatic player (its choices, on a table of hands, are those of the
// client's own functions), hard plays safe against a declared hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "autoplay/auto_choice.h"
#include "hard_player.h"
#include "players.h"

namespace tess::practice {
namespace {

// A table seen from seat 0: its hand, the discards so far.
struct Scene {
  std::array<SeatHand, 4> hands;
  std::vector<Discarded> discards;
  Tile wild = 0x19;  // no tile: no wild this hand
  SeatView View(bool drew) const {
    SeatView v;
    v.hands = &hands;
    v.discards = &discards;
    v.wild = wild;
    v.wall_left = 60;
    v.drew = drew;
    return v;
  }
};

struct NormalCase {
  const char* what;
  std::vector<Tile> hand;  // in the client's order (dots, characters, bamboo, honours), a drawn tile last
  std::vector<Tile> seen;  // discards on the table
  Tile wild;
  int options;   // TurnOptions (14 tiles) or DiscardOptions (13 tiles)
  Tile claimed;  // the discard offered, 0 on a turn
};

TEST(NormalPlayer, ChoosesWhatTheClientsAutomaticPlayerChooses) {
  const NormalCase cases[] = {
      {"a discard of fourteen", {0x81, 0x82, 0x83, 0x86, 0x44, 0x45, 0x47, 0x21, 0x22, 0x29, 0x11, 0x11, 0x15, 0x17},
       {0x29, 0x86}, 0x19, kPass, 0},
      {"the drop suit goes first", {0x87, 0x88, 0x89, 0x41, 0x42, 0x43, 0x44, 0x23, 0x25, 0x26, 0x27, 0x13, 0x13, 0x46},
       {}, 0x19, kPass, 0},
      {"seen copies count", {0x81, 0x83, 0x85, 0x87, 0x41, 0x43, 0x45, 0x47, 0x21, 0x23, 0x25, 0x27, 0x16, 0x16},
       {0x82, 0x82, 0x82, 0x44, 0x44, 0x24}, 0x19, kPass, 0},
      {"a win is taken", {0x81, 0x82, 0x83, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x22, 0x22, 0x22, 0x15, 0x15}, {},
       0x19, kPass | kWin, 0},
      {"a concealed kong of a loose hand", {0x81, 0x81, 0x81, 0x81, 0x43, 0x47, 0x22, 0x26, 0x29, 0x11, 0x13, 0x15, 0x17, 0x12},
       {}, 0x19, kPass | kConcealedKong, 0},
      {"a concealed kong of a connected hand", {0x81, 0x81, 0x81, 0x81, 0x82, 0x83, 0x44, 0x45, 0x46, 0x22, 0x23, 0x24, 0x15, 0x15},
       {}, 0x19, kPass | kConcealedKong, 0},
      {"a pung worth claiming", {0x84, 0x85, 0x43, 0x46, 0x49, 0x21, 0x22, 0x23, 0x27, 0x27, 0x12, 0x15, 0x17},
       {0x86}, 0x19, kPass | kPung, 0x27},
      {"a pung that breaks runs", {0x81, 0x85, 0x41, 0x46, 0x49, 0x23, 0x24, 0x24, 0x25, 0x12, 0x14, 0x15, 0x17},
       {}, 0x19, kPass | kPung, 0x24},
      {"a kong of a discard", {0x85, 0x85, 0x85, 0x41, 0x46, 0x49, 0x23, 0x26, 0x29, 0x12, 0x14, 0x16, 0x17},
       {}, 0x19, kPass | kPung | kKong, 0x85},
      {"a win on a discard", {0x81, 0x82, 0x83, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x22, 0x22, 0x22, 0x15},
       {}, 0x19, kPass | kWin, 0x15},
      {"with a wild tile", {0x81, 0x82, 0x84, 0x44, 0x45, 0x49, 0x21, 0x21, 0x25, 0x26, 0x11, 0x15, 0x16, 0x23},
       {0x29}, 0x21, kPass, 0},
  };
  for (const NormalCase& c : cases) {
    // The client's functions on the hand as the client holds it.
    GameState g;
    AnalysisState a;
    a.NeedSuitChoice = 1;
    SeatState& s = g.custom[0];
    s.MeldCursor = 3;
    s.HandStart = 4;
    s.HandCount = static_cast<int16_t>(c.hand.size());
    for (size_t i = 0; i < c.hand.size(); ++i) s.mj[4 + i] = HandEntry{1, c.hand[i], -1};
    for (Tile t : c.seen)
      if (!IsHonour(t)) ++g.SeenCount[*SeatIndexOf(SuitMask(t))][Rank(t)];
    g.WildTile = c.wild;
    g.LastDiscard = c.claimed;
    const bool turn = c.claimed == 0;
    const AutoOffer offer{(c.options & kWin) != 0, (c.options & (kKong | kConcealedKong | kAddedKong)) != 0,
                          (c.options & kPung) != 0, c.options, false};
    const AutoAction action = ChooseAutoAction(a, g, offer);

    // The normal player on the same hand, held in another order.
    Scene scene;
    scene.wild = c.wild;
    std::vector<Tile> held = c.hand;
    std::reverse(held.begin(), held.end() - (turn ? 1 : 0));
    scene.hands[0].concealed = held;
    for (Tile t : c.seen) scene.discards.push_back({2, t, false});
    std::unique_ptr<Player> normal = MakePlayer("normal");
    normal->NewHand();
    if (turn) {
      const TurnChoice choice = normal->Turn(scene.View(true), c.options);
      if (action == AutoAction::kWin) {
        EXPECT_EQ(choice.action, kWin) << c.what;
      } else if (action == AutoAction::kKong) {
        EXPECT_EQ(choice.action, kConcealedKong) << c.what;
      } else {
        EXPECT_EQ(choice.action, kPass) << c.what;
        EXPECT_EQ(choice.tile, ChooseAutoDiscard(a, g, false)) << c.what;
        EXPECT_EQ(choice.mark, 0) << c.what;
      }
    } else {
      const int answer = normal->Claim(scene.View(false), c.claimed, c.options);
      const int expected = action == AutoAction::kWin    ? kWin
                           : action == AutoAction::kKong ? kKong
                           : action == AutoAction::kPung ? kPung
                                                         : kPass;
      EXPECT_EQ(answer, expected) << c.what;
    }
  }
}

// A hand far from ready: every tile loose.
const std::vector<Tile> kLooseHand = {0x21, 0x24, 0x27, 0x42, 0x45, 0x48, 0x83, 0x86, 0x89, 0x11, 0x12, 0x15, 0x16, 0x17};

TEST(HardPlayer, AgainstADeclaredHandDiscardsWhatThatSeatLetPass) {
  Scene scene;
  scene.hands[0].concealed = kLooseHand;
  scene.discards = {{1, 0x45, false}, {2, 0x24, false}, {3, 0x81, false}};
  HardPlayer hard;
  // Nobody has declared: the five of characters, a middle tile, is kept.
  const TurnChoice free = hard.Turn(scene.View(true), kPass);
  EXPECT_NE(free.tile, 0x45);

  // Seat 1 declares with its next discard; seat 2 then discards the five
  // of characters, which seat 1 did not win on. The four of bamboo went
  // before the declaration and proves nothing.
  scene.hands[1].declared = scene.hands[1].placing = true;
  scene.discards.push_back({1, 0x29, true});
  scene.discards.push_back({2, 0x45, false});
  const TurnChoice safe = hard.Turn(scene.View(true), kPass);
  EXPECT_EQ(safe.action, kPass);
  EXPECT_EQ(safe.tile, 0x45);

  // With the wild tile in the hand and nothing proved safe, the wild tile
  // (which nobody may claim) is the safe discard.
  scene.discards.pop_back();
  scene.wild = 0x24;
  EXPECT_EQ(hard.Turn(scene.View(true), kPass).tile, 0x24);
  // Without the declaration the wild tile is held.
  scene.hands[1].declared = false;
  EXPECT_NE(hard.Turn(scene.View(true), kPass).tile, 0x24);
}

TEST(HardPlayer, DeclaresAReadyHandAndThenKeepsItsWaits) {
  Scene scene;
  // Discarding the north wind leaves 3-4 of dots waiting on 2 or 5.
  scene.hands[0].concealed = {0x21, 0x22, 0x23, 0x45, 0x46, 0x47, 0x83, 0x84, 0x27, 0x27, 0x27, 0x16, 0x16, 0x14};
  HardPlayer hard;
  const int options = TurnOptions(scene.hands[0], scene.wild, false);
  ASSERT_EQ(options & kDeclare, kDeclare);
  const TurnChoice declare = hard.Turn(scene.View(true), options);
  EXPECT_EQ(declare.tile, 0x14);
  EXPECT_EQ(declare.mark, 1);
  // Declared, it discards each tile it draws, even a better one.
  scene.hands[0].concealed.back() = 0x85;
  scene.hands[0].declared = true;
  EXPECT_EQ(hard.Turn(scene.View(true), kPass).tile, 0x85);
  // A win is taken.
  scene.hands[0].concealed.back() = 0x82;
  EXPECT_EQ(hard.Turn(scene.View(true), kPass | kWin).action, kWin);
}

TEST(HardPlayer, ClaimsAPungOnlyWhenItBringsTheHandCloser) {
  Scene scene;
  HardPlayer hard;
  // A pair that is the hand's only loose pair: the pung makes a meld.
  scene.hands[0].concealed = {0x21, 0x22, 0x23, 0x45, 0x46, 0x47, 0x83, 0x84, 0x27, 0x27, 0x13, 0x15, 0x17};
  EXPECT_EQ(hard.Claim(scene.View(false), 0x27, kPass | kPung), kPung);
  // Two pairs and complete melds: ready already, the pung gains nothing.
  scene.hands[0].concealed = {0x21, 0x22, 0x23, 0x45, 0x46, 0x47, 0x83, 0x84, 0x85, 0x27, 0x27, 0x16, 0x16};
  EXPECT_EQ(hard.Claim(scene.View(false), 0x27, kPass | kPung), kPass);
  EXPECT_EQ(hard.Claim(scene.View(false), 0x16, kPass | kPung | kWin), kWin);
}

}  // namespace
}  // namespace tess::practice
