// Self-play: four players at one table in one process, with the practice
// server's rules and scoring but no network and no clock, hand after hand.
//
// Every hand stands alone: hand k (from 1) is dealt from the wall that the
// practice server shuffles for hand k of the same seed, the dealer is seat
// (k - 1) mod 4 and has no repeats. In duplicate mode each wall is played
// four times, the players moved one seat on each time, so every player
// plays every seat's tiles against the same others.
//
// A move the rules refuse (a tile the seat does not hold, an action not
// offered) is counted against the player as an illegal move and replaced
// by the server's own play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "players.h"
#include "tiles.h"

namespace tess::practice {

// One hand's outcome, by seat.
struct HandOutcome {
  int winner = -1;     // -1 drawn
  int discarder = -1;  // the seat that paid for a win on its discard; -1 otherwise
  std::array<int, 4> score{};  // 嘴 won (+) or paid (-)
  int discards = 0;            // the hand's length
  std::array<int, 4> illegal{};
};

// Plays one hand from `wall` with `dealer` and the four seats' players.
HandOutcome PlayHand(const Wall& wall, int dealer, const std::array<Player*, 4>& seats);

struct PlayerFigures {
  std::string name;
  int64_t hands = 0;  // hands this player played (a name at two seats counts both)
  int64_t wins = 0, self_drawn = 0, dealt_in = 0, drawn = 0;
  int64_t won = 0, paid = 0;  // 嘴
  int64_t discards = 0;       // sum of the lengths of its hands
  int64_t illegal = 0;
};

// The mean of score(a) - score(b) per hand (per wall in duplicate mode,
// each player's seats averaged) with its 95% confidence interval.
struct PairFigures {
  std::string a, b;
  double mean_diff = 0, ci95_low = 0, ci95_high = 0;
};

struct SelfPlayReport {
  int64_t hands = 0;
  double seconds = 0;
  std::vector<PlayerFigures> players;  // one per name, in order of first seat
  std::vector<PairFigures> pairs;      // every two names, in that order
};

struct SelfPlayOptions {
  std::array<std::string, 4> names{"hard", "normal", "easy", "easy"};  // by seat at the first deal
  int64_t hands = 1000;  // in duplicate mode a multiple of 4
  uint32_t seed = 1;
  bool duplicate = false;
};

// Plays the hands with `players` (by seat at the first deal, named as in
// `options.names`; the same object may sit twice). `seconds` is left 0.
SelfPlayReport SelfPlay(const SelfPlayOptions& options, const std::array<Player*, 4>& players);

// The report as one JSON object (hands, seconds, players, pairs).
std::string ReportJson(const SelfPlayReport& report);
// The report as text: a line per player, a line per pair.
std::string ReportText(const SelfPlayReport& report);

}  // namespace tess::practice
