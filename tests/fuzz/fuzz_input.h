// Reading a fuzz input that keeps the packets' structure: a cursor over
// the bytes and the packets built from them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tess::fuzz {

inline constexpr size_t kWire = 272;
using WirePacket = std::array<uint8_t, kWire>;

// One packet: type, AuxA, seat, AuxB, the four parameters (high
// byte first) and body bytes from offset 16.
WirePacket MakePacket(uint8_t type, uint8_t seat, std::array<int16_t, 4> value = {},
                      std::span<const uint8_t> body = {}, uint8_t aux_a = 0, uint8_t aux_b = 0);

// Reads a fuzz input front to back; past its end every byte is 0.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
  bool More() const { return at_ < in_.size(); }
  size_t Pos() const { return at_; }
  uint8_t Byte() { return at_ < in_.size() ? in_[at_++] : 0; }
  std::span<const uint8_t> Bytes(size_t n) {
    n = std::min(n, in_.size() - at_);
    std::span<const uint8_t> out = in_.subspan(at_, n);
    at_ += n;
    return out;
  }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// A packet of `type` from the input: AuxA, seat, AuxB, value(0..3)
// as 8 bytes high first, then a length n and n body bytes.
WirePacket ReadPacket(ByteReader& r, uint8_t type);

}  // namespace tess::fuzz
