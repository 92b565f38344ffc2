#include "record.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/json.h"
#include "table.h"

namespace tess::practice {

namespace {

// Bounds of what a record's header may ask of the table.
constexpr int64_t kLongestWaitMs = 24 * 3600 * 1000;  // options in ms, and the hands
constexpr int64_t kLargestUnit = 1000000;             // coins per 嘴

// The fields of one line, written in order.
class Fields {
 public:
  Fields() = default;
  // Putting "ev" first makes every event line read `"t":…,"ev":…` once RecordLine adds the time.
  explicit Fields(std::string_view ev) { Str("ev", ev); }
  Fields& Num(std::string_view key, int64_t v) { return Raw(key, std::to_string(v)); }
  Fields& Bool(std::string_view key, bool v) { return Raw(key, v ? "true" : "false"); }
  Fields& Str(std::string_view key, std::string_view v) { return Raw(key, JsonQuote(v)); }
  template <typename Numbers>
  Fields& List(std::string_view key, const Numbers& values) {
    std::string list = "[";
    for (const auto& v : values) list += (list.size() > 1 ? "," : "") + std::to_string(v);
    return Raw(key, list + "]");
  }
  // `json` is written as it stands, so the caller must pass well-formed JSON; only the key is
  // quoted here.
  Fields& Raw(std::string_view key, std::string_view json) {
    text_ += (text_.empty() ? "" : ",") + JsonQuote(key) + ":" + std::string(json);
    return *this;
  }
  // Take returns bare pairs for a RecordEvent's fields; Object adds the braces for the header and
  // the nested objects it holds.
  std::string Take() { return std::move(text_); }
  std::string Object() { return "{" + Take() + "}"; }

 private:
  std::string text_;
};

// The only "ev" values ReadRecord accepts after the header; a line with any other name ends the
// reading there.
const char* const kEvents[] = {"join",     "hand",    "deal",  "draw",       "offer",     "answer",
                               "discard",  "declare", "claim", "reveal",     "result",    "settlement",
                               "continue", "chat",    "leave", "disconnect", "reconnect", "end"};

bool KnownEvent(const std::string& ev) {
  return std::any_of(std::begin(kEvents), std::end(kEvents), [&](const char* e) { return ev == e; });
}

}  // namespace

// Two lowercase digits per byte, high half first: byte 0xA5 gives "a5".
std::string HexOf(const uint8_t* data, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 0x0F];
  }
  return out;
}

// Either case of digit is read, so "A5" and "a5" both give 0xA5; an empty string gives an empty
// vector.
std::optional<std::vector<uint8_t>> BytesOfHex(std::string_view hex) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return out;
}

std::string EvJoin(int seat, std::string_view account, bool returning) {
  return Fields("join").Num("seat", seat).Str("account", account).Bool("returning", returning).Take();
}

std::string EvHand(int hand, int dealer, int repeats, const std::array<int, 4>& dice, const std::vector<Tile>& wall,
                   Tile wild, Tile indicator) {
  return Fields("hand")
      .Num("hand", hand)
      .Num("dealer", dealer)
      .Num("repeats", repeats)
      .List("dice", dice)
      .Str("wall", WallLine(wall))
      .Num("wild", wild)
      .Num("indicator", indicator)
      .Take();
}

// Built by hand because List writes only a flat list: one inner list per seat with its concealed
// tiles in held order, so an empty hand gives "[]".
std::string EvDeal(const std::array<SeatHand, 4>& hands) {
  std::string list = "[";
  for (int s = 0; s < 4; ++s) {
    std::string seat = "[";
    for (Tile t : hands[s].concealed) seat += (seat.size() > 1 ? "," : "") + std::to_string(t);
    list += (s ? "," : "") + seat + "]";
  }
  return Fields("deal").Raw("hands", list + "]").Take();
}

std::string EvDraw(int seat, Tile tile, bool from_back) {
  return Fields("draw").Num("seat", seat).Num("tile", tile).Bool("back", from_back).Take();
}

std::string EvOffer(int seat, int actions) { return Fields("offer").Num("seat", seat).Num("actions", actions).Take(); }

// Action 0 marks a discard; the replay reads an answer with action 0 as one and sends its tile and
// mark.
std::string EvAnswerDiscard(int seat, Tile tile, int mark) {
  return Fields("answer").Num("seat", seat).Num("action", 0).Num("tile", tile).Num("mark", mark).Take();
}

std::string EvAnswer(int seat, int action) { return Fields("answer").Num("seat", seat).Num("action", action).Take(); }

// Carries no action; the replay skips answers with "timeout" true, since the table answers for the
// seat again itself.
std::string EvTimeout(int seat) { return Fields("answer").Num("seat", seat).Bool("timeout", true).Take(); }

std::string EvDiscard(int seat, Tile tile, int mark, bool follows) {
  return Fields("discard").Num("seat", seat).Num("tile", tile).Num("mark", mark).Bool("follows", follows).Take();
}

