/*
 * Turns an offer and the local hand in custom[0] into the automatic player's answer and discard,
 * leaning on the hand evaluation; HoldSingleWild can veto an offered kong.
 */
#include "autoplay/auto_choice.h"

#include "autoplay/discard_choice.h"

namespace tess {
namespace {

constexpr int kConcealedKongBit = 32, kDiscardKongBit = 16, kAddedKongBit = 64;
constexpr int kRedDragon = 0x15;

}  // namespace

bool HoldSingleWild(const GameState& g, int offer_flags) {
  const SeatState& s = g.custom[0];
  const MjRange r = ConcealedRange(s);
  int wilds = 0;
  for (int i = r.first; i < r.end; ++i) wilds += s.mj[i].code == g.WildTile;
  // Hands of fewer than six tiles never hold back a kong.
  if (s.HandCount < 6) return false;
  auto first_concealed = [&](int code) {
    for (int i = r.first; i < r.end; ++i)
      if (s.mj[i].code == code) return true;
    return false;
  };
  // before becomes true once a kong form is found, checked as added, then discard, then concealed;
  // any such form lets the kong through.
  bool before = false;
  if (offer_flags & kAddedKongBit) {
    before = first_concealed(kRedDragon);
    for (int i = 1; i + 2 <= s.MeldCursor - 3 && !before; i += 3)
      if (s.mj[i].kind == 3 && first_concealed(s.mj[i].code)) before = true;
  }
  if ((offer_flags & kDiscardKongBit) && !before)
    for (int i = r.first; i + 2 < r.end && !before; ++i)
      before = s.mj[i].code == g.LastDiscard && s.mj[i + 2].code == g.LastDiscard;
  if ((offer_flags & kConcealedKongBit) && !before)
    for (int i = r.first; i + 3 < r.end && !before; ++i) before = s.mj[i].code == s.mj[i + 3].code;
  const bool wild_kong = (offer_flags & kAddedKongBit) && first_concealed(g.WildTile);
  // Example: with the added-kong bit, the wild held concealed, no form found and one wild in hand,
  // the kong is held; with two wilds it goes ahead.
  return wild_kong && !before && wilds < 2;
}

AutoAction ChooseAutoAction(AnalysisState& a, GameState& g, const AutoOffer& offer) {
  // The suit choice runs even for an offer already answered, then is cleared so it happens once.
  if (a.NeedSuitChoice == 1) {
    ChooseDropSuit(a, g);
    a.NeedSuitChoice = 0;
  }
  if (offer.answered) return AutoAction::kNone;
  if (offer.win) return AutoAction::kWin;
  if (offer.kong && !HoldSingleWild(g, offer.flags) && ShouldDeclareKong(a, g)) return AutoAction::kKong;
  if (offer.pung && ShouldClaimPung(a, g, g.LastDiscard)) return AutoAction::kPung;
  return AutoAction::kNone;
}

int16_t ChooseAutoDiscard(AnalysisState& a, GameState& g, bool hand_locked) {
  const SeatState& s = g.custom[0];
  const MjRange r = ConcealedRange(s);
  // r.end - 1 needs at least one concealed entry.
  return hand_locked ? s.mj[r.end - 1].code : ChooseDiscard(a, g);
}

}  // namespace tess
