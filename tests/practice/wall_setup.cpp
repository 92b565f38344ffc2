#include "practice/wall_setup.h"

#include <algorithm>
#include <stdexcept>

namespace tess::practice::test {

std::vector<Tile> ArrangeWall(const WallPlan& plan, int dealer) {
  std::vector<Tile> front;
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 4; ++i) {
      const std::vector<Tile>& h = plan.hands[(dealer + i) % 4];
      front.insert(front.end(), h.begin() + 4 * pass, h.begin() + 4 * pass + 4);
    }
  for (int i = 0; i < 4; ++i) front.push_back(plan.hands[(dealer + i) % 4][12]);
  front.push_back(plan.dealer_extra);
  front.insert(front.end(), plan.draws.begin(), plan.draws.end());

  std::vector<Tile> rest = FullSet();
  auto take = [&](Tile t) {
    auto it = std::find(rest.begin(), rest.end(), t);
    if (it == rest.end()) throw std::logic_error("the plan uses a tile more than four times");
    rest.erase(it);
  };
  for (Tile t : front) take(t);
  for (Tile t : plan.back) take(t);
  std::vector<Tile> wall = front;
  wall.insert(wall.end(), rest.begin(), rest.end());
  wall.insert(wall.end(), plan.back.rbegin(), plan.back.rend());
  return wall;
}

std::string FiveShortHands() {
  WallPlan one;
  one.hands = {std::vector<Tile>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x41, 0x41, 0x41, 0x15},
               std::vector<Tile>{0x11, 0x12, 0x13, 0x14, 0x16, 0x17, 0x28, 0x48, 0x88, 0x23, 0x43, 0x83, 0x14},
               std::vector<Tile>{0x22, 0x26, 0x29, 0x42, 0x46, 0x49, 0x82, 0x86, 0x85, 0x17, 0x13, 0x24, 0x45},
               std::vector<Tile>{0x11, 0x12, 0x13, 0x16, 0x27, 0x47, 0x87, 0x21, 0x44, 0x84, 0x25, 0x45, 0x85}};
  one.dealer_extra = 0x15;
  one.back = {0x88};
  // Hands 2 and 3: the dealer holds nothing to declare; the seat after it
  // holds three melds, a pair and two wild tiles, and so wins on whatever
  // the dealer lets go, whoever plays the seats.
  const std::vector<Tile> apart = {0x21, 0x24, 0x27, 0x41, 0x44, 0x47, 0x81, 0x84, 0x87, 0x11, 0x12, 0x13, 0x16};
  const std::vector<Tile> takes_anything = {0x21, 0x22, 0x23, 0x45, 0x46, 0x47, 0x85, 0x86, 0x87, 0x29, 0x29, 0x89, 0x89};
  const std::vector<Tile> filler_a = {0x11, 0x12, 0x13, 0x14, 0x17, 0x28, 0x48, 0x88, 0x23, 0x43, 0x83, 0x14, 0x22};
  const std::vector<Tile> filler_b = {0x42, 0x49, 0x82, 0x26, 0x22, 0x26, 0x46, 0x86, 0x17, 0x12, 0x13, 0x24, 0x44};
  WallPlan two;
  two.hands = {apart, takes_anything, filler_a, filler_b};
  two.dealer_extra = 0x15;
  two.back = {0x88};  // the nine of dots is wild
  // Hands 3 to 5 likewise, the deal passing on to the seat that won.
  std::string walls = WallLine(ArrangeWall(one, 0)) + "\n" +
                      WallLine(ArrangeWall(two, 0)) + "\n";
  for (int dealer = 1; dealer <= 3; ++dealer) {
    WallPlan next;
    next.hands[dealer] = apart;
    next.hands[(dealer + 1) % 4] = takes_anything;
    next.hands[(dealer + 2) % 4] = filler_a;
    next.hands[(dealer + 3) % 4] = filler_b;
    next.dealer_extra = 0x15;
    next.back = {0x88};
    walls += WallLine(ArrangeWall(next, dealer)) + "\n";
  }
  return walls;
}

}  // namespace tess::practice::test
