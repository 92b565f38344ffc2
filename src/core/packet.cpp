/*
 * Encodes, queues and decodes fixed-size packets on two byte rings. QueuePacket encodes a
 * MessageRecord with the connection tag into SendRing; when the ring is full it makes room by
 * dropping the oldest keep-alive. TakeSendPacket then removes one packet at a time for the socket.
 * Winsock1_DataArrival appends raw socket bytes to RecvRing, and DecodeNextPacket removes one
 * whole packet, decodes it into GameState and extracts seat-name or chat text. Both rings follow
 * pending = (write - read) mod kRingSize, so write meeting read means empty.
 */
#include "core/packet.h"

#include <algorithm>

#include "platform/gbk.h"
#include "platform/trace.h"
#include "table/game_state.h"

namespace tess {

namespace {

constexpr int32_t kPacketBytes = static_cast<int32_t>(kPacketSize);

int32_t Pending(int32_t read_pos, int32_t write_pos) {
  // The double modulo keeps the result in [0, kRingSize) even though C++ % keeps the sign. For
  // read 34544 and write 272: (-34272 % 34816 + 34816) % 34816 = 544, which is two packets.
  return ((write_pos - read_pos) % kRingSize + kRingSize) % kRingSize;
}

// Negative steps wrap the same way: Advance(0, -272) = 34544.
int32_t Advance(int32_t pos, int32_t by) { return ((pos + by) % kRingSize + kRingSize) % kRingSize; }

// Reads and writes go through the modulo, so a position that is not a
// packet boundary still never leaves the ring.
Packet ReadRingPacket(const std::array<uint8_t, kRingSize>& ring, int32_t pos) {
  Packet p;
  size_t start = static_cast<size_t>(Advance(pos, 0));
  for (size_t i = 0; i < kPacketSize; ++i) p[i] = ring[(start + i) % kRingSize];
  return p;
}

void WriteRingPacket(std::array<uint8_t, kRingSize>& ring, int32_t pos, const Packet& p) {
  size_t start = static_cast<size_t>(Advance(pos, 0));
  for (size_t i = 0; i < kPacketSize; ++i) ring[(start + i) % kRingSize] = p[i];
}

void ArmTask(TickState& tick, int k) {
  tick.TaskEnabled[k] = true;
  tick.TaskCounter[k] = 0;
}

// Only these two types have parameters that DecodeMessage reads as signed 16-bit values.
bool HasSignedParameters(int type) { return type == kTypeHandReveal || type == kTypeSettlement; }

// OutgoingChat's first 100 characters in GBK from offset 16. Every character
// takes one or two GBK bytes, so the text fits the 200 bytes up to 215; the
// bound only guards the packet.
void WriteChatBody(Packet& p, std::string_view utf8) {
  std::string gbk = Utf8ToGbk(Utf8Prefix(utf8, kChatMaxChars));
  size_t n = std::min(gbk.size(), kChatBytes);
  // The rest of the body stays 0 from EncodeMessage, and that zero ends the text for ReadGbkText.
  std::copy_n(gbk.begin(), n, p.begin() + kOffBody);
}

// Removes the oldest keep-alive from SendRing, moving the later packets up
// one place. Returns it, or nullopt when none is queued.
std::optional<Packet> DropOldestKeepAlive(PacketQueues& q) {
  // Pending is counted in whole packets, and the scan runs from the oldest packet at SendReadPos
  // to the newest.
  int32_t pending = Pending(q.SendReadPos, q.SendWritePos) / kPacketBytes;
  for (int32_t i = 0; i < pending; ++i) {
    int32_t pos = Advance(q.SendReadPos, i * kPacketBytes);
    Packet p = ReadRingPacket(q.SendRing, pos);
    // A keep-alive needs both type bytes to match: the high byte 0 and the low byte
    // kTypeKeepAlive.
    if (p[kOffTypeHigh] != 0 || p[kOffType] != kTypeKeepAlive) continue;
    // Later packets move one slot toward the read position, oldest first, so none is overwritten
    // before it is copied. For example, with 5 pending and the keep-alive at i = 1, slots 2, 3 and
    // 4 move to 1, 2 and 3.
    for (int32_t j = i + 1; j < pending; ++j) {
      int32_t from = Advance(q.SendReadPos, j * kPacketBytes);
      WriteRingPacket(q.SendRing, Advance(from, -kPacketBytes), ReadRingPacket(q.SendRing, from));
    }
    // Pulling the write position back one packet frees the last slot, which still holds a copy of
    // the moved packet.
    q.SendWritePos = Advance(q.SendWritePos, -kPacketBytes);
    return p;
  }
  return std::nullopt;
}

}  // namespace

int32_t SendPendingBytes(const PacketQueues& q) { return Pending(q.SendReadPos, q.SendWritePos); }
int32_t RecvPendingBytes(const PacketQueues& q) { return Pending(q.RecvReadPos, q.RecvWritePos); }
// A partial packet does not count: 271 pending bytes give false.
bool RecvPacketPending(const PacketQueues& q) { return RecvPendingBytes(q) >= kPacketBytes; }

void EmptyRings(PacketQueues& q) {
  q.SendReadPos = q.SendWritePos = 0;
  q.RecvReadPos = q.RecvWritePos = 0;
}

void DropPartialPacket(PacketQueues& q) {
  // The write position moves back by the remainder. For example, 600 pending bytes keep 544 and
  // drop 56.
  q.RecvWritePos = Advance(q.RecvWritePos, -(RecvPendingBytes(q) % kPacketBytes));
}

Packet EncodeMessage(const MessageRecord& m, const TagBytes& tag) {
  Packet p{};
  // The 16-bit type is split high byte first, the same as each value below.
  auto type = static_cast<uint16_t>(m.MsgType);
  p[kOffTypeHigh] = static_cast<uint8_t>(type >> 8);
  p[kOffType] = static_cast<uint8_t>(type & 0xFF);
  p[kOffAuxA] = m.AuxA;
  p[kOffSeat] = m.Seat;
  p[kOffAuxB] = m.AuxB;
  for (size_t i = 0; i < m.value.size(); ++i) {
    // A negative value is stored as two's complement: -1 becomes FF FF.
    auto v = static_cast<uint16_t>(m.value[i]);
    p[kOffValues + 2 * i] = static_cast<uint8_t>(v >> 8);
    p[kOffValues + 2 * i + 1] = static_cast<uint8_t>(v & 0xFF);
  }
  p[kOffTag] = tag[0];
  p[kOffTag + 1] = tag[1];
  return p;
}

MessageRecord DecodeMessage(const Packet& p) {
  MessageRecord m;
  // Only the low type byte is read, so the high byte that EncodeMessage writes is ignored here.
  m.MsgType = p[kOffType];
  m.AuxA = p[kOffAuxA];
  m.Seat = p[kOffSeat] & 0x0F;
  m.AuxB = p[kOffAuxB];
  bool is_signed = HasSignedParameters(m.MsgType);
  for (size_t i = 0; i < m.value.size(); ++i) {
    uint8_t high = p[kOffValues + 2 * i];
    uint8_t low = p[kOffValues + 2 * i + 1];
    // Signed types rebuild the 16-bit value, so FF FE gives -2. Every other type keeps only the
    // low byte, so the same bytes give 254.
    m.value[i] = is_signed ? static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low)) : low;
  }
  return m;
}

