/*
 * Plays four Player objects against each other, hand after hand, and sums how each fares. A Hand
 * deals one wall and then runs turns. Each turn asks the seat's player through CheckedTurn, and
 * each discard asks every seat that may claim through CheckedClaim. ClaimWinner picks the answer
 * that stands, and a packed int says who plays next and whether that seat draws. SelfPlay rotates
 * the players over the seats, gathers per-player figures and pairwise score differences, and
 * ReportJson and ReportText format them.
 */
#include "selfplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "scoring.h"

namespace tess::practice {

namespace {

// One hand in play: the deal, then turns until a win or an empty wall.
class Hand {
 public:
  // The wall is copied into `wall_`, so the caller's wall stays whole and the same deal can be
  // played again. `seats` is kept by reference and must outlive the Hand.
  Hand(const Wall& wall, int dealer, const std::array<Player*, 4>& seats)
      : wall_(wall), dealer_(dealer), seats_(seats) {}

  HandOutcome Play() {
    // The wild comes from the indicator, which is taken from the back of the wall before the deal.
    indicator_ = wall_.TakeBack();
    wild_ = WildAfter(indicator_);
    for (SeatHand& h : hands_) h.concealed.reserve(15);
    discards_.reserve(96);
    // As the table deals: three passes of four from the dealer on, then
    // one each, then the dealer's fourteenth.
    for (int pass = 0; pass < 3; ++pass)
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) hands_[(dealer_ + i) % 4].concealed.push_back(wall_.TakeFront());
    // Five more single tiles from the dealer on: the dealer gets the first and the fifth, so it
    // holds 14 tiles (12 + 2) and the others 13.
    for (int i = 0; i <= 4; ++i) hands_[(dealer_ + i) % 4].concealed.push_back(wall_.TakeFront());
    for (Player* p : seats_) p->NewHand();
    // The dealer starts with `drew` set, its fourteenth tile counting as its draw.
    int seat = dealer_;
    bool drew = true, from_back = false;
    while (true) {
      const int next = Turn(seat, drew, from_back);
      if (next == kOver) break;
      // A claim's seat plays on without a draw after a pung, with one from
      // the back after a kong; otherwise the next seat draws.
      seat = next & 3;
      drew = (next & kNoDraw) == 0;
      from_back = (next & kFromBack) != 0;
      if (drew) {
        // An empty wall when a draw is due ends the hand without a win.
        if (wall_.Empty()) break;
        hands_[seat].concealed.push_back(from_back ? wall_.TakeBack() : wall_.TakeFront());
      }
    }
    // This counts the discards of all four seats together.
    outcome_.discards = static_cast<int>(discards_.size());
    return outcome_;
  }

 private:
  // A next-turn value is a seat in bits 0 and 1, plus kNoDraw after a pung or kFromBack after a
  // kong; kOver ends the hand.
  static constexpr int kOver = -1, kNoDraw = 4, kFromBack = 8;

  SeatView View(int seat, bool drew) const {
    // The view holds pointers into this Hand, which are valid only while it plays.
    return {seat, &hands_, &discards_, wild_, indicator_, wall_.Remaining(), someone_declared_, drew};
  }

  // The seat's turn; what follows it (kOver, or a seat with kNoDraw or
  // kFromBack).
  int Turn(int seat, bool drew, bool from_back) {
    SeatHand& hand = hands_[seat];
    const int options = TurnOptions(hand, wild_, someone_declared_);
    const TurnChoice choice = CheckedTurn(*seats_[seat], View(seat, drew), options, &outcome_.illegal[seat]);
    // A win on the turn is made with the newest tile. It counts as a kong replacement only when
    // this turn's draw came from the back.
    if (choice.action == kWin) return Win(seat, -1, hand.concealed.back(), drew && from_back);
    if (choice.action == kConcealedKong || choice.action == kAddedKong) {
      const Tile t = choice.action == kConcealedKong ? ConcealedKongTile(hand, wild_) : AddedKongTile(hand, wild_);
      TakeKong(hand, choice.action, t);
      // The same seat plays again after drawing its replacement from the back.
      return seat | kFromBack;
    }
    return Discard(seat, choice.tile, choice.mark, options);
  }

  int Discard(int seat, Tile tile, int mark, int options) {
    const int sent = MakeDiscard(hands_[seat], tile, mark, options);
    if (sent == 1) someone_declared_ = true;
    discards_.push_back({seat, tile, sent == 1});
    // Seats that are not asked keep 0, which ClaimWinner never picks.
    std::array<int, 4> answers{};
    for (int s = 0; s < 4; ++s) {
      if (s == seat) continue;
      const int offer = DiscardOptions(hands_[s], tile, wild_);
      if (offer == kPass) continue;
      answers[s] = CheckedClaim(*seats_[s], View(s, false), tile, offer, &outcome_.illegal[s]);
    }
    const int best = ClaimWinner(answers, seat);
    // With no claim the turn passes to the next seat, which draws.
    if (best < 0) return (seat + 1) % 4;
    if (answers[best] == kWin) return Win(best, seat, tile, false);
    if (answers[best] == kKong) {
      TakeKong(hands_[best], kKong, tile);
      return best | kFromBack;
    }
    TakePung(hands_[best], tile);
    // After a pung the claimer discards at once, without drawing.
    return best | kNoDraw;
  }

