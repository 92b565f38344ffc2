/*
 * Implements the practice rules on one seat's hand. The offer functions read a SeatHand and return
 * Action bits, and ClaimWinner picks among the answers to a discard. MakeDiscard, TakePung and
 * TakeKong then change the hand; they expect a move those offers allowed, because RemoveOne passes
 * over a copy that is missing.
 */
#include "rules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "shapes.h"

namespace tess::practice {

namespace {

std::vector<Tile> Without(std::vector<Tile> tiles, Tile t) {
  auto it = std::find(tiles.begin(), tiles.end(), t);
  if (it != tiles.end()) tiles.erase(it);
  return tiles;
}

int CountOf(const std::vector<Tile>& tiles, Tile t) {
  return static_cast<int>(std::count(tiles.begin(), tiles.end(), t));
}

}  // namespace

int MeldsNeeded(const SeatHand& hand) { return 4 - static_cast<int>(hand.melds.size()); }

bool IsWinningHand(const std::vector<Tile>& tiles, int melds_needed, Tile wild) {
  // The tile count is checked before Distance runs: with one exposed meld, n is 3 and only 11
  // tiles can win.
  if (melds_needed < 0 || static_cast<int>(tiles.size()) != 3 * melds_needed + 2) return false;
  return Distance(tiles, melds_needed, wild) == 0;
}

bool IsClosedWait(const std::vector<Tile>& tiles, Tile t, int melds_needed, Tile wild) {
  // A run with the tile in its middle needs a rank on each side, so only ranks 2 to 8 qualify, and
  // at least one meld must still be needed.
  if (IsHonour(t) || t == wild || Rank(t) < 2 || Rank(t) > 8 || melds_needed < 1) return false;
  const Tile below = static_cast<Tile>(t - 1), above = static_cast<Tile>(t + 1);
  if (below == wild || above == wild || CountOf(tiles, below) < 1 || CountOf(tiles, above) < 1) return false;
  // Example: holding a 3, 4 and 5 of one suit with t the 4, one copy of each is removed and the
  // rest must win with one meld fewer.
  std::vector<Tile> rest = Without(Without(Without(tiles, t), below), above);
  return IsWinningHand(rest, melds_needed - 1, wild);
}

int DiscardOptions(const SeatHand& hand, Tile t, Tile wild) {
  int options = kPass;
  if (t == wild) return options;
  KindCounts naturals{};
  int wilds = 0;
  for (Tile u : hand.concealed) {
    if (u == wild) ++wilds;
    else ++naturals[KindOf(u)];
  }
  // `held` is the count before the discard is added, and the increment puts the discard into the
  // win test. Two held copies offer pung; three offer pung and kong.
  const int held = naturals[KindOf(t)]++;
  const int needed = MeldsNeeded(hand);
  // Only a hand of 3n + 1 tiles can be completed by a discard.
  if (static_cast<int>(hand.concealed.size()) == 3 * needed + 1 && Distance(naturals, wilds, needed) == 0)
    options |= kWin;
  if (!hand.declared) {
    if (held >= 2) options |= kPung;
    if (held >= 3) options |= kKong;
  }
  return options;
}

Tile TimeoutDiscard(const SeatHand& hand, Tile wild) {
  const std::vector<Tile>& tiles = hand.concealed;
  if (hand.declared) return tiles.back();
  KindCounts c{};
  for (Tile t : tiles)
    if (t != wild) ++c[KindOf(t)];
  // Partners of kind k at rank distance d within its suit.
  auto near = [&](Tile t, int d) {
    const int r = Rank(t) + d;
    // Kinds of one suit are indexed by rank, so kind + d is the tile d ranks away; ranks outside 1
    // to 9 count for nothing.
    return r >= 1 && r <= 9 ? c[KindOf(t) + d] : 0;
  };
  // If every tile is wild, the newest one is discarded.
  Tile best = tiles.back();
  int best_score = INT32_MAX;
  for (Tile t : tiles) {
    if (t == wild) continue;
    const int k = KindOf(t);
    // Example: a 5 with no copy, one 4 and one 7 scores 0 + 2×1 + 1 = 3, and a lone honour scores
    // 0. Because of `<=`, a later tile with an equal score replaces an earlier one.
    int score = 3 * (c[k] - 1);
    if (!IsHonour(t)) score += 2 * (near(t, -1) + near(t, 1)) + near(t, -2) + near(t, 2);
    if (score <= best_score) {
      best_score = score;
      best = t;
    }
  }
  return best;
}

Tile ConcealedKongTile(const SeatHand& hand, Tile wild) {
  KindCounts c{};
  for (Tile t : hand.concealed) ++c[KindOf(t)];
  for (Tile t : hand.concealed)
    if (t != wild && c[KindOf(t)] == 4) return t;
  return 0;
}

Tile AddedKongTile(const SeatHand& hand, Tile wild) {
  // Only kPung melds qualify, so a pung already extended to kAddedKong is not offered again.
  for (const Meld& m : hand.melds)
    if (m.kind == kPung && m.tile != wild && CountOf(hand.concealed, m.tile) > 0) return m.tile;
  return 0;
}

int TurnOptions(const SeatHand& hand, Tile wild, bool someone_declared) {
  int options = kPass;
  const int needed = MeldsNeeded(hand);
  // One exchange from winning: some discard leaves a hand one tile short.
  const int distance = static_cast<int>(hand.concealed.size()) == 3 * needed + 2
                           ? Distance(hand.concealed, needed, wild)
                           : 2;
  // A hand of any other size gets distance 2, which opens neither win nor declare.
  if (distance == 0) options |= kWin;
  if (ConcealedKongTile(hand, wild)) options |= kConcealedKong;
  if (AddedKongTile(hand, wild)) options |= kAddedKong;
  if (!someone_declared && !hand.declared && hand.melds.empty() && distance <= 1) options |= kDeclare;
  if (someone_declared && !hand.placing &&
      std::any_of(hand.concealed.begin(), hand.concealed.end(), [](Tile t) { return IsWind(t); }))
    options |= kPlace;
  return options;
}

namespace {

void RemoveOne(std::vector<Tile>& tiles, Tile t) {
  auto it = std::find(tiles.begin(), tiles.end(), t);
  if (it != tiles.end()) tiles.erase(it);
}

// Strongest claim first: win over kong over pung.
int Strength(int kind) { return kind == kWin ? 3 : kind == kKong ? 2 : kind == kPung ? 1 : 0; }

}  // namespace

int ClaimWinner(const std::array<int, 4>& answers, int discarder) {
  int best = -1;
  for (int k = 1; k < 4; ++k) {
    // Seats are tried in turn order after the discarder, and only a strictly stronger answer
    // replaces the best. Example: discarder 2, seat 3 pungs, seats 0 and 1 win; seat 0 is
    // returned. Answers of 0 and kPass have strength 0 and never win.
    const int s = (discarder + k) % 4;
    if (Strength(answers[s]) > (best < 0 ? 0 : Strength(answers[best]))) best = s;
  }
  return best;
}

int MakeDiscard(SeatHand& hand, Tile tile, int mark, int turn_options) {
  RemoveOne(hand.concealed, tile);
  int sent_mark = 0;
  // A 报 discard also starts placing, so a wind discarded with it is counted as placed but
  // announced with mark 1. From then on every wind is marked 2, whatever mark the seat sends.
  if (mark == 1 && (turn_options & kDeclare)) {
    hand.declared = hand.placing = true;
    sent_mark = 1;
  } else if (mark == 2 && (turn_options & kPlace) && IsWind(tile)) {
    hand.placing = true;
  }
  if (hand.placing && IsWind(tile)) {
    ++hand.placed_winds;
    if (sent_mark == 0) sent_mark = 2;
  }
  ++hand.discards;
  return sent_mark;
}

void TakePung(SeatHand& hand, Tile tile) {
  // The claimed tile never entered the concealed tiles, so only two copies leave.
  RemoveOne(hand.concealed, tile);
  RemoveOne(hand.concealed, tile);
  hand.melds.push_back({tile, kPung});
}

void TakeKong(SeatHand& hand, int kind, Tile tile) {
  if (kind == kAddedKong) {
    RemoveOne(hand.concealed, tile);
    for (Meld& m : hand.melds)
      if (m.kind == kPung && m.tile == tile) m.kind = kAddedKong;
    return;
  }
  // Any kind other than kKong, such as kConcealedKong, takes all four copies from the hand.
  const int from_hand = kind == kKong ? 3 : 4;
  for (int k = 0; k < from_hand; ++k) RemoveOne(hand.concealed, tile);
  hand.melds.push_back({tile, kind});
}

}  // namespace tess::practice
