// The start of a replay: a five-hand game's record read, its table set up
// and played up to the moment the spectator has what it needs to lay out
// the table (the login answer, the round information and the four
// profiles). A replay must start in under a second.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/packet.h"
#include "replay.h"

namespace tess::practice {
namespace {

Packet Login(const std::string& account, const std::string& key) {
  Packet p{};
  p[kOffType] = kTypeLogin;
  std::copy(account.begin(), account.end(), p.begin() + kOffBody);
  std::copy(key.begin(), key.end(), p.begin() + kNameEnd);
  return p;
}

// Five hands from seed 21 in which the table plays every seat itself.
std::string FiveHandRecord() {
  TableOptions o;
  o.hands = 5;
  o.seed = 21;
  Table table(o);
  std::string record = RecordHeader(o, "bench", "2026-01-01T00:00:00Z") + "\n";
  auto take = [&] {
    table.TakeOutbox();
    for (const RecordEvent& e : table.TakeRecord()) record += RecordLine(e, 0) + "\n";
  };
  for (int s = 0; s < 4; ++s) table.Receive(s + 1, Login("p" + std::to_string(s), ""), 100 * s);
  take();
  for (int s = 0; s < 4; ++s) table.Disconnect(s + 1, 500);
  take();
  int64_t now = 500;
  while (!table.Over() && table.NextDue() != INT64_MAX) {
    now = std::max(now, table.NextDue());
    table.Advance(now);
    take();
  }
  return record;
}

void BM_ReplayStartOfAFiveHandRecord(benchmark::State& state) {
  const std::string record = FiveHandRecord();
  int profiles = 0;
  for (auto _ : state) {
    std::istringstream in(record);
    RecordReplay replay(ReadRecord(in));
    replay.Receive(1, Login("watcher", "#1000"), 0);
    profiles = 0;
    while (profiles < 4 && replay.NextAt() != INT64_MAX) {
      replay.Step();
      for (const Outgoing& o : replay.TakeOutbox()) profiles += o.packet[kOffType] == kTypeSeatInfo;
    }
  }
  state.counters["record_bytes"] = static_cast<double>(record.size());
  state.counters["profiles"] = profiles;
}
BENCHMARK(BM_ReplayStartOfAFiveHandRecord)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tess::practice