std::string EvDeclare(int seat, bool place) {
  return Fields("declare").Num("seat", seat).Str("kind", place ? "摆" : "报").Take();
}

std::string EvClaim(int seat, int kind, Tile tile) {
  return Fields("claim").Num("seat", seat).Num("kind", kind).Num("tile", tile).Take();
}

std::string EvReveal(int seat, const std::vector<Tile>& tiles) {
  return Fields("reveal").Num("seat", seat).List("tiles", tiles).Take();
}

std::string EvResult(int seat, int64_t money) { return Fields("result").Num("seat", seat).Num("money", money).Take(); }

std::string EvSettlement(int winner, const HandScore& score) {
  return Fields("settlement").Num("winner", winner).Num("total", score.total).List("money", score.money).Take();
}

std::string EvContinue(int seat, bool timed_out) {
  return Fields("continue").Num("seat", seat).Bool("timeout", timed_out).Take();
}

// The chat bytes are written as hex, so any byte sequence fits in a JSON string; BytesOfHex gives
// them back.
std::string EvChat(int seat, const std::array<int16_t, 4>& values, const uint8_t* text, size_t text_len) {
  return Fields("chat").Num("seat", seat).List("values", values).Str("text", HexOf(text, text_len)).Take();
}

std::string EvLeave(int seat) { return Fields("leave").Num("seat", seat).Take(); }
std::string EvDisconnect(int seat) { return Fields("disconnect").Num("seat", seat).Take(); }
std::string EvReconnect(int seat) { return Fields("reconnect").Num("seat", seat).Take(); }
std::string EvEnd() { return Fields("end").Take(); }

// A whole object, since it sits inside the header's "profiles" array; user_id is written as int64.
std::string ProfileJson(const Profile& p) {
  return Fields()
      .Str("nick", p.nick)
      .Str("avatar", p.avatar)
      .Num("gender", p.gender)
      .Str("location", p.location)
      .Str("level", p.level)
      .Str("title", p.title)
      .Num("points", p.points)
      .Num("credit", p.credit)
      .Num("coins", p.coins)
      .Num("logins", p.logins)
      .Num("disconnects", p.disconnects)
      .Num("wins", p.wins)
      .Num("losses", p.losses)
      .Num("user_id", static_cast<int64_t>(p.user_id))
      .Object();
}

// A field whose key is missing keeps the default of a fresh Profile.
Profile ProfileOfJson(const JsonValue& v) {
  Profile p;
  // Within both the field's type and the numbers a double holds exactly.
  auto number = [&](const char* key, auto fallback) {
    using T = decltype(fallback);
    // Example: an int16_t field gets the range -32768..32767, and the uint64_t user_id gets
    // 0..2^53, its minimum being 0 and 2^53 lying below its maximum.
    constexpr int64_t kExact = int64_t{1} << 53;
    const int64_t lo = std::max<int64_t>(-kExact, static_cast<int64_t>(std::numeric_limits<T>::min()));
    const int64_t hi = static_cast<int64_t>(std::min<uint64_t>(kExact, std::numeric_limits<T>::max()));
    return static_cast<T>(v[key].Int(lo, hi, static_cast<int64_t>(fallback)));
  };
  // A key that is present replaces the default even when its text is empty.
  auto text = [&](const char* key, const std::string& fallback) { return v.Has(key) ? v[key].text : fallback; };
  p.nick = text("nick", p.nick);
  p.avatar = text("avatar", p.avatar);
  p.gender = number("gender", p.gender);
  p.location = text("location", p.location);
  p.level = text("level", p.level);
  p.title = text("title", p.title);
  p.points = number("points", p.points);
  p.credit = number("credit", p.credit);
  p.coins = number("coins", p.coins);
  p.logins = number("logins", p.logins);
  p.disconnects = number("disconnects", p.disconnects);
  p.wins = number("wins", p.wins);
  p.losses = number("losses", p.losses);
  p.user_id = number("user_id", p.user_id);
  return p;
}

// An empty `opponents` is written as "clients", which OptionsOfRecord turns back into empty.
std::string RecordHeader(const TableOptions& o, std::string_view program, std::string_view start_utc) {
  const std::string options = Fields()
                                  .Num("turn_seconds", o.turn_seconds)
                                  .Num("timeout_limit", o.timeout_limit)
                                  .Num("answer_ms", o.answer_ms)
                                  .Num("pace_ms", o.pace_ms)
                                  .Num("dice_ms", o.dice_ms)
                                  .Num("deal_ms", o.deal_ms)
                                  .Num("ready_ms", o.ready_ms)
                                  .Num("hands", o.hands)
                                  .Num("unit", o.unit)
                                  .Str("notice", o.notice)
                                  .Str("opponents", o.opponents.empty() ? "clients" : o.opponents)
                                  .Object();
  std::string profiles = "[";
  // Always exactly four profiles: seats past the end of the roster get DefaultProfile, and roster
  // entries past the fourth are not written.
  for (size_t s = 0; s < 4; ++s)
    profiles += (s ? "," : "") + ProfileJson(s < o.roster.size() ? o.roster[s] : DefaultProfile(static_cast<int>(s)));
  return Fields()
      .Str("format", kRecordFormat)
      .Num("version", kRecordVersion)
      .Str("program", program)
      .Str("start", start_utc)
      .Num("seed", o.seed)
      .Raw("options", options)
      .Raw("profiles", profiles + "]")
      .Object();
}