std::string ReadByteText(const Packet& p, size_t begin, size_t end) {
  std::string text;
  // The loop stops at end, at the packet size or at a zero byte, whichever comes first.
  for (size_t i = begin; i < std::min(end, kPacketSize) && p[i] != 0; ++i) {
    if (p[i] < 0x80) {
      text += static_cast<char>(p[i]);
    } else {
      text += kGbkUndecodable;
    }
  }
  return text;
}

std::string ReadGbkText(const Packet& p, size_t begin, size_t end) {
  end = std::min(end, kPacketSize);
  size_t stop = begin;
  while (stop < end && p[stop] != 0) stop += p[stop] < 0x80 ? 1 : 2;
  stop = std::min(stop, end);
  // Both a zero first byte and a begin at or past end give an empty string.
  if (stop <= begin) return {};
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p.data() + begin), stop - begin));
}

void RefreshConnectionTag(PacketQueues& q, const Packet& last) {
  if (last[kOffType] == kTypeReconnectReply) return;
  // From here on, QueuePacket stamps this tag on every packet it encodes.
  q.ConnectionTag = {last[kOffTag], last[kOffTag + 1]};
}

Packet BuildLeavePacket(uint8_t seat) {
  // Every other byte, the tag included, stays 0.
  Packet p{};
  p[kOffType] = kTypePlayerQuit;
  p[kOffSeat] = seat;
  return p;
}

