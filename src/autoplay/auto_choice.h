// What the full automatic player chooses, apart from what it shows and
// sends: the answer to an offer and the tile to discard, from the hand
// evaluation (discard_choice.h) of the local hand in GameState. The client's
// automatic player acts on these choices; the practice table's bots call
// the same functions on a GameState that holds their own hand.
#pragma once

#include <cstdint>

#include "scoring/hand_analysis.h"
#include "table/game_state.h"

namespace tess {

enum class AutoAction { kNone, kWin, kKong, kPung };

// The offer as the automatic player reads it.
struct AutoOffer {
  bool win = false, kong = false, pung = false;  // offered-action slots 3, 2 and 1 hold 2
  int flags = 0;                                 // the offer's bit flags
  bool answered = false;                         // the offer has been answered already
};

// On the hand's first automatic turn (NeedSuitChoice 1) DropSuit is chosen
// first. Then, unless the offer is answered: the offered win; else an
// offered kong when HoldSingleWild is false and ShouldDeclareKong agrees;
// else an offered pung of LastDiscard that ShouldClaimPung approves
// (ClaimPartner set); else nothing: pass, and discard when the hand holds a
// tile too many.
AutoAction ChooseAutoAction(AnalysisState& a, GameState& g, const AutoOffer& offer);

// The tile code to discard: the last concealed entry (the tile just drawn)
// while the hand is locked, else ChooseDiscard. REQUIRES: the hand holds a
// concealed tile.
int16_t ChooseAutoDiscard(AnalysisState& a, GameState& g, bool hand_locked);

// An offered kong is left alone: its first possible form (by `offer_flags`)
// would set aside the hand's single wild tile.
bool HoldSingleWild(const GameState& g, int offer_flags);

}  // namespace tess