// Example: an event at 5300 with `start` 5000 gives `{"t":300,"ev":…}`; the replay passes 0 to
// compare against the line it read.
std::string RecordLine(const RecordEvent& event, int64_t start) {
  return "{\"t\":" + std::to_string(event.at - start) + "," + event.fields + "}";
}

void WriteRecordLine(std::FILE* file, const std::string& line) {
  std::fputs(line.c_str(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

GameRecord ReadRecord(std::istream& in) {
  GameRecord record;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string where = "record line " + std::to_string(number) + ": ";
    auto json = JsonReader::Parse(line);
    if (!json || json->type != JsonValue::Type::kObject) {
      // getline sets eof only when the last line has no newline, so a bad last line is taken as a
      // record cut off while being written.
      record.problem = where + (in.eof() ? "cut short (the record ends inside it)" : "not a JSON object");
      return record;
    }
    if (number == 1) {
      if ((*json)["format"].text != kRecordFormat) {
        record.problem = where + "not a practice game record (no \"format\":\"" + std::string(kRecordFormat) + "\")";
        return record;
      }
      const JsonValue& version = (*json)["version"];
      // The version must be a number equal to kRecordVersion; the message shows the number it
      // found, bounded to int range.
      if (version.type != JsonValue::Type::kNumber || version.number != kRecordVersion) {
        record.problem =
            where + "record format version " +
            (version.type == JsonValue::Type::kNumber ? std::to_string(version.Int(INT32_MIN, INT32_MAX, 0))
                                                      : std::string("(none)")) +
            " is unknown to this program, which reads version " + std::to_string(kRecordVersion);
        return record;
      }
      record.header = *json;
      continue;
    }
    // An event line needs a numeric time and an event name from kEvents.
    if ((*json)["t"].type != JsonValue::Type::kNumber || !KnownEvent((*json)["ev"].text)) {
      record.problem = where + "no time \"t\" or an unknown event \"" + (*json)["ev"].text + "\"";
      return record;
    }
    record.events.push_back({number, *json});
  }
  // A stream with no lines at all gets a problem, even though no line failed.
  if (number == 0) record.problem = "record line 1: the record is empty";
  return record;
}

TableOptions OptionsOfRecord(const GameRecord& record) {
  TableOptions o;
  const JsonValue& opt = record.header["options"];
  // Every int option is bounded to 0..kLongestWaitMs, with the TableOptions default as fallback,
  // turn_seconds and hands included.
  auto number = [&](const char* key, int fallback) {
    return static_cast<int>(opt[key].Int(0, kLongestWaitMs, fallback));
  };
  o.turn_seconds = number("turn_seconds", o.turn_seconds);
  o.timeout_limit = number("timeout_limit", o.timeout_limit);
  o.answer_ms = number("answer_ms", o.answer_ms);
  o.pace_ms = number("pace_ms", o.pace_ms);
  o.dice_ms = number("dice_ms", o.dice_ms);
  o.deal_ms = number("deal_ms", o.deal_ms);
  o.ready_ms = number("ready_ms", o.ready_ms);
  o.hands = number("hands", o.hands);
  o.unit = opt["unit"].Int(0, kLargestUnit, o.unit);
  o.notice = opt["notice"].text;
  // "clients" is how RecordHeader wrote an empty `opponents`, so only other names are kept.
  if (opt["opponents"].text != "clients") o.opponents = opt["opponents"].text;
  o.seed = static_cast<uint32_t>(record.header["seed"].Int(0, UINT32_MAX, 0));
  for (const JsonValue& p : record.header["profiles"].items) o.roster.push_back(ProfileOfJson(p));
  // A partial roster is dropped whole instead of being mixed with defaults.
  if (o.roster.size() != 4) o.roster.clear();
  // Walls are kept in hand order up to the first "hand" line whose wall ParseWall rejects, so the
  // replay gets only the walls that came before it.
  for (const RecordLineRead& line : record.events) {
    if (line.json["ev"].text != "hand") continue;
    if (auto wall = ParseWall(line.json["wall"].text))
      o.walls.push_back(*wall);
    else
      break;  // the replay stops at this hand, whose wall is not a full set
  }
  return o;
}

}  // namespace tess::practice
