// Pacing of a replay for the client that watches it: a model of how fast
// the client takes packets out of its receive ring (one per tick, and the
// pauses of the spectator view and the table's animations), so that the
// replay never sends while the client might still hold `kReplayBacklog`
// packets, well below the ring's 128 with room for the largest burst of
// one event (the end of a hand).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/packet_format.h"

namespace tess::practice {

inline constexpr int kReplayBacklog = 48;

class ClientPace {
 public:
  // `client_scale`: how much faster than real time the client's clock runs.
  explicit ClientPace(double client_scale) : scale_(client_scale > 0 ? client_scale : 1) {}
  // `p` was sent at `now_ms` (real time).
  void Sent(const Packet& p, int64_t now_ms);
  // Packets the client may not yet have taken at `now_ms`.
  int Behind(int64_t now_ms);
  // When the client will have taken every packet sent.
  int64_t DrainedAt() const { return busy_until_; }

 private:
  double scale_;
  int64_t busy_until_ = 0;
  std::deque<int64_t> taken_at_;
};

// The client's time for one packet of `type` in ms of its own clock: the tick
// that takes it and the waits its handler makes (generous, so that the
// model runs behind the client rather than ahead of it).
int ClientCostMs(int type);
// The least real time the client takes for it however fast its clock runs:
// it draws its window between packets, and the many short waits of an
// animation each last at least one turn of its event loop (the wall built
// at a new hand: 136 of them).
int ClientFloorMs(int type);

// Notes, from the packets a spectator is sent, the middle of each hand
// (its twelfth discard) and its settlement (its fourth result): the
// practice table's own "event mid-hand N" and "event settled N" lines.
class HandMilestones {
 public:
  std::vector<std::string> Seen(const Packet& p);

 private:
  int hand_ = 0;
  int discards_ = 0;
  int results_ = 0;
};

}  // namespace tess::practice
