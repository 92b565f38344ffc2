#include "players.h"

#include <algorithm>

#include "autoplay/auto_choice.h"
#include "hard_player.h"

namespace tess::practice {

namespace {

class EasyPlayer : public Player {
 public:
  TurnChoice Turn(const SeatView& view, int options) override {
    if (options & kWin) return {kWin};
    return {kPass, TimeoutDiscard(view.Own(), view.wild), 0};
  }
  int Claim(const SeatView&, Tile, int options) override { return options & kWin ? kWin : kPass; }
};

// The client keeps its hand sorted by suit (dots, characters, bamboo,
// honours) and rank, the tile just drawn standing apart at the end.
bool ClientOrder(Tile a, Tile b) {
  return SuitMask(a) != SuitMask(b) ? SuitMask(a) > SuitMask(b) : Rank(a) < Rank(b);
}

class NormalPlayer : public Player {
 public:
  // The client chooses the suit to drop on its first automatic turn of a
  // hand.
  void NewHand() override { analysis_.NeedSuitChoice = 1; }

  TurnChoice Turn(const SeatView& view, int options) override {
    const Tile last = view.discards->empty() ? 0 : view.discards->back().tile;
    Load(view, last);
    const AutoOffer offer{(options & kWin) != 0, (options & (kConcealedKong | kAddedKong)) != 0, false, options,
                          false};
    switch (ChooseAutoAction(analysis_, game_, offer)) {
      case AutoAction::kWin: return {kWin};
      // The client's kong choice takes the added kong first.
      case AutoAction::kKong: return {options & kAddedKong ? kAddedKong : kConcealedKong};
      default: break;
    }
    return {kPass, static_cast<Tile>(ChooseAutoDiscard(analysis_, game_, false)), 0};
  }

  int Claim(const SeatView& view, Tile tile, int options) override {
    Load(view, tile);
    const AutoOffer offer{(options & kWin) != 0, (options & kKong) != 0, (options & kPung) != 0, options, false};
    switch (ChooseAutoAction(analysis_, game_, offer)) {
      case AutoAction::kWin: return kWin;
      case AutoAction::kKong: return kKong;
      case AutoAction::kPung: return kPung;
      default: return kPass;
    }
  }

 private:
  // The seat's hand as the client's local hand: meld groups of three from
  // entry 1 (a pung's entries of kind 3), the concealed tiles after them;
  // the copies seen as the client counts them in automatic mode: numbered
  // discards, and the tiles that claims show (two for a pung, three for a
  // kong of a discard or an added kong, none for a concealed kong).
  void Load(const SeatView& view, Tile last_discard) {
    SeatState& s = game_.custom[0];
    const SeatHand& hand = view.Own();
    s.mj = {};
    int e = 1;
    for (const Meld& m : hand.melds)
      for (int k = 0; k < 3; ++k) s.mj[e++] = HandEntry{static_cast<int16_t>(m.kind == kPung ? 3 : 4), m.tile, -1};
    s.MeldCursor = static_cast<int16_t>(e + 2);
    s.HandStart = static_cast<int16_t>(e + 3);
    std::vector<Tile> tiles = hand.concealed;
    const auto sorted_end = view.drew && !tiles.empty() ? tiles.end() - 1 : tiles.end();
    std::stable_sort(tiles.begin(), sorted_end, ClientOrder);
    s.HandCount = static_cast<int16_t>(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) s.mj[s.HandStart + i] = HandEntry{1, tiles[i], -1};
    for (auto& row : game_.SeenCount) row.fill(0);
    auto see = [&](Tile t, int copies) {
      game_.SeenCount[SeatIndexOf(SuitMask(t)).value_or(0)][Rank(t)] += static_cast<int16_t>(copies);
    };
    for (const Discarded& d : *view.discards)
      if (!IsHonour(d.tile)) see(d.tile, 1);
    for (const SeatHand& other : *view.hands)
      for (const Meld& m : other.melds) see(m.tile, m.kind == kPung ? 2 : m.kind == kConcealedKong ? 0 : 3);
    game_.LastDiscard = last_discard;
    game_.WildTile = view.wild;
  }

  GameState game_;
  AnalysisState analysis_;
};

}  // namespace

TurnChoice CheckedTurn(Player& player, const SeatView& view, int options, int* illegal) {
  const TurnChoice choice = player.Turn(view, options);
  const std::vector<Tile>& held = view.Own().concealed;
  if (choice.action == kPass ? std::find(held.begin(), held.end(), choice.tile) != held.end()
                             : (choice.action & options & (kWin | kConcealedKong | kAddedKong)) != 0)
    return choice;
  ++*illegal;
  return {options & kWin ? kWin : kPass, TimeoutDiscard(view.Own(), view.wild), 0};
}

int CheckedClaim(Player& player, const SeatView& view, Tile tile, int options, int* illegal) {
  const int answer = player.Claim(view, tile, options);
  const bool single = (answer & (answer - 1)) == 0;
  if (answer == kPass || (single && (answer & options & (kPung | kKong | kWin)))) return answer;
  ++*illegal;
  return options & kWin ? kWin : kPass;
}

std::unique_ptr<Player> MakePlayer(std::string_view name) {
  if (name == "easy") return std::make_unique<EasyPlayer>();
  if (name == "normal") return std::make_unique<NormalPlayer>();
  if (name == "hard") return std::make_unique<HardPlayer>();
  return nullptr;
}

}  // namespace tess::practice
