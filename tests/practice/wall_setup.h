// Walls with chosen hands, for tests of the practice table. The table deals
// from the front of the wall (three passes of four tiles per seat from the
// dealer on, then one tile each, then the dealer's fourteenth), draws from
// the front after that, and takes the wild-tile indicator and every
// replacement draw from the back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tiles.h"

namespace tess::practice::test {

struct WallPlan {
  std::array<std::vector<Tile>, 4> hands;  // thirteen tiles each, by seat index
  Tile dealer_extra = 0;                   // the dealer's fourteenth tile
  std::vector<Tile> draws;                 // the next tiles from the front
  std::vector<Tile> back;                  // back[0] the indicator, then replacements
};

// The 136-tile wall that deals `plan` with `dealer` dealing; every tile the
// plan leaves open fills the middle in a fixed order. Throws
// std::logic_error when the plan uses a kind more than four times.
std::vector<Tile> ArrangeWall(const WallPlan& plan, int dealer);
// The wall as one wall-file line.
using practice::WallLine;
// A wall file of five short hands: the dealer wins with its dealt tiles;
// then, four times, the seat after the dealer wins on the dealer's first
// discard (hands 3 to 5 dealt by seats 1 to 3).
std::string FiveShortHands();

}  // namespace tess::practice::test
