// What the client's fuzz targets share: a whole client in the fuzzer's
// process on a virtual clock, fed server bytes straight into its socket
// path (so the receive ring, the tick, the dispatcher and every handler run
// as in the program), with timer steps, a cut connection, lobby messages
// and clicks between them.
//
// Process-wide, made once: a lobby stand-in, a server that accepts the
// client's connections and reads what it sends (counting the packets by
// type), private runtime and program folders. Each input gets a fresh
// client, and the program folder is emptied first, so a run does not depend
// on the runs before it.
//
// At exit the targets print what the runs reached: the message types the
// client dispatched (with or without a handler, seated or watching) and
// the packets it sent in answer. With TESSALY_TRACE set, each run writes
// the program's trace there (one input at a time, to read a finding).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/client.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "fuzz_input.h"

namespace tess::fuzz {

// A client target's flags (its input's first byte): bit 0 watch instead of
// sitting, bit 1 automatic mode, bit 2 no table set-up (see Open).
inline constexpr uint8_t kWatch = 1, kAutoMode = 2, kNoSetUp = 4;

// The user id the spectator client watches; SetUp gives it to seat 2.
inline constexpr uint64_t kWatchedUserId = 1002;

class FuzzClient {
 public:
  // `proxy`: through a SOCKS5 proxy (the fuzz server stands in for it).
  explicit FuzzClient(uint8_t flags, bool proxy = false);
  ~FuzzClient();

  // Form_Load with a command line for the fuzz server; false once ended.
  bool Start();
  // Start, then SetUp unless kNoSetUp.
  bool Open() { return Start() && ((flags_ & kNoSetUp) || SetUp()); }
  // The login answer, four seat names and four profiles (seat 2's user id
  // kWatchedUserId), as a server sends them when the client joins.
  bool SetUp();
  // Bytes as they arrive on the socket; then runs the client until what
  // arrived is dispatched (a handler's pauses included), at most 20 s.
  bool Feed(std::span<const uint8_t> bytes);
  bool Deliver(const WirePacket& p) { return Feed(p); }
  // Virtual time passes.
  bool Step(int64_t ms);
  // The server closes the connection.
  bool Cut();
  // A lobby message through the window hook, then a short run.
  bool Lobby(uint32_t msg);
  // A click (down, up, click) on element `name`(`index`) of the main window,
  // when it exists and is visible.
  bool Click(const std::string& name, int index);
  // Runs `f`, catching the program's end.
  bool Do(const std::function<void()>& f);

  VirtualClock clock;
  EventLoop loop{clock};
  std::unique_ptr<Client> client;
  std::optional<std::string> ended;

  // A run is given this much virtual time. Some waits of the program have
  // no time limit and end only by what a person or the lobby does next (the
  // login task waits for a connection that nothing will make once the
  // table was given up); a run caught in one ends with kOutOfTime.
  static constexpr int64_t kRunBudgetMs = 15 * 60 * 1000;
  static constexpr const char* kOutOfTime = "fuzz: the run's virtual time is over";

 private:
  uint8_t flags_;
  bool proxy_;
  Timer watchdog_{loop, "fuzz run watchdog"};
  // Every byte handed to the ring in this run and the packets taken out of
  // it so far, to count the dispatched types.
  std::vector<uint8_t> stream_;
  size_t taken_ = 0;
};

}  // namespace tess::fuzz
