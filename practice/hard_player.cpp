#include "hard_player.h"

#include <algorithm>
#include <tuple>

#include "shapes.h"

namespace tess::practice {

namespace {

// The seat's concealed tiles as counts, the wild tiles apart.
struct Counted {
  KindCounts naturals{};
  int wilds = 0;
  int melds_needed = 4;

  int Distance() const { return practice::Distance(naturals, wilds, melds_needed); }
};

Counted Count(const SeatHand& hand, Tile wild) {
  Counted c;
  c.melds_needed = MeldsNeeded(hand);
  for (Tile t : hand.concealed) {
    if (t == wild) ++c.wilds;
    else ++c.naturals[KindOf(t)];
  }
  return c;
}

// Copies of each kind the seat cannot see: not in its hand, not discarded,
// not in a meld, not the indicator. A claimed discard is counted once.
KindCounts Unseen(const SeatView& view) {
  KindCounts seen{};
  for (Tile t : view.Own().concealed) ++seen[KindOf(t)];
  for (const Discarded& d : *view.discards) ++seen[KindOf(d.tile)];
  for (const SeatHand& hand : *view.hands)
    for (const Meld& m : hand.melds)
      seen[KindOf(m.tile)] += m.kind == kPung ? 2 : m.kind == kConcealedKong ? 4 : 3;
  if (IsTile(view.indicator)) ++seen[KindOf(view.indicator)];
  KindCounts unseen{};
  for (int k = 0; k < kKinds; ++k) unseen[k] = std::max(0, 4 - seen[k]);
  return unseen;
}

// Unseen tiles that bring a hand of 3n + 1 tiles at `distance` closer; a
// wild tile always does.
int Improving(Counted& c, int distance, const KindCounts& unseen, Tile wild) {
  const int wild_kind = IsTile(wild) ? KindOf(wild) : -1;
  int count = 0;
  for (int k = 0; k < kKinds; ++k) {
    if (unseen[k] == 0) continue;
    if (k == wild_kind) {
      count += unseen[k];
      continue;
    }
    if (c.naturals[k] >= 4) continue;
    ++c.naturals[k];
    if (c.Distance() < distance) count += unseen[k];
    --c.naturals[k];
  }
  return count;
}

// How likely each kind is to win for a seat that has declared: 0 for what
// it has let pass since, 0 for the wild tile; else an honour by how many
// copies it could still hold, a numbered tile by how many runs it can
// complete. The most of all declared seats other than `self`.
std::array<float, kKinds> Danger(const SeatView& view, const KindCounts& unseen) {
  std::array<float, kKinds> danger{};
  for (int s = 0; s < 4; ++s) {
    if (s == view.seat || !(*view.hands)[s].declared) continue;
    std::array<bool, kKinds> safe{};
    bool after = false;
    for (const Discarded& d : *view.discards) {
      if (after) safe[KindOf(d.tile)] = true;
      if (d.seat == s && d.declares) after = true;
    }
    for (int k = 0; k < kKinds; ++k) {
      if (safe[k]) continue;
      float p;
      const Tile t = TileOfKind(k);
      if (IsHonour(t)) p = unseen[k] >= 2 ? 0.6f : unseen[k] == 1 ? 0.3f : 0.1f;
      else p = Rank(t) == 1 || Rank(t) == 9 ? 0.7f : Rank(t) == 2 || Rank(t) == 8 ? 0.85f : 1.0f;
      danger[k] = std::max(danger[k], p);
    }
  }
  if (IsTile(view.wild)) danger[KindOf(view.wild)] = 0;
  return danger;
}

bool Threatened(const SeatView& view) {
  for (int s = 0; s < 4; ++s)
    if (s != view.seat && (*view.hands)[s].declared) return true;
  return false;
}

// Of equal tiles, the one that helps least goes first: honours, then the
// ends of a suit.
int Waste(Tile t) {
  if (IsHonour(t)) return 3;
  const int r = Rank(t);
  return r == 1 || r == 9 ? 2 : r == 2 || r == 8 ? 1 : 0;
}

struct Candidate {
  Tile tile = 0;
  int distance = 0;   // of the hand left
  int improving = 0;  // unseen tiles that bring it closer
  float danger = 0;
  bool wild = false;
};

std::vector<Candidate> Candidates(const SeatView& view, const KindCounts& unseen) {
  const SeatHand& hand = view.Own();
  Counted c = Count(hand, view.wild);
  const bool threatened = Threatened(view);
  const std::array<float, kKinds> danger = threatened ? Danger(view, unseen) : std::array<float, kKinds>{};
  std::vector<Candidate> out;
  std::array<bool, kKinds> done{};
  for (Tile t : hand.concealed) {
    const int k = KindOf(t);
    if (done[k]) continue;
    done[k] = true;
    Candidate cand;
    cand.tile = t;
    cand.wild = t == view.wild;
    if (cand.wild) --c.wilds;
    else --c.naturals[k];
    cand.distance = c.Distance();
    cand.improving = Improving(c, cand.distance, unseen, view.wild);
    if (cand.wild) ++c.wilds;
    else ++c.naturals[k];
    cand.danger = danger[k];
    out.push_back(cand);
  }
  return out;
}

// The discard: the closest hand with the most improving tiles, the wild
// tile held; under threat a hand far from ready plays the safest tile, a
// hand near it trades waits against danger.
Candidate ChooseDiscard(const SeatView& view, const std::vector<Candidate>& cands) {
  const bool threatened = Threatened(view);
  int best_distance = 99;
  for (const Candidate& c : cands)
    if (!c.wild) best_distance = std::min(best_distance, c.distance);
  const bool fold = threatened && best_distance >= 3;
  auto key = [&](const Candidate& c) {
    if (fold) return std::make_tuple(c.danger, c.wild ? 1 : 0, c.distance, -c.improving, -Waste(c.tile));
    const float weighed = threatened ? -static_cast<float>(c.improving) + 12.0f * c.danger : -c.improving;
    return std::make_tuple(static_cast<float>(c.wild ? 1 : 0), 0, c.distance, static_cast<int>(weighed * 4),
                           -Waste(c.tile));
  };
  const Candidate* best = &cands.front();
  for (const Candidate& c : cands)
    if (key(c) < key(*best)) best = &c;
  return *best;
}

}  // namespace

TurnChoice HardPlayer::Turn(const SeatView& view, int options) {
  const SeatHand& hand = view.Own();
  if (options & kWin) return {kWin};
  // A declared hand keeps its waits.
  if (hand.declared) return {kPass, hand.concealed.back(), 0};
  const KindCounts unseen = Unseen(view);
  const std::vector<Candidate> cands = Candidates(view, unseen);
  const Candidate discard = ChooseDiscard(view, cands);
  // A kong that leaves the hand as close as the best discard does: its
  // replacement draw comes free.
  if (options & (kConcealedKong | kAddedKong)) {
    Counted c = Count(hand, view.wild);
    if (options & kAddedKong) {
      const Tile t = AddedKongTile(hand, view.wild);
      --c.naturals[KindOf(t)];
      if (c.Distance() <= discard.distance) return {kAddedKong};
      ++c.naturals[KindOf(t)];
    }
    if (options & kConcealedKong) {
      const Tile t = ConcealedKongTile(hand, view.wild);
      c.naturals[KindOf(t)] -= 4;
      --c.melds_needed;
      if (c.Distance() <= discard.distance) return {kConcealedKong};
    }
  }
  int mark = 0;
  if ((options & kDeclare) && discard.distance == 1 && discard.improving >= 3) mark = 1;
  else if ((options & kPlace) && IsWind(discard.tile)) mark = 2;
  return {kPass, discard.tile, mark};
}

int HardPlayer::Claim(const SeatView& view, Tile tile, int options) {
  if (options & kWin) return kWin;
  const SeatHand& hand = view.Own();
  Counted c = Count(hand, view.wild);
  const int before = c.Distance();
  const int k = KindOf(tile);
  if (options & kKong) {
    // The three copies leave as a meld and a replacement comes.
    c.naturals[k] -= 3;
    --c.melds_needed;
    const int after = c.Distance();
    c.naturals[k] += 3;
    ++c.melds_needed;
    if (after <= before) return kKong;
  }
  if (options & kPung) {
    // After the pung the hand discards: the closest it can then be.
    c.naturals[k] -= 2;
    --c.melds_needed;
    int after = 99;
    for (int d = 0; d < kKinds; ++d) {
      if (c.naturals[d] == 0) continue;
      --c.naturals[d];
      after = std::min(after, c.Distance());
      ++c.naturals[d];
    }
    if (c.wilds > 0 && after == 99) {
      --c.wilds;
      after = c.Distance();
    }
    if (after < before) return kPung;
  }
  return kPass;
}

}  // namespace tess::practice
