#include "autoplay/auto_play.h"

#include "autoplay/auto_choice.h"
#include "core/client.h"
#include "play/deal.h"
#include "play/hand_input.h"
#include "play/offers.h"
#include "play/tile_slots.h"
#include "scoring/hand_analysis.h"

namespace tess {
namespace {

constexpr int kPungButton = 1, kKongButton = 2, kWinButton = 3;
constexpr int kConcealedKongBit = 32;

bool Offered(const Client& c, int button) { return c.play.OfferedActions[button] == 2; }

// Every action and choice button out of sight, as an answered offer leaves them.
void ResetButtons(Client& c) {
  ResetActionButtons(c);
  for (const char* name : {"Gang", "Chi"})
    for (Element* b : c.MainForm.Array(name)) b->enabled = b->visible = false;
}

// The discard as the player's click lays it out and sends it; the turn's
// own bookkeeping (its state, the timeout streak, the click permission)
// stays the automatic player's.
void AutoDiscard(Client& c, int slot) {
  TickState& t = c.tick;
  const int16_t state = t.TurnState, streak = t.TimeoutStreak;
  const bool allowed = c.play.DiscardAllowed;
  DiscardTile(c, slot, t.HandLocked);
  t.TurnState = state;
  t.TimeoutStreak = streak;
  c.play.DiscardAllowed = allowed;
}

// The concealed tile discarded: the first concealed entry with `code`, else
// the last one.
void DiscardCode(Client& c, int code) {
  const SeatState& s = c.game.custom[0];
  const MjRange r = ConcealedRange(s);
  if (r.end <= r.first) return;
  int entry = r.end - 1;
  for (int i = r.first; i < r.end; ++i)
    if (s.mj[i].code == code) {
      entry = i;
      break;
    }
  AutoDiscard(c, s.mj[entry].slot);
}

void TraceTurn(Client& c, bool full) { c.trace.Event("autoplay", full ? "\"full\":true" : "\"full\":false"); }

}  // namespace

void AutoPlayTurn(Client& c) {
  TraceTurn(c, true);
  GameState& g = c.game;
  PlayState& p = c.play;
  AnalysisState& a = c.analysis;
  const AutoAction action = ChooseAutoAction(
      a, g, {Offered(c, kWinButton), Offered(c, kKongButton), Offered(c, kPungButton), p.OfferFlags, p.TurnActed});
  ResetButtons(c);
  bool acted = false;
  SeatState& s = g.custom[0];
  if (action == AutoAction::kWin) {
    p.TurnActed = acted = true;
    PlayClaimVoice(c, 0, kVoiceWin);
    SetSoundVolume(c, kMaxSoundVolume);
    SetHandTileSize(c);
    if (!HoldsDiscardCount(s)) {
      // The winning tile is the discard in the centre: into the hand.
      Element* tile = FindTile(c, g.LastDiscardSlot);
      const MjRange r = ConcealedRange(s);
      Element* last = r.end > r.first ? FindTile(c, s.mj[r.end - 1].slot) : nullptr;
      if (tile && last) {
        tile->height = p.TileH[0];
        tile->width = p.TileW[0];
        tile->top = s.HandY;
        tile->left = last->left + p.TileW[0];
        ShowFace(c, g.LastDiscardSlot, 0, g.LastDiscard);
      }
    }
    SendWin(c);
  }
  if (action == AutoAction::kKong) {
    p.TurnActed = acted = true;
    if (p.OfferFlags & kConcealedKongBit) SortAndRedrawHand(c, 0, s.HandCount);
    p.DiscardAllowed = false;
    ChooseKong(c);
  }
  if (action == AutoAction::kPung) {
    p.TurnActed = acted = true;
    PlayClaimVoice(c, 0, kVoicePung);
    SetSoundVolume(c, kMaxSoundVolume);
    p.DiscardAllowed = false;
    SendPung(c, a.ClaimPartner);
  }
  PassOnOffer(c);
  if (!HoldsDiscardCount(s) || acted) return;
  const MjRange r = ConcealedRange(s);
  if (r.end <= r.first) return;
  DiscardCode(c, ChooseAutoDiscard(a, g, c.tick.HandLocked));
}

void TimeoutPlayTurn(Client& c) {
  TraceTurn(c, false);
  ResetButtons(c);
  PassOnOffer(c);
  SeatState& s = c.game.custom[0];
  if (!HoldsDiscardCount(s)) return;
  c.play.DiscardAllowed = false;
  const MjRange r = ConcealedRange(s);
  if (r.end > r.first) AutoDiscard(c, s.mj[r.end - 1].slot);
}

}  // namespace tess