  int Win(int seat, int discarder, Tile tile, bool kong_replacement) {
    // A discarded winning tile joins the winner's concealed tiles so scoring sees the whole hand;
    // a self-drawn tile is already there.
    if (discarder >= 0) hands_[seat].concealed.push_back(tile);
    WinFacts facts;
    facts.winner = seat;
    facts.discarder = discarder;
    facts.tile = tile;
    facts.kong_replacement = kong_replacement;
    // An empty wall at the win means the winning tile was the last one.
    facts.last_tile = wall_.Empty();
    facts.dealer = dealer_;
    const HandScore score = ScoreWin(hands_, facts, wild_, 1);
    outcome_.winner = seat;
    outcome_.discarder = discarder;
    for (int s = 0; s < 4; ++s) outcome_.score[s] = static_cast<int>(score.money[s]);
    return kOver;
  }

  Wall wall_;
  int dealer_;
  const std::array<Player*, 4>& seats_;
  Tile wild_ = 0, indicator_ = 0;
  std::array<SeatHand, 4> hands_{};
  std::vector<Discarded> discards_;
  bool someone_declared_ = false;
  HandOutcome outcome_;
};

// Keeps a count, a sum and a sum of squares, which is enough for the mean and the sample variance.
struct Mean {
  int64_t n = 0;
  double sum = 0, squares = 0;
  void Add(double x) {
    ++n;
    sum += x;
    squares += x * x;
  }
};

}  // namespace

HandOutcome PlayHand(const Wall& wall, int dealer, const std::array<Player*, 4>& seats) {
  return Hand(wall, dealer, seats).Play();
}

SelfPlayReport SelfPlay(const SelfPlayOptions& options, const std::array<Player*, 4>& players) {
  SelfPlayReport report;
  // Players by name, and which name plays at each starting seat.
  std::array<int, 4> name_of{};
  // Players with the same name share one row of figures. `name_of` maps each starting seat to its
  // row: names a, b, a, c give rows 0, 1, 0, 2.
  for (int i = 0; i < 4; ++i) {
    auto it = std::find_if(report.players.begin(), report.players.end(),
                           [&](const PlayerFigures& f) { return f.name == options.names[i]; });
    if (it == report.players.end()) {
      report.players.push_back({});
      report.players.back().name = options.names[i];
      it = report.players.end() - 1;
    }
    name_of[i] = static_cast<int>(it - report.players.begin());
  }
  const size_t names = report.players.size();
  // Indexed a * names + b with a < b; the other cells are never used.
  std::vector<Mean> pair_means(names * names);
  // Per unit (a hand, or a wall's four hands): each name's score sum and
  // seat-hands.
  std::vector<double> unit_score(names);
  std::vector<int> unit_hands(names);
  auto close_unit = [&] {
    // Every name sits in every hand, so no unit_hands is 0 here. Dividing by seat-hands means a
    // name seated twice is not counted double.
    for (size_t a = 0; a < names; ++a)
      for (size_t b = a + 1; b < names; ++b)
        pair_means[a * names + b].Add(unit_score[a] / unit_hands[a] - unit_score[b] / unit_hands[b]);
    std::fill(unit_score.begin(), unit_score.end(), 0);
    std::fill(unit_hands.begin(), unit_hands.end(), 0);
  };

  // Duplicate mode plays each wall four times, so it plays hands / 4 walls: asking for 1002 hands
  // gives 250 walls and 1000 hands.
  const int64_t walls = options.duplicate ? options.hands / 4 : options.hands;
  const int rotations = options.duplicate ? 4 : 1;
  for (int64_t w = 1; w <= walls; ++w) {
    // Wall w uses seed + w, so the same seed gives the same walls. The dealer moves one seat per
    // wall.
    const Wall wall = Wall::Shuffled(options.seed + static_cast<uint32_t>(w));
    const int dealer = static_cast<int>((w - 1) % 4);
    for (int r = 0; r < rotations; ++r) {
      // Rotation r moves every player r seats on.
      std::array<Player*, 4> seats;
      std::array<int, 4> who;
      for (int i = 0; i < 4; ++i) {
        // Example: with r = 1, player 0 sits at seat 1 and player 3 at seat 0. Over the four
        // rotations each player takes every seat of the same wall once.
        seats[(i + r) % 4] = players[i];
        who[(i + r) % 4] = name_of[i];
      }
      const HandOutcome o = PlayHand(wall, dealer, seats);
      ++report.hands;
      for (int s = 0; s < 4; ++s) {
        PlayerFigures& f = report.players[who[s]];
        ++f.hands;
        f.wins += o.winner == s;
        f.self_drawn += o.winner == s && o.discarder < 0;
        f.dealt_in += o.discarder == s;
        // A hand without a win counts as drawn for all four seats. On the next line a zero score
        // adds nothing to either won or paid.
        f.drawn += o.winner < 0;
        (o.score[s] > 0 ? f.won : f.paid) += std::abs(o.score[s]);
        // The hand's discards by all seats, reported as its length.
        f.discards += o.discards;
        f.illegal += o.illegal[s];
        unit_score[who[s]] += o.score[s];
        ++unit_hands[who[s]];
      }
      // A unit is one hand, or in duplicate mode one wall's four rotations, so there each name's
      // average covers the same wall from every seat.
      if (!options.duplicate) close_unit();
    }
    if (options.duplicate) close_unit();
  }
  for (size_t a = 0; a < names; ++a)
    for (size_t b = a + 1; b < names; ++b) {
      const Mean& m = pair_means[a * names + b];
      PairFigures p;
      p.a = report.players[a].name;
      p.b = report.players[b].name;
      if (m.n > 0) p.mean_diff = m.sum / static_cast<double>(m.n);
      // Sample variance. Example: differences 1, 3, 1, 3 give a mean of 2, a variance of (20 −
      // 16)/3 ≈ 1.33 and a half-width of 1.96 × √(1.33/4) ≈ 1.13. With one unit or none the
      // interval shrinks to the mean.
      const double var =
          m.n > 1 ? (m.squares - static_cast<double>(m.n) * p.mean_diff * p.mean_diff) / static_cast<double>(m.n - 1) : 0;
      const double half = m.n > 1 ? 1.96 * std::sqrt(std::max(0.0, var) / static_cast<double>(m.n)) : 0;
      p.ci95_low = p.mean_diff - half;
      p.ci95_high = p.mean_diff + half;
      report.pairs.push_back(p);
    }
  return report;
}

