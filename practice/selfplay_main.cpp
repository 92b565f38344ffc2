// tessaly-selfplay: plays hands between the practice table's players in
// one process and reports how each fared.
//
//   tessaly-selfplay [--players A,B,C,D] [--hands N] [--seed N] [--duplicate] [--json]
//
// --players names the player at each seat of the first deal (easy, normal
// or hard; default hard,normal,easy,easy); --hands the number of hands
// (default 1000; with --duplicate a multiple of 4: each wall is played four
// times, the players moved one seat on each time); --seed the first wall's
// seed less one, as the practice server's (default 1). Prints a table of
// figures per player and the mean score difference of every two players,
// or with --json one JSON object. Bad arguments: a message and status 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "players.h"
#include "selfplay.h"

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr, "tessaly-selfplay: %s\n", why.c_str());
  std::fprintf(stderr, "usage: tessaly-selfplay [--players A,B,C,D] [--hands N] [--seed N] [--duplicate] [--json]\n");
  return 2;
}

// A whole decimal number from `low` to `high`.
bool ParseNumber(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty() || text.size() > 18) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  *out = std::stoll(text);
  return *out >= low && *out <= high;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tess::practice;
  SelfPlayOptions o;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--duplicate") {
      o.duplicate = true;
      continue;
    }
    if (flag == "--json") {
      json = true;
      continue;
    }
    if (flag != "--players" && flag != "--hands" && flag != "--seed") return Usage("unknown argument " + flag);
    if (i + 1 >= argc) return Usage(flag + " needs a value");
    const std::string value = argv[++i];
    long long n = 0;
    if (flag == "--hands") {
      if (!ParseNumber(value, 1, 1000000000000LL, &n)) return Usage("--hands takes a number of hands from 1 on, not " + value);
      o.hands = n;
    } else if (flag == "--seed") {
      if (!ParseNumber(value, 0, 0xFFFFFFFFLL, &n))
        return Usage("--seed takes a number from 0 to 4294967295, not " + value);
      o.seed = static_cast<uint32_t>(n);
    } else {
      size_t start = 0;
      for (int seat = 0; seat < 4; ++seat) {
        const size_t comma = value.find(',', start);
        if ((comma == std::string::npos) != (seat == 3))
          return Usage("--players takes four player names separated by commas, not " + value);
        o.names[seat] = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma + 1;
      }
    }
  }
  if (o.duplicate && o.hands % 4 != 0) return Usage("--hands must be a multiple of 4 with --duplicate");
  std::array<std::unique_ptr<Player>, 4> owned;
  std::array<Player*, 4> players{};
  for (int seat = 0; seat < 4; ++seat) {
    owned[seat] = MakePlayer(o.names[seat]);
    if (!owned[seat]) return Usage("unknown player " + o.names[seat] + " (easy, normal or hard)");
    players[seat] = owned[seat].get();
  }
  const auto start = std::chrono::steady_clock::now();
  SelfPlayReport report = SelfPlay(o, players);
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string text = json ? ReportJson(report) : ReportText(report);
  std::fputs(text.c_str(), stdout);
  return 0;
}
