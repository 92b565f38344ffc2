// What a client saw, read back from its trace (TESSALY_TRACE) to be played
// to a fresh spectator client: every packet it received, in order and with
// its time, except the messages that only a seated player gets (action
// offers, seat names, the provisional and own profiles, the reconnect
// answer). The login answer is the trace's own; the round information a
// spectator needs before the profiles is built from the trace's first new
// hand and wild tile. The trace may come from any server.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "core/packet_format.h"

namespace tess::practice {

struct TracedPacket {
  int64_t ms = 0;  // on the traced client's clock
  Packet packet{};
};

struct TraceForSpectator {
  // The login answer first, then the rest.
  std::vector<TracedPacket> packets;
  // The traced player's user id (from its own profile), whom the spectator
  // watches; 0 when the trace holds no own profile.
  uint64_t watched_id = 0;
  // The first line that could not be read, and why ("trace line N: …").
  std::string problem;
};

TraceForSpectator ReadTraceForSpectator(std::istream& in);

}  // namespace tess::practice
