#include "shapes.h"

#include <algorithm>

namespace tess::practice {

namespace {

constexpr int kMaxMelds = 4;
// The most natural tiles placed, by [meld slots 0-4][pair slots 0-1];
// entry 0 is -1 while the pattern has not been worked out.
using Placed = std::array<int8_t, (kMaxMelds + 1) * 2>;

constexpr int At(int melds, int pairs) { return melds * 2 + pairs; }

// The count patterns of one kind of suit (numbered with runs, or the
// honours without), indexed by the counts as a number in base 5.
class SuitTable {
 public:
  SuitTable(int ranks, bool runs) : ranks_(ranks), runs_(runs) {
    int size = 1;
    for (int r = 0; r < ranks; ++r) size *= 5;
    placed_.assign(static_cast<size_t>(size), Placed{-1});
    for (int r = 0, p = 1; r < ranks; ++r, p *= 5) power_[r] = p;
  }

  const Placed& Of(const int* counts) {
    std::array<int, 9> c{};
    int index = 0;
    for (int r = 0; r < ranks_; ++r) {
      c[r] = counts[r];
      index += c[r] * power_[r];
    }
    return Work(c, index);
  }

 private:
  // One copy of the lowest rank present is loose or belongs to a group
  // that starts at it (every group holding it does, as nothing lies below);
  // each choice leaves a smaller pattern.
  const Placed& Work(std::array<int, 9>& c, int index) {
    Placed& known = placed_[static_cast<size_t>(index)];
    if (known[0] >= 0) return known;
    Placed best{};
    int r = 0;
    while (r < ranks_ && c[r] == 0) ++r;
    if (r < ranks_) {
      // `take` copies of r and, for a run, one of each rank in `also`.
      auto group = [&](int take, int also_a, int also_b, int melds, int pairs, int tiles) {
        if (c[r] < take) return;
        if (also_a >= 0 && (also_a >= ranks_ || c[also_a] == 0)) return;
        if (also_b >= 0 && (also_b >= ranks_ || c[also_b] == 0)) return;
        int sub = index - take * power_[r];
        c[r] -= take;
        if (also_a >= 0) --c[also_a], sub -= power_[also_a];
        if (also_b >= 0) --c[also_b], sub -= power_[also_b];
        const Placed& rest = Work(c, sub);
        c[r] += take;
        if (also_a >= 0) ++c[also_a];
        if (also_b >= 0) ++c[also_b];
        for (int k = melds; k <= kMaxMelds; ++k)
          for (int p = pairs; p <= 1; ++p)
            best[At(k, p)] = static_cast<int8_t>(
                std::max<int>(best[At(k, p)], tiles + rest[At(k - melds, p - pairs)]));
      };
      group(1, -1, -1, 0, 0, 0);  // loose
      group(1, -1, -1, 1, 0, 1);  // a meld begun
      group(1, -1, -1, 0, 1, 1);  // half the pair
      group(2, -1, -1, 1, 0, 2);  // two of a triplet
      group(2, -1, -1, 0, 1, 2);  // the pair
      group(3, -1, -1, 1, 0, 3);  // a triplet
      if (runs_) {
        group(1, r + 1, -1, 1, 0, 2);     // two of a run, side by side
        group(1, r + 2, -1, 1, 0, 2);     // two of a run, a gap between
        group(1, r + 1, r + 2, 1, 0, 3);  // a run
      }
    }
    Placed& slot = placed_[static_cast<size_t>(index)];
    slot = best;
    return slot;
  }

  int ranks_;
  bool runs_;
  std::array<int, 9> power_{};
  std::vector<Placed> placed_;
};

SuitTable& Honours() {
  static SuitTable table(7, false);
  return table;
}

SuitTable& Numbered() {
  static SuitTable table(9, true);
  return table;
}

// The best of two suits together, slot by slot, up to `melds` meld slots:
// the pair slot goes to either suit.
Placed Merge(const Placed& a, const Placed& b, int melds) {
  Placed out{};
  for (int k = 0; k <= melds; ++k) {
    int without = 0, with = 0;
    for (int ka = 0; ka <= k; ++ka) {
      const int kb = k - ka;
      without = std::max(without, a[At(ka, 0)] + b[At(kb, 0)]);
      with = std::max({with, a[At(ka, 0)] + b[At(kb, 1)], a[At(ka, 1)] + b[At(kb, 0)]});
    }
    out[At(k, 0)] = static_cast<int8_t>(without);
    out[At(k, 1)] = static_cast<int8_t>(with);
  }
  return out;
}

}  // namespace

int Distance(const KindCounts& naturals, int wilds, int melds_needed) {
  const int m = melds_needed;
  const Placed two = Merge(Honours().Of(&naturals[0]), Numbered().Of(&naturals[7]), m);
  const Placed three = Merge(two, Numbered().Of(&naturals[16]), m);
  // Only the whole hand's m meld slots and pair slot matter for the last.
  const Placed& dots = Numbered().Of(&naturals[25]);
  int placed = 0;
  for (int k = 0; k <= m; ++k)
    placed = std::max({placed, three[At(k, 0)] + dots[At(m - k, 1)], three[At(k, 1)] + dots[At(m - k, 0)]});
  return 3 * m + 2 - wilds - placed;
}

int Distance(const std::vector<Tile>& tiles, int melds_needed, Tile wild) {
  KindCounts naturals{};
  int wilds = 0;
  for (Tile t : tiles) {
    if (t == wild) ++wilds;
    else ++naturals[KindOf(t)];
  }
  return Distance(naturals, wilds, melds_needed);
}

}  // namespace tess::practice
