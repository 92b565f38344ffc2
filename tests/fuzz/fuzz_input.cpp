/*
 * Builds the client's fixed 272-byte server packets from header fields and a body, either directly
 * or as read from a fuzz input cursor.
 */
#include "fuzz_input.h"

namespace tess::fuzz {

WirePacket MakePacket(uint8_t type, uint8_t seat, std::array<int16_t, 4> value, std::span<const uint8_t> body,
                      uint8_t aux_a, uint8_t aux_b) {
  WirePacket p{};
  p[3] = type;
  p[5] = aux_a;
  p[6] = seat;
  p[7] = aux_b;
  for (int i = 0; i < 4; ++i) {
    p[8 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(value[i]) >> 8);
    p[9 + 2 * i] = static_cast<uint8_t>(value[i]);
  }
  // Bodies past 244 bytes are cut; the bytes after the body stay zero.
  for (size_t i = 0; i < body.size() && i < 244; ++i) p[16 + i] = body[i];
  return p;
}

WirePacket ReadPacket(ByteReader& r, uint8_t type) {
  const uint8_t aux_a = r.Byte(), seat = r.Byte(), aux_b = r.Byte();
  std::array<int16_t, 4> value{};
  for (int16_t& v : value) {
    // The high byte is read in its own statement because the order in which the operands of `|`
    // are evaluated is unspecified.
    const uint8_t hi = r.Byte();
    v = static_cast<int16_t>(hi << 8 | r.Byte());
  }
  return MakePacket(type, seat, value, r.Bytes(r.Byte()), aux_a, aux_b);
}

}  // namespace tess::fuzz
