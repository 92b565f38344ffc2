// A TCP proxy between the clients and the practice server that behaves as
// a flaky network, for the soak of the practice table. It runs on a thread
// of its own and reads the 272-byte packets going through it, so that it
// knows each connection's account and where the hand stands:
//
// - split: a chunk of bytes is cut at random byte boundaries and its pieces
//   are delivered after random short delays (in order);
// - cut: a seat's connection is closed on both sides in the middle of a
//   hand (the client reconnects);
// - stall: nothing passes either way on a seat's connection for longer than
//   the keep-alive period, then everything goes on;
// - half-open: the client's side is reset while the server's stays open
//   and silent, as when the client's host lost the connection: the server
//   holds a seat connection nobody is behind until the client comes back.
//   (The other way round, the server's side gone and the client's left
//   silent, a client at the table would notice only by its five-minute
//   silence limit, which gives up the table: it sends no keep-alive once
//   seated, and nothing else while it is offered nothing.)
// - kill: when a client continues after a hand, the proxy asks its owner
//   to kill that client and start it again (TakeKillRequests).
//
// At most one of cut, stall and half-open is injected per hand, at a draw
// chosen at random; every choice comes from the plan's seed. Times of the
// table (stall lengths) are clock times, divided by the plan's time scale.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

struct FaultPlan {
  uint32_t seed = 1;
  double time_scale = 1;
  double split_chance = 0.25;       // per chunk read
  int max_piece_delay_ms = 15;      // real milliseconds
  double hand_fault_chance = 0.7;   // a cut, stall or half-open in a hand
  double kill_chance = 0.2;         // a client killed after a hand
  int min_stall_ms = 5500;          // clock milliseconds: past the keep-alive
  int max_stall_ms = 9000;
};

// What the proxy did and saw, by kind ("cut", "stall", "half-open",
// "split", "kill") and per account (reconnects accepted by the server).
struct FaultCounts {
  std::map<std::string, int> faults;
  std::map<std::string, int> drops;       // connections lost (cut, half-open) per account
  std::map<std::string, int> reconnects;  // answers 29 accepted, per account
  int hands_seen = 0;
  std::vector<std::string> log;  // one line per fault but splits: hand, kind, account, draw
};

class FaultProxy {
 public:
  // Forwards every connection on a free loopback port to 127.0.0.1:`upstream_port`.
  FaultProxy(uint16_t upstream_port, FaultPlan plan);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  bool Listening() const { return listen_fd_ >= 0; }
  uint16_t Port() const { return port_; }

  // Accounts whose client is to be killed and started again now (each once).
  std::vector<std::string> TakeKillRequests();
  FaultCounts Counts() const;

 private:
  struct Link;
  void Run();
  void Accept();
  // Reads what `from` has; false when that side has ended.
  bool ReadSide(Link& link, bool from_client);
  void Deliver(Link& link, bool to_client);
  void OnPacket(Link& link, bool from_client, const std::vector<uint8_t>& p);
  void StartHand(int hand_byte);
  void Inject(Link& link);
  void CloseLink(Link& link);
  int64_t NowMs() const;
  uint32_t Random(uint32_t below);
  bool Chance(double p);

  uint16_t upstream_port_;
  FaultPlan plan_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::vector<Link*> links_;
  uint32_t rng_;
  // The hand: its number byte, the account and draw at which it is
  // faulted and how; the account to kill once it has continued.
  int hand_byte_ = -1;
  std::string fault_account_;
  int fault_draw_ = 0;
  std::string fault_kind_;
  bool kill_chosen_ = false;
  std::string kill_account_;
  mutable std::mutex mu_;
  FaultCounts counts_;
  std::vector<std::string> kill_requests_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tess::test
