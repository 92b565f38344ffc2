// libFuzzer target for the table snapshot (type 40): a client at a table
// (seated, or watching seat 2) receives a run of snapshot messages, as a
// reconnecting player or a joining spectator does, then plays on for a
// while (the next draw and discard land on what the snapshot laid).
//
// Input: a byte of flags (bit 0 watch; bit 3 the hand start comes first,
// dealer and dice from the next five bytes), then snapshot messages, each
// AuxA, seat, AuxB, value(0..3) (8 bytes, high first), a length n and n
// body bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tess::fuzz;
  ByteReader r(std::span(data, size));
  const uint8_t flags = r.Byte();
  FuzzClient f(flags & kWatch);
  if (!f.Open()) return 0;
  if (flags & 8) {
    const uint8_t dealer = static_cast<uint8_t>(1 << (r.Byte() % 4));
    std::array<int16_t, 4> dice{};
    for (int16_t& d : dice) d = static_cast<int16_t>(r.Byte() % 6 + 1);
    if (!f.Deliver(MakePacket(4, dealer, dice))) return 0;
  }
  while (r.More())
    if (!f.Deliver(ReadPacket(r, 40))) return 0;
  // The game goes on from the restored table.
  if (!f.Deliver(MakePacket(5, 2, {0, 0, 0, 0}))) return 0;
  if (!f.Deliver(MakePacket(2, 2, {0, 0, 0, 0x21}))) return 0;
  f.Step(5000);
  return 0;
}
