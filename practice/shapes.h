// How far a hand is from winning, counted in tiles: the number of its
// tiles that must still be exchanged (by drawing or claiming) before it is
// four melds and a pair, each copy of the wild tile standing for any tile.
//
// A winning arrangement has one slot per meld still needed and one pair
// slot. Every natural tile either sits in a slot (a slot holds part of one
// triplet, run or pair) or is a loose tile to be exchanged; the wild tiles
// fill the holes. So the distance of a hand of 3n + 2 tiles is
// 3n + 2 - wilds - (the most natural tiles the slots can hold): 0 when it
// wins, 1 when one exchange wins (it could declare 报). A hand of 3n + 1
// tiles waiting for one tile is at distance 1.
//
// The most tiles a suit can put into k meld slots and p pair slots is
// worked out once per count pattern of that suit and kept for the rest of
// the process (one thread), so a distance costs four table reads and a
// small merge.
#pragma once

#include "tiles.h"

namespace tess::practice {

// Tiles `naturals` (counts per kind, no wild tile among them) and `wilds`
// wild tiles still need to exchange to make `melds_needed` melds and a
// pair. REQUIRES: every count 0-4, melds_needed 0-4.
int Distance(const KindCounts& naturals, int wilds, int melds_needed);

// The same for `tiles`, whose copies of `wild` are wild.
int Distance(const std::vector<Tile>& tiles, int melds_needed, Tile wild);

}  // namespace tess::practice
