#include "replay.h"

#include <algorithm>
#include <utility>

#include "core/packet.h"

namespace tess::practice {

namespace {

// Stand-in connections are numbered far above the network's own.
constexpr int kStandInBase = 1 << 30;
// The latest time a record's event may have (about 285 years, in ms).
constexpr int64_t kLatestMs = int64_t{1} << 53;

bool IsStandIn(int conn) { return conn >= kStandInBase; }

// A field of a line as a small number; -1 when it is none.
int Int(const JsonValue& line, const char* key) { return static_cast<int>(line[key].Int(INT16_MIN, INT16_MAX, -1)); }

Packet Move(int16_t type, std::array<int16_t, 4> values) {
  MessageRecord m;
  m.MsgType = type;
  m.value = values;
  return EncodeMessage(m, TagBytes{});
}

void PutText(Packet& p, size_t at, size_t end, std::string_view bytes) {
  std::copy_n(bytes.begin(), std::min(bytes.size(), end - at), p.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

RecordReplay::RecordReplay(GameRecord record)
    : record_(std::move(record)), options_(OptionsOfRecord(record_)), table_(options_) {}

uint64_t RecordReplay::UserIdOfSeat(int seat) const {
  return seat >= 0 && seat < static_cast<int>(options_.roster.size()) ? options_.roster[seat].user_id : 0;
}

int64_t RecordReplay::NextAt() const {
  if (stopped_ || next_ >= record_.events.size()) return INT64_MAX;
  return record_.events[next_].json["t"].Int(0, kLatestMs, 0);
}

void RecordReplay::Receive(int conn, const Packet& p, int64_t now) {
  table_.Receive(conn, p, now);
  Check(0);
}

void RecordReplay::Disconnect(int conn, int64_t now) {
  table_.Disconnect(conn, now);
  Check(0);
}

// The server's own players play their seats in the replay as they did in
// the game; their recorded answers are checked like the table's decisions.
bool RecordReplay::RobotSeat(int seat) const { return !options_.opponents.empty() && seat >= 1 && !stand_in_.count(seat); }

int RecordReplay::Stand(int seat) {
  stand_in_[seat] = kStandInBase + next_stand_in_++;
  return stand_in_[seat];
}

void RecordReplay::Step() {
  if (NextAt() == INT64_MAX) return;
  const RecordLineRead& line = record_.events[next_];
  const int64_t t = NextAt();
  const bool move = Apply(line.json, t);
  const size_t before = next_;
  Check(move ? line.number : 0);
  if (!stopped_ && next_ == before)
    Stop("record line " + std::to_string(line.number) + ": " +
         (move ? "the table does not take this move at this point of the game"
               : "the table has nothing to do at this time"));
}

// A move of a seat goes to the table as its stand-in's packet (true);
// everything else the table decides itself when its time has come.
bool RecordReplay::Apply(const JsonValue& line, int64_t t) {
  const std::string& ev = line["ev"].text;
  const int seat = Int(line, "seat");
  const bool seat_known = seat >= 0 && seat < 4;
  const bool timed_out = line["timeout"].boolean;
  auto conn_of = [&] { return stand_in_.count(seat) ? stand_in_[seat] : Stand(seat); };
  if (ev == "join" && seat_known) {
    Packet p = Move(kTypeLogin, {});
    accounts_[seat] = line["account"].text;
    PutText(p, kOffBody, kNameEnd, accounts_[seat]);
    table_.Receive(Stand(seat), p, t);
  } else if (ev == "reconnect" && seat_known) {
    Packet p = Move(kTypeReconnect, {});
    PutText(p, kOffBody, kNameEnd, accounts_[seat]);
    // The seat's tag, as its client learnt it from the seat's messages.
    const TagBytes tag = stand_in_.count(seat) ? last_tag_[stand_in_[seat]] : TagBytes{};
    p[kOffTag] = tag[0];
    p[kOffTag + 1] = tag[1];
    table_.Receive(Stand(seat), p, t);
  } else if (ev == "disconnect" && seat_known) {
    table_.Disconnect(conn_of(), t);
  } else if (ev == "answer" && !timed_out && seat_known && !RobotSeat(seat)) {
    const int action = Int(line, "action");
    if (action == 0)
      table_.Receive(
          conn_of(),
          Move(kTypeDiscard, {0, static_cast<int16_t>(Int(line, "mark")), 0, static_cast<int16_t>(Int(line, "tile"))}),
          t);
    else
      table_.Receive(conn_of(), Move(kTypeClaimResult, {static_cast<int16_t>(action), 0, 0, 0}), t);
  } else if (ev == "continue" && !timed_out && seat_known) {
    table_.Receive(conn_of(), Move(kTypePlayerQuit, {0, 0, 0, 1}), t);
  } else if (ev == "leave" && seat_known) {
    table_.Receive(conn_of(), Move(kTypePlayerQuit, {}), t);
  } else if (ev == "chat" && seat_known) {
    std::array<int16_t, 4> values{};
    const auto& items = line["values"].items;
    for (size_t i = 0; i < 4 && i < items.size(); ++i)
      values[i] = static_cast<int16_t>(items[i].Int(INT16_MIN, INT16_MAX, 0));
    Packet p = Move(kTypeChat, values);
    const std::vector<uint8_t> text = BytesOfHex(line["text"].text).value_or(std::vector<uint8_t>{});
    std::copy_n(text.begin(), std::min(text.size(), kChatEnd - kOffBody), p.begin() + kOffBody);
    table_.Receive(conn_of(), p, t);
  } else {
    table_.Advance(t);
    return false;
  }
  return true;
}

// Matches what the table decided with the record's next lines and passes
// on the packets made before the first one that differs. `move_line`: the
// line of the move just made, if any.
void RecordReplay::Check(int move_line) {
  std::vector<Outgoing> out = table_.TakeOutbox();
  size_t sendable = out.size();
  for (const RecordEvent& e : table_.TakeRecord()) {
    if (stopped_) break;
    if (next_ >= record_.events.size()) {
      // The record was cut short here: what the table decides next is not
      // the game's any more.
      sendable = std::min(sendable, e.outbox_mark);
      stopped_ = true;
      break;
    }
    const RecordLineRead& want = record_.events[next_];
    const auto got = JsonReader::Parse(RecordLine(e, 0));
    if (!got || !SameJson(*got, want.json)) {
      sendable = std::min(sendable, e.outbox_mark);
      const bool moved = move_line == want.number;
      Stop("record line " + std::to_string(want.number) + ": " +
           (moved ? "the table does not take this move at this point of the game"
                  : "the table decided otherwise here: " + RecordLine(e, 0)));
      break;
    }
    ++next_;
  }
  for (const Outgoing& o : out)
    if (IsStandIn(o.conn)) last_tag_[o.conn] = {o.packet[kOffTag], o.packet[kOffTag + 1]};
  for (size_t i = 0; i < sendable; ++i)
    if (!IsStandIn(out[i].conn)) outbox_.push_back(out[i]);
  for (int conn : table_.TakeDrops())
    if (!IsStandIn(conn)) drops_.push_back(conn);
}

void RecordReplay::Stop(const std::string& why) {
  stopped_ = true;
  stop_reason_ = why;
}

std::string RecordReplay::Problem() const {
  if (!stop_reason_.empty()) return stop_reason_;
  if (!record_.problem.empty()) return record_.problem;
  if (next_ >= record_.events.size() && !Over()) {
    const int last = record_.events.empty() ? 1 : record_.events.back().number;
    return "record line " + std::to_string(last) + ": the record ends here, before the end of the game";
  }
  return "";
}

std::vector<Outgoing> RecordReplay::TakeOutbox() { return std::exchange(outbox_, {}); }
std::vector<int> RecordReplay::TakeDrops() { return std::exchange(drops_, {}); }

}  // namespace tess::practice
