// The game record of a practice game ("record.jsonl", described in
// docs/record-format.md): line 1 a header with the format and its version,
// the program's version, the start time, the seed, the options that change
// play and the four profiles; then one line per event in the order the
// table decided it, each with its time since the start in "t".
//
// The table notes each event as a RecordEvent (the fields of its line);
// the server writes the lines as they come, flushed one by one, so a game
// cut short leaves every line up to that point. ReadRecord reads a record
// back for the replay, stopping at the first line it cannot use.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_reader.h"
#include "profiles.h"
#include "rules.h"
#include "scoring.h"
#include "tiles.h"

namespace tess::practice {

struct TableOptions;

inline constexpr std::string_view kRecordFormat = "tessaly-practice-record";
inline constexpr int kRecordVersion = 1;

// One event as the table decided it: its time on the table's clock, the
// fields of its line after "t" (`"ev":"draw","seat":1,…`), and how many of
// the packets in the table's outbox at that moment came before it.
struct RecordEvent {
  int64_t at = 0;
  std::string fields;
  size_t outbox_mark = 0;
};

// The fields of each event.
std::string EvJoin(int seat, std::string_view account, bool returning);
std::string EvHand(int hand, int dealer, int repeats, const std::array<int, 4>& dice, const std::vector<Tile>& wall,
                   Tile wild, Tile indicator);
std::string EvDeal(const std::array<SeatHand, 4>& hands);
std::string EvDraw(int seat, Tile tile, bool from_back);
std::string EvOffer(int seat, int actions);
// A seat's answer: a discard (with the mark it asked for) or an action.
std::string EvAnswerDiscard(int seat, Tile tile, int mark);
std::string EvAnswer(int seat, int action);
// The table answered for the seat: its offer ran out.
std::string EvTimeout(int seat);
std::string EvDiscard(int seat, Tile tile, int mark, bool follows);
// 报 (`place` false) or 摆 (`place` true).
std::string EvDeclare(int seat, bool place);
std::string EvClaim(int seat, int kind, Tile tile);
std::string EvReveal(int seat, const std::vector<Tile>& tiles);
std::string EvResult(int seat, int64_t money);
std::string EvSettlement(int winner, const HandScore& score);
std::string EvContinue(int seat, bool timed_out);
std::string EvChat(int seat, const std::array<int16_t, 4>& values, const uint8_t* text, size_t text_len);
std::string EvLeave(int seat);
std::string EvDisconnect(int seat);
std::string EvReconnect(int seat);
std::string EvEnd();

// Line 1. `program` the program's version, `start_utc` the start time.
std::string RecordHeader(const TableOptions& options, std::string_view program, std::string_view start_utc);
// An event's line, its time counted from `start`.
std::string RecordLine(const RecordEvent& event, int64_t start);
// Appends `line` and a newline to `file` and flushes it, so that a game cut
// short leaves whole lines.
void WriteRecordLine(std::FILE* file, const std::string& line);

// A record read back: the header and the events up to the first line that
// could not be used. `problem` names that line and why ("record line 7:
// …"); empty when every line was read.
struct RecordLineRead {
  int number = 0;  // line number in the file, from 1
  JsonValue json;
};
struct GameRecord {
  JsonValue header;
  std::vector<RecordLineRead> events;
  std::string problem;
};
GameRecord ReadRecord(std::istream& in);

// The table options a record's header gives, with the walls of its hands.
TableOptions OptionsOfRecord(const GameRecord& record);

std::string ProfileJson(const Profile& p);
Profile ProfileOfJson(const JsonValue& v);

// Hexadecimal text of bytes and back (chat texts travel in GBK as is);
// nullopt for text that is not pairs of hexadecimal digits.
std::string HexOf(const uint8_t* data, size_t n);
std::optional<std::vector<uint8_t>> BytesOfHex(std::string_view hex);

}  // namespace tess::practice
