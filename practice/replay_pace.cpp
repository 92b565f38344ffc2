#include "replay_pace.h"

#include <algorithm>
#include <cmath>

namespace tess::practice {

int ClientCostMs(int type) {
  constexpr int kTickMs = 50;
  switch (type) {
    case kTypeHandStart:
      return kTickMs + 2500;  // the wall is built, the dice roll
    case kTypeDeal:
      return kTickMs + 2500;  // the deal's passes and pauses
    case kTypeDraw:
      return kTickMs + 900;  // the spectator's pause after each
    case kTypeDiscard:
      return kTickMs + 1100;  // the spectator's pause after each
    case kTypeClaimResult:
      return kTickMs + 2100;
    case kTypeSeatInfo:
      return kTickMs + 600;
    case kTypeSettlement:
      return kTickMs + 500;
    default:
      return kTickMs;
  }
}

int ClientFloorMs(int type) {
  // Twice what an offscreen client took on a 2-core machine at 40 times its
  // pace (the window is drawn between packets; the results window and the
  // new hand's animations take longest).
  switch (type) {
    case kTypeHandStart: return 3500;
    case kTypeDeal: return 600;
    case kTypeSettlement: return 1300;
    case kTypeClaimResult: return 150;
    case kTypeDraw:
    case kTypeDiscard: return 80;
    case kTypeSeatInfo: return 50;
    default: return 30;
  }
}

void ClientPace::Sent(const Packet& p, int64_t now_ms) {
  const int type = p[kOffType];
  const int64_t cost =
      std::max<int64_t>(static_cast<int64_t>(std::ceil(ClientCostMs(type) / scale_)), ClientFloorMs(type));
  busy_until_ = std::max(busy_until_, now_ms) + cost;
  taken_at_.push_back(busy_until_);
}

int ClientPace::Behind(int64_t now_ms) {
  while (!taken_at_.empty() && taken_at_.front() <= now_ms) taken_at_.pop_front();
  return static_cast<int>(taken_at_.size());
}

std::vector<std::string> HandMilestones::Seen(const Packet& p) {
  std::vector<std::string> lines;
  switch (p[kOffType]) {
    case kTypeHandStart:
      ++hand_;
      discards_ = results_ = 0;
      break;
    case kTypeDiscard:
      if (++discards_ == 12) lines.push_back("event mid-hand " + std::to_string(hand_));
      break;
    case kTypeHandResult:
      if (++results_ == 4) lines.push_back("event settled " + std::to_string(hand_));
      break;
    default:
      break;
  }
  return lines;
}

}  // namespace tess::practice
