// libFuzzer target for the whole client: a seated or a watching client in
// this process on the virtual clock, fed server packets through its socket
// path with timer steps, cuts, lobby messages and clicks between them, so
// every handler runs and so do the client's own answers (offers answered,
// automatic play, the countdowns, the reconnect path).
//
// The input keeps the packets' headers whole: after a first byte of flags
// it is a run of records, each an operation byte and its operands:
//   flags     bit 0 watch instead of sitting; bit 1 automatic mode; bit 2
//             no table set-up (the input's own packets log in and seat)
//   op % 8:
//   0, 1, 7   a packet: type, AuxA, seat, AuxB, value(0..3) as 8 bytes
//             high first, then a length n and n body bytes from offset 16
//   2         time passes: n x 50 ms, or (n & 0x7F) s when n >= 0x80
//   3         raw socket bytes: a length n and n bytes (a packet split at
//             any byte, or several at once)
//   4         the server cuts the connection
//   5         a lobby message: 22, 771, 1125 or 1024 by the next byte
//   6         a click on a button, an action button or a tile slot
// After the last record 16 s pass, so countdowns run out and the automatic
// player takes the turn. Unless bit 2 is set, the table set-up (login
// answer, seat names, profiles) comes first, so inputs start at a table.
// A custom mutator works on whole records (see LLVMFuzzerCustomMutator).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <random>
#include <span>
#include <vector>

#include "fuzz_table.h"

namespace {

using tess::fuzz::ByteReader;
using tess::fuzz::FuzzClient;

bool Click(FuzzClient& f, uint8_t which) {
  if (which < 9) return f.Click("AnNiu", which);
  if (which < 14) return f.Click("Operation", which - 9);
  return f.Click("MJ_Image", (which - 14) % 136);
}

// Reads one record and carries it out on `f`; with no client it only
// reads (the mutator finds the records so).
bool Record(FuzzClient* f, ByteReader& r) {
  const uint8_t op = r.Byte();
  switch (op % 8) {
    case 2: {
      const uint8_t n = r.Byte();
      return !f || f->Step(n >= 0x80 ? (n & 0x7F) * 1000 : n * 50);
    }
    case 3: {
      std::span<const uint8_t> bytes = r.Bytes(r.Byte());
      return !f || f->Feed(bytes);
    }
    case 4: return !f || f->Cut();
    case 5: {
      constexpr uint32_t kMessages[] = {22, 771, 1125, 1024};
      const uint32_t msg = kMessages[r.Byte() % 4];
      return !f || f->Lobby(msg);
    }
    case 6: {
      const uint8_t which = r.Byte();
      return !f || Click(*f, which);
    }
    default: {
      const uint8_t type = r.Byte();
      const tess::fuzz::WirePacket p = tess::fuzz::ReadPacket(r, type);
      return !f || f->Deliver(p);
    }
  }
}

struct Span {
  size_t begin, end;
};

// Where the records of an input lie (after its byte of flags).
std::vector<Span> Records(std::span<const uint8_t> in) {
  std::vector<Span> out;
  ByteReader r(in);
  r.Byte();
  while (r.More()) {
    const size_t begin = r.Pos();
    Record(nullptr, r);
    out.push_back({begin, r.Pos()});
  }
  return out;
}

// A new record: a packet of a handled type with random parameters and a
// short body, or time passing.
std::vector<uint8_t> FreshRecord(std::minstd_rand& rng) {
  constexpr uint8_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 29, 40, 41};
  if (rng() % 4 == 0) return {2, static_cast<uint8_t>(rng())};
  std::vector<uint8_t> rec{0, kTypes[rng() % std::size(kTypes)], 0, static_cast<uint8_t>(1 << rng() % 4), 0};
  for (int i = 0; i < 8; ++i) rec.push_back(i % 2 == 0 && rng() % 2 ? 0 : static_cast<uint8_t>(rng()));
  const uint8_t n = static_cast<uint8_t>(rng() % 24);
  rec.push_back(n);
  for (int i = 0; i < n; ++i) rec.push_back(static_cast<uint8_t>(rng()));
  return rec;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Mutates whole records most of the time, so packets keep their headers and
// the table set-up stays in front: one record's bytes changed in place, a
// record repeated, dropped, swapped with its neighbour, or a fresh one put
// in; now and then the bytes as a whole.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  std::minstd_rand rng(seed);
  const std::vector<Span> recs = Records(std::span(data, size));
  if (recs.empty() || rng() % 8 == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::vector<uint8_t> in(data, data + size);
  const Span a = recs[rng() % recs.size()];
  const Span b = recs[rng() % recs.size()];
  const auto bytes = [&](Span s) { return std::vector<uint8_t>(in.begin() + s.begin, in.begin() + s.end); };
  std::vector<uint8_t> out(in.begin(), in.begin() + a.begin);
  switch (rng() % 5) {
    case 0: {
      const size_t n = a.end - a.begin;
      if (n > 1) LLVMFuzzerMutate(data + a.begin + 1, n - 1, n - 1);
      return size;
    }
    case 1: {  // b repeated before a
      const std::vector<uint8_t> copy = bytes(b);
      out.insert(out.end(), copy.begin(), copy.end());
      out.insert(out.end(), in.begin() + a.begin, in.end());
      break;
    }
    case 2:  // a dropped
      out.insert(out.end(), in.begin() + a.end, in.end());
      break;
    case 3: {  // a after the record that follows it
      const auto next = std::find_if(recs.begin(), recs.end(), [&](Span s) { return s.begin == a.end; });
      if (next == recs.end()) return LLVMFuzzerMutate(data, size, max_size);
      const std::vector<uint8_t> second = bytes(*next), first = bytes(a);
      out.insert(out.end(), second.begin(), second.end());
      out.insert(out.end(), first.begin(), first.end());
      out.insert(out.end(), in.begin() + next->end, in.end());
      break;
    }
    default: {
      const std::vector<uint8_t> fresh = FreshRecord(rng);
      out.insert(out.end(), fresh.begin(), fresh.end());
      out.insert(out.end(), in.begin() + a.begin, in.end());
    }
  }
  if (out.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::copy(out.begin(), out.end(), data);
  return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader r(std::span(data, size));
  FuzzClient f(r.Byte());
  if (!f.Open()) return 0;
  while (r.More())
    if (!Record(&f, r)) return 0;
  f.Step(16000);
  return 0;
}
