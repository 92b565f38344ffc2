// Replay of a game record: a table of its own (same options, same walls,
// same profiles) on which four stand-in seats without a client make the
// recorded moves at their recorded times, while real clients (the
// spectator) log in to it as to any practice table. So a spectator of a
// seat is sent what a spectator of that seat was sent in the game itself.
//
// Every event the table decides is checked against the record's next
// line: a move the table does not take (a tile the seat does not hold, an
// action not offered) or a decision that differs stops the replay at that
// line with its number, and no packet that the table made from that line
// on is sent. A record cut short is played to its last line.
//
// Times are the record's ("t", from 0); the caller runs the clock, as for
// the Table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "record.h"
#include "table.h"

namespace tess::practice {

class RecordReplay {
 public:
  explicit RecordReplay(GameRecord record);

  // A real client's packet or lost connection.
  void Receive(int conn, const Packet& p, int64_t now);
  void Disconnect(int conn, int64_t now);

  // The time of the next event; INT64_MAX when there is none left to play.
  int64_t NextAt() const;
  // Plays the next event (at its time) and checks what the table decided.
  void Step();
  // The table waits for players only: nothing it does depends on the time
  // until the next event, so the wait can be skipped.
  bool Idle() const { return table_.NextDue() == INT64_MAX; }

  // What goes to real clients.
  std::vector<Outgoing> TakeOutbox();
  std::vector<int> TakeDrops();
  // Why the replay stopped before the end of the game ("record line N: …"),
  // why the record was read only in part, or where a record that ends
  // before the game did ends; empty when none of these.
  std::string Problem() const;
  // The record's seat `seat`'s player's user id (whom a spectator names).
  uint64_t UserIdOfSeat(int seat) const;
  // The table announced the end of the game.
  bool Over() const { return table_.Over(); }

 private:
  bool Apply(const JsonValue& line, int64_t t);
  void Check(int move_line);
  void Stop(const std::string& why);
  bool RobotSeat(int seat) const;
  int Stand(int seat);  // a fresh stand-in connection for the seat

  GameRecord record_;
  TableOptions options_;
  Table table_;
  size_t next_ = 0;
  bool stopped_ = false;
  std::string stop_reason_;
  std::map<int, int> stand_in_;          // seat -> its stand-in's connection
  std::map<int, TagBytes> last_tag_;     // stand-in -> the tag of the last message it was sent
  std::map<int, std::string> accounts_;  // seat -> the account it joined with
  int next_stand_in_ = 0;
  std::vector<Outgoing> outbox_;
  std::vector<int> drops_;
};

}  // namespace tess::practice