namespace {

// Returns zero when there is nothing to divide by, so a player with no hands shows rates of 0.
double Rate(int64_t part, int64_t whole) { return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0; }

std::string Number(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

}  // namespace

std::string ReportJson(const SelfPlayReport& r) {
  std::ostringstream out;
  out << "{\"hands\":" << r.hands << ",\"seconds\":" << Number(r.seconds) << ",\"players\":[";
  for (size_t i = 0; i < r.players.size(); ++i) {
    const PlayerFigures& f = r.players[i];
    // mean_score is won minus paid per hand, the same figure as score/hand in ReportText.
    out << (i ? "," : "") << "{\"name\":\"" << f.name << "\",\"win_rate\":" << Number(Rate(f.wins, f.hands))
        << ",\"self_drawn_rate\":" << Number(Rate(f.self_drawn, f.hands))
        << ",\"deal_in_rate\":" << Number(Rate(f.dealt_in, f.hands))
        << ",\"drawn_rate\":" << Number(Rate(f.drawn, f.hands))
        << ",\"mean_score\":" << Number(Rate(f.won - f.paid, f.hands)) << ",\"illegal_moves\":" << f.illegal << "}";
  }
  out << "],\"pairs\":[";
  for (size_t i = 0; i < r.pairs.size(); ++i) {
    const PairFigures& p = r.pairs[i];
    out << (i ? "," : "") << "{\"a\":\"" << p.a << "\",\"b\":\"" << p.b << "\",\"mean_diff\":" << Number(p.mean_diff)
        << ",\"ci95_low\":" << Number(p.ci95_low) << ",\"ci95_high\":" << Number(p.ci95_high) << "}";
  }
  out << "]}\n";
  return out.str();
}

std::string ReportText(const SelfPlayReport& r) {
  char line[256];
  std::string out;
  std::snprintf(line, sizeof line, "%lld hands in %.2f s\n", static_cast<long long>(r.hands), r.seconds);
  out += line;
  // The length column is the discards of all seats per hand.
  out += "player   win    self-drawn  deal-in  drawn  won/hand  paid/hand  score/hand  length  illegal\n";
  for (const PlayerFigures& f : r.players) {
    std::snprintf(line, sizeof line, "%-8s %5.1f%%  %5.1f%%      %5.1f%%   %5.1f%%  %8.3f  %9.3f  %10.3f  %6.1f  %lld\n",
                  f.name.c_str(), 100 * Rate(f.wins, f.hands), 100 * Rate(f.self_drawn, f.hands),
                  100 * Rate(f.dealt_in, f.hands), 100 * Rate(f.drawn, f.hands), Rate(f.won, f.hands),
                  Rate(f.paid, f.hands), Rate(f.won - f.paid, f.hands), Rate(f.discards, f.hands),
                  static_cast<long long>(f.illegal));
    out += line;
  }
  for (const PairFigures& p : r.pairs) {
    std::snprintf(line, sizeof line, "%s - %s: %+.3f per hand (95%%: %+.3f to %+.3f)\n", p.a.c_str(), p.b.c_str(),
                  p.mean_diff, p.ci95_low, p.ci95_high);
    out += line;
  }
  return out;
}

}  // namespace tess::practice
