// The wall a snapshot leaves standing, for pairs of counts (tiles taken
// from the front; where the back end stands, 135 less the tiles taken from
// the back): tile by tile exactly the slots the hand has not taken from
// either end, in their wall places and face down; every laid tile on a
// slot of its own, none over a standing tile but the indicator; counts
// that cannot all be true laying as many tiles as fit; and later
// snapshots of the same hand laying a coherent table again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/client.h"
#include "spectator/snapshot_hand.h"
#include "support/table_script.h"
#include "table/game_state.h"

namespace tess::test {
namespace {

constexpr uint8_t kRed = 0x15;

// What one seat holds: exposed entries (set-aside tiles and melds, a kong
// four times), concealed tiles and discards.
struct SeatTiles {
  std::vector<uint8_t> exposed;
  int concealed = 0;
  int discards = 0;
};

struct Range {
  int first, last;  // inclusive, wrapping past 135
};

struct WallCase {
  const char* what;
  std::array<int16_t, 4> dice;  // alice deals
  int front, back_end;          // value(1), value(3)
  std::array<SeatTiles, 4> seats;  // alice, bob (right), carol (top), dave (left)
  std::vector<Range> standing;  // the wall after the snapshot
  int wall_front, wall_back;    // -1: the wall is gone, either will do
  int laid;                     // tiles the snapshot lays
  bool bad = false;             // counts that cannot all be true
};

std::vector<uint8_t> Kong(uint8_t code) { return std::vector<uint8_t>(4, code); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<ServerPacket> Messages(const WallCase& w) {
  const uint8_t masks[4] = {kOwn, kRight, kTop, kLeft};
  std::vector<ServerPacket> out;
  for (int i = 0; i < 4; ++i) {
    const SeatTiles& s = w.seats[i];
    const uint8_t face = i == 0 ? 0x21 : 0;
    out.push_back(SnapshotMsg(masks[i], static_cast<uint8_t>(s.discards), static_cast<int16_t>(w.front),
                              static_cast<int16_t>(w.back_end),
                              Tiles(kExposed, s.exposed) + Tiles(kConcealed, std::vector<uint8_t>(s.concealed, face))));
  }
  return out;
}

// Where wall slot k lies, from the wall's geometry: per side the first
// stack's lower tile, the step to the next stack, the upper tile's offset.
struct Place {
  double left, top, width, height;
};
Place WallPlaceOf(int k) {
  struct Side {
    double left, top, width, height, step_x, step_y, upper;
  };
  const Side sides[4] = {{809, 476, 36, 50, -36, 0, 22},
                         {164, 476, 48, 35, 0, -15, 20},
                         {236, 192, 30, 36, 30, 0, 16},
                         {748, 192, 48, 35, 0, 15, 20}};
  const Side& s = sides[k / 34];
  const int stack = (k % 34) / 2;
  return {s.left + s.step_x * stack, s.top + s.step_y * stack + (k % 2 ? s.upper : 0), s.width, s.height};
}

std::set<int> Slots(const std::vector<Range>& ranges) {
  std::set<int> out;
  for (const Range& r : ranges)
    for (int k = r.first;; k = (k + 1) % 136) {
      out.insert(k);
      if (k == r.last) break;
    }
  return out;
}

// The table after a snapshot of `w`: the standing wall tile by tile, the
// laid tiles each on a slot of its own and none over a standing tile.
void ExpectCoherent(Client& c, const WallCase& w) {
  const std::set<int> standing = Slots(w.standing);
  const Form& f = c.MainForm;
  for (int k : standing) {
    SCOPED_TRACE("standing " + std::to_string(k));
    const Element& e = f.At("MJ_Image", k);
    const Place p = WallPlaceOf(k);
    EXPECT_TRUE(e.visible);
    ASSERT_TRUE(e.picture);
    EXPECT_EQ(e.picture->id, 201 + 36 * (k / 34) + 8);
    EXPECT_DOUBLE_EQ(e.left, p.left);
    EXPECT_DOUBLE_EQ(e.top, p.top);
    EXPECT_EQ(e.width, p.width);
    EXPECT_EQ(e.height, p.height);
  }
  const GameState& g = c.game;
  if (w.wall_front >= 0) {
    EXPECT_EQ(g.WallFront, w.wall_front);
    EXPECT_EQ(g.WallBack, w.wall_back);
    EXPECT_TRUE(standing.count(g.WallFront));
    EXPECT_TRUE(standing.count(g.WallBack));
  }
  EXPECT_GE(g.WallFront, 0);
  EXPECT_LT(g.WallFront, 136);
  EXPECT_GE(g.WallBack, 0);
  EXPECT_LT(g.WallBack, 136);

  // Every tile the snapshot keeps a record of lies on a slot of its own,
  // outside the wall.
  std::set<int> recorded;
  auto record = [&](int slot, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, 136);
    EXPECT_FALSE(standing.count(slot)) << slot;
    EXPECT_TRUE(recorded.insert(slot).second) << slot << " twice";
  };
  for (int v = 0; v < 4; ++v) {
    const SeatState& s = g.custom[v];
    for (int i = 0; i < 21; ++i)
      if (s.mj[i].slot >= 0) record(s.mj[i].slot, "seat " + std::to_string(v) + " mj " + std::to_string(i));
    for (int r = 0; r < s.AsideCountA; ++r) record(g.AsideSlots[v][r], "red dragon");
    for (int r = 0; r < s.AsideCountB; ++r) record(g.AsideSlots[v][4 + r], "wild tile");
  }
  if (c.play.IndicatorSlot >= 0) record(c.play.IndicatorSlot, "indicator");
  std::set<int> right_pile;
  for (int n = 0; n < c.play.RightPileCount; ++n) {
    record(c.play.RightPileSlots[n], "right pile");
    right_pile.insert(c.play.RightPileSlots[n]);
  }

  // Laid: every other slot that shows, away from its place in the wall.
  // None lies over a standing tile (in front of it, covering its middle)
  // but the indicator, which lies on the back end's stack. (The right
  // seat's pile starts over the far end of the wall's right side, as the
  // layout places it in play too.)
  int laid = 0;
  for (int s = 0; s < 136; ++s) {
    const Element& e = f.At("MJ_Image", s);
    if (standing.count(s) || !e.visible) continue;
    ++laid;
    if (s == c.play.IndicatorSlot) continue;
    const Place own = WallPlaceOf(s);
    EXPECT_FALSE(e.left == own.left && e.top == own.top) << "taken slot " << s << " still in the wall";
    if (right_pile.count(s)) continue;
    for (int k : standing) {
      const Place p = WallPlaceOf(k);
      const double x = p.left + p.width / 2, y = p.top + p.height / 2;
      const bool covers = x > e.left && x < e.left + e.width && y > e.top && y < e.top + e.height;
      EXPECT_FALSE(covers && f.ZOf(e) > f.ZOf(f.At("MJ_Image", k))) << "slot " << s << " lies over standing " << k;
    }
  }
  EXPECT_EQ(laid, w.laid);
  if (c.play.IndicatorSlot >= 0) {
    const Element& ind = f.At("MJ_Image", c.play.IndicatorSlot);
    EXPECT_DOUBLE_EQ(ind.left, WallPlaceOf(g.WallBack).left);
    EXPECT_LT(ind.top, WallPlaceOf(g.WallBack).top);
  }
}

// Dice 1,1,1,1 break the wall at 110 (its back at 108); dice 5,5,4,5 at 4
// (its back at 2, then 3, 0, 1, 134, 135, 132 ...).
constexpr std::array<int16_t, 4> kAt110 = {1, 1, 1, 1}, kAt4 = {5, 5, 4, 5};

const std::vector<WallCase>& Cases() {
  static const std::vector<WallCase> cases = {
      {"just dealt: 53 from the front, the indicator from the back",
       kAt110, 53, 134,
       {SeatTiles{{}, 14, 0}, SeatTiles{{}, 13, 0}, SeatTiles{{}, 13, 0}, SeatTiles{{}, 13, 0}},
       {{27, 107}, {109, 109}}, 27, 109, 54},
      {"66 from the front, 4 from the back after three kongs",
       kAt110, 66, 131,
       {SeatTiles{{}, 14, 4}, SeatTiles{Kong(0x83), 10, 3}, SeatTiles{Kong(0x47), 10, 3},
        SeatTiles{Kong(0x29), 10, 3}},
       {{40, 105}}, 40, 104, 70},
      {"an odd back end: 3 from the back leave a stack's upper tile",
       kAt110, 60, 132,
       {SeatTiles{{}, 14, 2}, SeatTiles{Kong(0x83), 10, 2}, SeatTiles{Kong(0x47), 10, 2}, SeatTiles{{}, 13, 1}},
       {{34, 105}, {107, 107}}, 34, 107, 63},
      {"a back end past slot 0, odd",
       kAt4, 58, 130,
       {SeatTiles{Kong(0x81), 11, 2}, SeatTiles{Kong(0x83), 10, 1}, SeatTiles{Kong(0x47), 10, 1},
        SeatTiles{Kong(0x29), 10, 1}},
       {{62, 133}, {135, 135}}, 62, 135, 63},
      {"a back end past slot 0, even, after set-aside tiles",
       kAt4, 54, 129,
       {SeatTiles{{kRed, kRed}, 14, 1}, SeatTiles{std::vector<uint8_t>{kWild} + Kong(0x83), 10, 0},
        SeatTiles{{}, 13, 0}, SeatTiles{Kong(0x29), 10, 0}},
       {{58, 133}}, 58, 132, 60},
      {"nearly drawn: 120 from the front, 8 from the back",
       kAt110, 120, 127,
       {SeatTiles{std::vector<uint8_t>{kRed, kRed} + Kong(0x81), 11, 17},
        SeatTiles{std::vector<uint8_t>{kWild} + Kong(0x83), 10, 17},
        SeatTiles{std::vector<uint8_t>{kRed} + Kong(0x47), 10, 17}, SeatTiles{{0x29, 0x29, 0x29}, 10, 16}},
       {{94, 101}}, 94, 100, 128},
      {"the front meets an odd back end: one tile left, both ends on it",
       kAt110, 132, 132,
       {SeatTiles{{}, 14, 20}, SeatTiles{Kong(0x83), 10, 20}, SeatTiles{Kong(0x47), 10, 20}, SeatTiles{{}, 13, 19}},
       {{107, 107}}, 107, 107, 135},
      // Bad input: more taken than the wall holds keeps the front's count
      // and gives the back the rest: no wall, every slot laid.
      {"100 from the front and 100 from the back",
       kAt110, 100, 35,
       {SeatTiles{{}, 14, 30}, SeatTiles{{}, 13, 30}, SeatTiles{{}, 13, 30}, SeatTiles{{}, 13, 30}},
       {}, -1, -1, 136, true},
      // Bad input: nothing from the back, yet the hands hold a kong, the
      // indicator and discards: the wall stands as counted and the tiles
      // that find no taken slot (dave's last, the indicator, the piles)
      // are not laid.
      {"a back end the hand's tiles contradict",
       kAt110, 53, 135,
       {SeatTiles{{}, 14, 1}, SeatTiles{Kong(0x83), 10, 1}, SeatTiles{{}, 13, 0}, SeatTiles{{}, 13, 0}},
       {{27, 109}}, 27, 108, 53, true},
  };
  return cases;
}

TEST(SnapshotWall, StandsExactlyWhereTheHandHasNotTakenAndNoTileLiesOverIt) {
  for (const WallCase& w : Cases()) {
    SCOPED_TRACE(w.what);
    if (!w.bad) {
      // The case itself adds up: the tiles taken are the hands, the
      // indicator and the discards, and the rest stands.
      int tiles = 1;
      for (const SeatTiles& s : w.seats) tiles += static_cast<int>(s.exposed.size()) + s.concealed + s.discards;
      ASSERT_EQ(tiles, w.front + 135 - w.back_end);
      ASSERT_EQ(tiles, w.laid);
      ASSERT_EQ(Slots(w.standing).size(), 136u - static_cast<size_t>(tiles));
    }
    TableScript t;
    ASSERT_TRUE(t.SeatAt(kOwn));
    ASSERT_TRUE(t.Deliver(HandStartMsg(kOwn, w.dice)));
    ASSERT_TRUE(t.Deliver(WildTileMsg(kWild, kIndicator)));
    ASSERT_TRUE(t.DeliverAll(Messages(w)));
    EXPECT_TRUE(t.c().snapshot.SnapshotDone);
    ExpectCoherent(t.c(), w);
  }
}

// A reconnect after a reconnect: each later snapshot of the hand lays the
// table anew from the same wall break, with every discard on its pile.
TEST(SnapshotWall, LaterSnapshotsOfTheSameHandLayACoherentTableAgain) {
  TableScript t;
  ASSERT_TRUE(t.SeatAt(kOwn));
  ASSERT_TRUE(t.Deliver(HandStartMsg(kOwn, kAt110)));
  ASSERT_TRUE(t.Deliver(WildTileMsg(kWild, kIndicator)));
  int restored = 0;
  for (int i : {0, 1, 5}) {
    const WallCase& w = Cases()[i];
    SCOPED_TRACE(w.what);
    ASSERT_TRUE(t.DeliverAll(Messages(w)));
    restored += w.laid;
    ExpectCoherent(t.c(), w);
    EXPECT_EQ(t.c().snapshot.RestoreCount, restored);
    EXPECT_EQ(t.c().play.RightPileCount, w.seats[1].discards);
    // Play goes on between the reconnects: bob draws from the new front
    // and discards.
    const int front = t.c().game.WallFront;
    ASSERT_TRUE(t.Deliver(DrawMsg(kRight, 0)));
    const SeatState& bob = t.c().game.custom[3];
    EXPECT_EQ(bob.mj[bob.HandStart + bob.HandCount - 1].slot, front);
    ASSERT_TRUE(t.Deliver(DiscardMsg(kRight, 0x29)));
  }
}

}  // namespace
}  // namespace tess::test
