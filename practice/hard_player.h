// The hard player: plays for tile efficiency and defends.
//
// Efficiency: of the discards that leave the hand closest to winning
// (shapes.h, the wild tile counting as any tile), the one that leaves the
// most unseen tiles that would bring it closer (copies not in its hand, not
// discarded, not in a meld, not the indicator). The wild tile is held.
// A ready hand declares 报 (its waits then stay as they are: a declared
// hand discards each tile it draws), and once 摆 is open every wind it
// discards is placed.
// Claims: the win always; a pung or a kong when the hand comes closer to
// winning by it (a kong also when it costs nothing, for its extra draw).
// Defence: against another seat that has declared 报, a tile discarded
// after the declaration (which that seat did not win on) and the wild tile
// (which nobody may claim) are safe, honours with few copies left are
// nearly safe; a hand that is not within one tile of ready discards the
// safest tile, a ready hand weighs the danger against its waits.
#pragma once

#include "players.h"

namespace tess::practice {

class HardPlayer : public Player {
 public:
  TurnChoice Turn(const SeatView& view, int options) override;
  int Claim(const SeatView& view, Tile tile, int options) override;
};

}  // namespace tess::practice
