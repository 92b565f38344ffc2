/*
 * Parses a trace file one JSON line at a time, keeping each line's time and event and, for send
 * and recv lines, the packet bytes decoded from its hex field; TracedPackets filters those packets
 * by event and type.
 */
#include "support/trace_packets.h"

#include <fstream>

#include "platform/json_reader.h"

namespace tess::test {

std::vector<TracedLine> TracedLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<TracedLine> out;
  for (std::string line; std::getline(in, line);) {
    auto json = JsonReader::Parse(line);
    // A line that does not parse is dropped and reading goes on.
    if (!json) continue;
    TracedLine t;
    t.ms = static_cast<int64_t>((*json)["ms"].number);
    t.ev = (*json)["ev"].text;
    const std::string hex = (*json)["hex"].text;
    // 544 hex digits are exactly 272 bytes; any other length leaves the packet empty, and
    // TracedPackets skips it.
    if ((t.ev == "send" || t.ev == "recv") && hex.size() == 544)
      for (size_t i = 0; i < hex.size(); i += 2)
        t.packet.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::vector<uint8_t>> TracedPackets(const std::string& path, const std::string& ev, int type) {
  std::vector<std::vector<uint8_t>> out;
  for (TracedLine& t : TracedLines(path))
    if (t.ev == ev && !t.packet.empty() && t.packet[3] == type) out.push_back(std::move(t.packet));
  return out;
}

}  // namespace tess::test
