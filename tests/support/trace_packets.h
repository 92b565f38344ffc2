// The packets a client's trace file records (TESSALY_TRACE), read back for
// tests that watch a real client from outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

// One line of a trace: its time, its event and, for a packet, its bytes.
struct TracedLine {
  int64_t ms = 0;
  std::string ev;
  std::vector<uint8_t> packet;  // 272 bytes for "send" and "recv", else empty
};

// Every line of the trace at `path`, in order.
std::vector<TracedLine> TracedLines(const std::string& path);

// The 272 bytes of each packet of `type` that the trace at `path` records
// as `ev` ("recv": taken from the receive ring; "send": written to the
// socket), in order.
std::vector<std::vector<uint8_t>> TracedPackets(const std::string& path, const std::string& ev, int type);

}  // namespace tess::test
