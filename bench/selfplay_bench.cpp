// Self-play speed: whole hands between four players (hands per second on
// one core), and the time the hard player takes for one decision.
#include <benchmark/benchmark.h>

#include <memory>

#include "hard_player.h"
#include "players.h"
#include "selfplay.h"

namespace tess::practice {
namespace {

// Hands from consecutive walls, as the simulator plays them (the wall's
// shuffle included), after a warm-up that fills the hand-shape tables.
void PlayHands(benchmark::State& state, const std::array<const char*, 4>& names) {
  std::array<std::unique_ptr<Player>, 4> owned;
  std::array<Player*, 4> seats{};
  for (int i = 0; i < 4; ++i) {
    owned[i] = MakePlayer(names[i]);
    seats[i] = owned[i].get();
  }
  uint32_t seed = 1;
  for (; seed <= 2000; ++seed) PlayHand(Wall::Shuffled(seed), static_cast<int>(seed % 4), seats);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlayHand(Wall::Shuffled(seed), static_cast<int>(seed % 4), seats));
    ++seed;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EasyHands(benchmark::State& state) { PlayHands(state, {"easy", "easy", "easy", "easy"}); }
BENCHMARK(BM_EasyHands);

void BM_NormalHands(benchmark::State& state) { PlayHands(state, {"normal", "normal", "normal", "normal"}); }
BENCHMARK(BM_NormalHands);

void BM_HardHands(benchmark::State& state) { PlayHands(state, {"hard", "hard", "hard", "hard"}); }
BENCHMARK(BM_HardHands);

// Records the positions a hard player decides in, for replaying them.
class Positions : public Player {
 public:
  TurnChoice Turn(const SeatView& view, int options) override {
    if (turns.size() < 400) turns.push_back({view.Own(), *view.discards, view.wild, options, view.drew});
    return hard.Turn(view, options);
  }
  int Claim(const SeatView& view, Tile tile, int options) override { return hard.Claim(view, tile, options); }
  struct Turned {
    SeatHand hand;
    std::vector<Discarded> discards;
    Tile wild;
    int options;
    bool drew;
  };
  std::vector<Turned> turns;
  HardPlayer hard;
};

// One decision of the hard player on its own turn, over positions taken
// from real hands (early and late in the hand, some under a declaration).
void BM_HardTurnDecision(benchmark::State& state) {
  Positions recorder;
  auto a = MakePlayer("hard"), b = MakePlayer("hard"), c = MakePlayer("hard");
  const std::array<Player*, 4> seats = {&recorder, a.get(), b.get(), c.get()};
  for (uint32_t seed = 1; recorder.turns.size() < 400; ++seed) PlayHand(Wall::Shuffled(seed), 0, seats);
  HardPlayer hard;
  size_t i = 0;
  for (auto _ : state) {
    const Positions::Turned& t = recorder.turns[i++ % recorder.turns.size()];
    std::array<SeatHand, 4> hands;
    hands[0] = t.hand;
    SeatView view;
    view.hands = &hands;
    view.discards = &t.discards;
    view.wild = t.wild;
    view.drew = t.drew;
    benchmark::DoNotOptimize(hard.Turn(view, t.options));
  }
}
BENCHMARK(BM_HardTurnDecision);

}  // namespace
}  // namespace tess::practice
