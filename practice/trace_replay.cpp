/*
 * Reads a trace of JSON lines into the packets a spectator replay plays. Only "recv" lines are
 * kept, and each must hold exactly kPacketSize bytes in hex. The first bad line ends reading, is
 * named in problem, and leaves the packets before it in place. A login answer is put first when
 * the trace lacks one, and the first own profile gives watched_id. Seated-only packets are
 * dropped, and one round information packet goes in just before the first profile kept.
 */
#include "trace_replay.h"

#include <array>

#include "core/packet.h"
#include "messages.h"
#include "platform/json_reader.h"
#include "record.h"

namespace tess::practice {

namespace {

constexpr size_t kOwnUserIdAt = 226;  // 8 bytes, little-endian, in a profile (20)

// True for packets a spectator must not get: action offers, seat names and reconnect replies
// always, and seat info unless its seat byte is exactly 1, 2, 4 or 8.
bool SeatedOnly(const Packet& p) {
  switch (p[kOffType]) {
    case kTypeActionOffer:
    case kTypeSeatName:
    case kTypeReconnectReply:
      return true;
    case kTypeSeatInfo: {
      const uint8_t seat = p[kOffSeat];
      return seat != 1 && seat != 2 && seat != 4 && seat != 8;  // provisional (0) or own (15)
    }
    default:
      return false;
  }
}

// Lowest seat whose MaskOfSeat bit is in mask; a mask holding none of the four bits gives seat 0,
// the same answer as seat 0's own mask.
int SeatOfMask(uint8_t mask) {
  for (int s = 0; s < 4; ++s)
    if (mask & MaskOfSeat(s)) return s;
  return 0;
}

// The round information of the trace's first hand: its dealer and dice,
// its wild tile and indicator.
Packet BuiltRoundInfo(const std::vector<TracedPacket>& received) {
  // These defaults stand when the trace has no hand start or no wild tile: dealer 0, all dice 1,
  // both tiles 0.
  int dealer = 0;
  std::array<int, 4> dice{1, 1, 1, 1};
  Tile wild = 0, indicator = 0;
  bool hand = false, wild_seen = false;
  // Only the first hand start and the first wild tile count, in whichever order they arrive; later
  // hands are ignored.
  for (const TracedPacket& t : received) {
    const MessageRecord m = DecodeMessage(t.packet);
    if (m.MsgType == kTypeHandStart && !hand) {
      hand = true;
      dealer = SeatOfMask(m.Seat);
      for (int i = 0; i < 4; ++i) dice[i] = m.value[i];
    } else if (m.MsgType == kTypeWildTile && !wild_seen) {
      wild_seen = true;
      wild = static_cast<Tile>(m.value[2]);
      indicator = static_cast<Tile>(m.value[3]);
    }
  }
  return RoundInfo(dealer, dice, wild, indicator);
}

}  // namespace

TraceForSpectator ReadTraceForSpectator(std::istream& in) {
  TraceForSpectator out;
  std::vector<TracedPacket> received;
  int number = 0;
  // number counts every line, skipped ones included, so the problem names the line as it stands in
  // the file.
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string where = "trace line " + std::to_string(number) + ": ";
    const auto json = JsonReader::Parse(line);
    if (!json || json->type != JsonValue::Type::kObject) {
      // A failed parse on a final line without a newline reads as cut short; anywhere else it is
      // not an object.
      out.problem = where + (in.eof() ? "cut short (the trace ends inside it)" : "not a JSON object");
      break;
    }
    if ((*json)["ev"].text != "recv") continue;
    const auto bytes = BytesOfHex((*json)["hex"].text);
    if (!bytes || bytes->size() != kPacketSize) {
      out.problem = where + (bytes ? "a received packet of " + std::to_string(bytes->size()) + " bytes, not " +
                                         std::to_string(kPacketSize)
                                   : std::string("a received packet that is not hexadecimal"));
      break;
    }
    TracedPacket t;
    // Bounded by 0 and 2^53, the integers a JSON double holds exactly.
    t.ms = (*json)["ms"].Int(0, int64_t{1} << 53, 0);
    std::copy(bytes->begin(), bytes->end(), t.packet.begin());
    received.push_back(t);
  }
  // With nothing received, or a first packet of another type, a login answer of this module's own
  // goes first, at the first packet's time or 0. A problem already recorded is kept.
  if (received.empty() || received.front().packet[kOffType] != kTypeLogin) {
    if (out.problem.empty()) out.problem = "the trace holds no login answer (18) as its first received packet";
    TracedPacket login;
    login.ms = received.empty() ? 0 : received.front().ms;
    login.packet = LoginAnswer(1, 8, 3, "");
    out.packets.push_back(login);
  }
  bool round_sent = false;
  for (const TracedPacket& t : received) {
    const Packet& p = t.packet;
    // The id's 8 bytes are joined little-endian, byte i shifted left by 8*i; this runs before
    // SeatedOnly drops the packet.
    if (p[kOffType] == kTypeSeatInfo && p[kOffSeat] == 15 && out.watched_id == 0)
      for (size_t i = 0; i < 8; ++i) out.watched_id |= static_cast<uint64_t>(p[kOwnUserIdAt + i]) << (8 * i);
    if (SeatedOnly(p)) continue;
    // The round information goes out once, at the time of the first seat info that survives the
    // filter.
    if (p[kOffType] == kTypeSeatInfo && !round_sent) {
      out.packets.push_back({t.ms, BuiltRoundInfo(received)});
      round_sent = true;
    }
    out.packets.push_back(t);
  }
  return out;
}

}  // namespace tess::practice
