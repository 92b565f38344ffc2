// libFuzzer target for the practice server's input on one connection:
// three well-behaved players have logged in and sit silent; the input is
// what the fourth connection sends (its login, reconnects, discards,
// claims, continues, chat, anything), with time passing between packets so
// the table deals, waits for answers and plays on. The connection may drop
// and come back as a new one.
//
// Input: records, each an operation byte and its operands:
//   op % 4 = 0, 1  a packet: its type, then as ReadPacket reads it (the
//                  zero bytes 0, 1, 2, 4 stay zero unless op >= 0x80, when
//                  the next byte goes into byte 1)
//   op % 4 = 2     time passes: n x 100 ms
//   op % 4 = 3     the connection drops; later packets come on a new one
// After the last record 60 s pass.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_input.h"
#include "table.h"

namespace {

tess::Packet Login(const std::string& account) {
  tess::Packet p{};
  p[3] = 18;
  for (size_t i = 0; i < account.size(); ++i) p[16 + i] = static_cast<uint8_t>(account[i]);
  return p;
}

void Drain(tess::practice::Table& t) {
  (void)t.TakeOutbox();
  (void)t.TakeDrops();
  (void)t.TakeLog();
}

// Runs the table's due steps up to `until`.
void AdvanceTo(tess::practice::Table& t, int64_t& now, int64_t until) {
  while (t.NextDue() <= until) {
    now = std::max(now, t.NextDue());
    t.Advance(now);
    Drain(t);
  }
  now = until;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tess::fuzz;
  tess::practice::TableOptions options;
  options.hands = 2;
  tess::practice::Table table(options);
  int64_t now = 0;
  const char* bots[] = {"bob", "carol", "dave"};
  for (int k = 0; k < 3; ++k) table.Receive(10 + k, Login(bots[k]), now);
  Drain(table);
  int conn = 1;
  ByteReader r(std::span(data, size));
  while (r.More()) {
    const uint8_t op = r.Byte();
    switch (op % 4) {
      case 2: AdvanceTo(table, now, now + r.Byte() * 100); break;
      case 3:
        table.Disconnect(conn++, now);
        Drain(table);
        break;
      default: {
        const uint8_t type = r.Byte();
        WirePacket p = ReadPacket(r, type);
        if (op >= 0x80) p[1] = r.Byte();
        table.Receive(conn, p, now);
        Drain(table);
      }
    }
  }
  AdvanceTo(table, now, now + 60000);
  return 0;
}