QueueResult QueuePacket(PacketQueues& q, TickState& tick, Trace& trace, const MessageRecord& m) {
  Packet p = EncodeMessage(m, q.ConnectionTag);
  if (m.MsgType == kTypeChat) {
    // An empty chat queues nothing and leaves the send task as it is.
    if (q.OutgoingChat.empty()) return QueueResult::kEmptyChat;
    WriteChatBody(p, q.OutgoingChat);
    // The chat text is cleared before the capacity check, so it is gone even if the packet is
    // refused below.
    q.OutgoingChat.clear();
  }
  // Full means 127 packets, or 34544 bytes. A 128th packet would make write meet read, and the
  // ring would look empty.
  if (SendPendingBytes(q) >= kSendRingCapacity * kPacketBytes) {
    std::optional<Packet> dropped;
    // A new keep-alive never evicts a queued one; it is refused instead.
    if (m.MsgType != kTypeKeepAlive) dropped = DropOldestKeepAlive(q);
    if (!dropped) {
      trace.Bytes("send_refused", p.data(), p.size());
      // The send task is switched on even when the packet is refused, just as it is after a
      // successful queue.
      ArmTask(tick, kTaskSend);
      return QueueResult::kRefused;
    }
    trace.Bytes("send_dropped", dropped->data(), dropped->size());
  }
  WriteRingPacket(q.SendRing, q.SendWritePos, p);
  q.SendWritePos = Advance(q.SendWritePos, kPacketBytes);
  ArmTask(tick, kTaskSend);
  return QueueResult::kQueued;
}

std::optional<Packet> TakeSendPacket(PacketQueues& q, TickState& tick, bool connected) {
  // An empty ring switches the send task off; the next QueuePacket switches it on again.
  if (SendPendingBytes(q) < kPacketBytes) {
    tick.TaskEnabled[kTaskSend] = false;
    return std::nullopt;
  }
  // The packet stays queued and the task stays on.
  if (!connected) return std::nullopt;
  Packet p = ReadRingPacket(q.SendRing, q.SendReadPos);
  q.SendReadPos = Advance(q.SendReadPos, kPacketBytes);
  return p;
}

ArrivalResult Winsock1_DataArrival(PacketQueues& q, TickState& tick, std::span<const uint8_t> bytes) {
  // The write position is normalized once, then advanced by hand with a wrap at kRingSize.
  int32_t write = Advance(q.RecvWritePos, 0);
  for (uint8_t b : bytes) {
    q.RecvRing[write] = b;
    write = write + 1 < kRingSize ? write + 1 : 0;
    // RecvWritePos is stored after each byte, so when overflow returns it already equals
    // RecvReadPos.
    q.RecvWritePos = write;
    if (write == q.RecvReadPos) return ArrivalResult::kOverflow;
  }
  // The receive task is switched on only when the whole chunk was stored.
  ArmTask(tick, kTaskReceive);
  return ArrivalResult::kStored;
}

DecodeResult DecodeNextPacket(PacketQueues& q, GameState& gs, Trace& trace) {
  DecodeResult result;
  // With fewer than 272 bytes pending, the status stays kNoPacket and nothing changes.
  if (!RecvPacketPending(q)) return result;
  gs.LastPacket = ReadRingPacket(q.RecvRing, q.RecvReadPos);
  // The read position moves before any decoding, so a failed decode still leaves it at the next
  // packet boundary.
  q.RecvReadPos = Advance(q.RecvReadPos, kPacketBytes);
  trace.Bytes("recv", gs.LastPacket.data(), gs.LastPacket.size());
  gs.info = DecodeMessage(gs.LastPacket);

  result.status = DecodeStatus::kDecoded;
  if (gs.info.MsgType == kTypeSeatName) {
    // When the seat bits give no index, the decode fails without touching SeatNames.
    std::optional<int> index = SeatIndexOf(gs.info.Seat);
    if (!index) {
      result.status = DecodeStatus::kFailed;
      return result;
    }
    // Names are appended rather than replaced, so several type-3 packets for one seat are joined
    // in order.
    gs.SeatNames[*index] += ReadByteText(gs.LastPacket, kOffBody, kNameEnd);
  } else if (gs.info.MsgType == kTypeChat) {
    ChatLine line{ReadGbkText(gs.LastPacket, kOffBody, kChatEnd), ViewSeatOf(gs, gs.info.Seat)};
    // info.Seat changes from the raw seat to the view seat only when ViewSeatOf returns one.
    if (line.sender_view) gs.info.Seat = static_cast<uint8_t>(*line.sender_view);
    result.chat = std::move(line);
  }
  return result;
}

}  // namespace tess
