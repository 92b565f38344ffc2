// The players the practice server can seat itself, and that the self-play
// simulator sets against each other:
//   easy    the server's own play for a seat that does not answer: the win
//           when offered, else pass and discard the least connected tile;
//   normal  the client's automatic player: its own choice functions
//           (autoplay/auto_choice.h) run on a copy of the hand as the
//           client would hold it;
//   hard    tile efficiency and defence (hard_player.h).
// A player sees what its seat may see: its own concealed tiles, every
// seat's melds and declarations, and the discards in order.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "rules.h"

namespace tess::practice {

// One discard of the hand, in order; `declares`: the discard that declared
// 报.
struct Discarded {
  int seat = 0;
  Tile tile = 0;
  bool declares = false;
};

// What a seat knows when it decides. `hands` holds every seat's hand for
// their melds and declarations; a player reads only its own concealed tiles.
struct SeatView {
  int seat = 0;
  const std::array<SeatHand, 4>* hands = nullptr;
  const std::vector<Discarded>* discards = nullptr;  // the hand's discards, claimed ones too
  Tile wild = 0;
  Tile indicator = 0;           // lies open on the wall
  int wall_left = 0;            // tiles still to draw
  bool someone_declared = false;
  bool drew = false;            // on its turn: the newest concealed tile was just drawn

  const SeatHand& Own() const { return (*hands)[seat]; }
};

// A turn's answer: kWin, kConcealedKong or kAddedKong, or kPass with the
// tile to discard and its mark (1 declares 报, 2 places winds, 0 none).
struct TurnChoice {
  int action = kPass;
  Tile tile = 0;
  int mark = 0;
};

class Player {
 public:
  virtual ~Player() = default;
  virtual void NewHand() {}
  // The seat's own turn with 3n + 2 concealed tiles; `options` as
  // TurnOptions gives them.
  virtual TurnChoice Turn(const SeatView& view, int options) = 0;
  // Another seat's discard `tile` that the seat may claim: kPass or one of
  // `options` (kPung, kKong, kWin).
  virtual int Claim(const SeatView& view, Tile tile, int options) = 0;
};

// The player's answer as the rules allow it: a choice that was not offered
// or a tile the seat does not hold counts as an illegal move (`illegal`
// incremented) and is replaced by the server's own play (the win when
// offered; else pass and TimeoutDiscard).
TurnChoice CheckedTurn(Player& player, const SeatView& view, int options, int* illegal);
int CheckedClaim(Player& player, const SeatView& view, Tile tile, int options, int* illegal);

// "easy", "normal" or "hard"; nullptr for any other name.
std::unique_ptr<Player> MakePlayer(std::string_view name);
inline constexpr std::array<std::string_view, 3> kPlayerNames = {"easy", "normal", "hard"};

}  // namespace tess::practice
