// libFuzzer target for the lobby channel: datagrams of any length and
// content arrive at the client's window socket, from a sender that can
// take an answer or from one that cannot, between server messages that put
// the client into a hand and out of it, with time passing.
//
// Input: a byte of flags (bit 0 watch; bit 2 no table set-up), then
// records, each an operation byte and its operands:
//   op % 3 = 0  a datagram: a length n (mod 32) and n bytes; sent from a
//               bound socket when op >= 0x80, else from an unbound one
//   op % 3 = 1  time passes: n x 50 ms
//   op % 3 = 2  a server message: its type, then as ReadPacket reads it
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz_table.h"
#include "platform/lobby_channel.h"

namespace {

// The two senders: one bound in the runtime folder (its answers are read
// and dropped after each step, so the client never waits on a full queue)
// and one without an address.
struct Senders {
  Senders() {
    bound = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    unbound = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const std::string path = tess::LobbyChannelDir() + "/fuzz-sender";
    unlink(path.c_str());
    sockaddr_un a = Address(path);
    if (bind(bound, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
  }
  static sockaddr_un Address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
  }
  void Drain() const {
    uint8_t buf[64];
    while (recv(bound, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
    }
  }
  int bound = -1;
  int unbound = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tess::fuzz;
  ByteReader r(std::span(data, size));
  FuzzClient f(r.Byte() & (kWatch | kNoSetUp));
  static Senders senders;  // after the first client made the runtime folder
  if (!f.Open()) return 0;
  while (r.More()) {
    const uint8_t op = r.Byte();
    bool alive = true;
    switch (op % 3) {
      case 0: {
        std::span<const uint8_t> d = r.Bytes(r.Byte() % 32);
        const sockaddr_un to = Senders::Address(tess::WindowSocketPath(f.client->window_channel->Title()));
        sendto(op >= 0x80 ? senders.bound : senders.unbound, d.data(), d.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
        alive = f.Step(100);
        break;
      }
      case 1: alive = f.Step(r.Byte() * 50); break;
      default: {
        const uint8_t type = r.Byte();
        alive = f.Deliver(ReadPacket(r, type));
      }
    }
    senders.Drain();
    if (!alive) return 0;
  }
  f.Step(2000);
  senders.Drain();
  return 0;
}
