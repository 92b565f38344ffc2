// libFuzzer target for the SOCKS5 proxy's answers: a client started with a
// proxy (user name and password, so every step of the handshake can be
// asked for) reads the input as the proxy's bytes, cut into chunks with
// time passing between them. What follows a CONNECT answer is game data
// and runs through the table as any server's bytes do.
//
// Input: records, each a length n, n bytes that arrive together, then a
// byte of time (n x 50 ms).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tess::fuzz;
  ByteReader r(std::span(data, size));
  FuzzClient f(kNoSetUp, /*proxy=*/true);
  if (!f.Start()) return 0;
  while (r.More()) {
    if (!f.Feed(r.Bytes(r.Byte()))) return 0;
    if (!f.Step(r.Byte() * 50)) return 0;
  }
  f.Step(10000);
  return 0;
}
