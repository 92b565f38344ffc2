// The practice table: one table of four seats and its spectators, the
// joining flow, the hands and their pacing, as the server's side of the
// client's protocol. It knows nothing of sockets: the network layer hands it
// each whole 272-byte packet of a connection (Receive) and each lost
// connection (Disconnect), calls Advance when NextDue has come, and sends
// what TakeOutbox returns and closes what TakeDrops returns. Time is the
// caller's, in milliseconds, so a test runs a whole hand in no time.
//
// Pacing: after each step that the clients animate (new hand, deal, draw,
// claim) the table waits `pace_ms` (`dice_ms`, `deal_ms`) before the next
// one, and after an offer it waits for the seat's answer at most `answer_ms`;
// then it plays the seat itself: the win when offered, otherwise pass and
// discard its least useful tile (TimeoutDiscard). A seat without a
// connection is played at once.
//
// After each hand the table waits `ready_ms` for every seat to continue, and
// as long again for a seat still connected: its client may be behind,
// still in the last settlement, and continues by itself when its countdown
// runs out. Then it continues the rest itself, and every seat's ready mark
// goes out before the new hand (the server's own players' too): a client
// clears the finished hand from its table once it has the other three
// seats' marks, so a client still in the settlement takes the new hand on
// a cleared table. After the last hand the goodbye comes there instead.
//
// Reconnecting: a reconnect (28) takes over a seat, dropping the connection
// the seat had, only when it proves to be that seat's player: the seat's
// account, the table's key when it has one, and the seat's connection tag,
// which is drawn at random whenever a player takes the seat and stamped on
// every message sent to it. Anything else gets a refusal and is dropped.
// A seat back during a hand gets what its client lacks of it: after a new
// login the hand's start, then, once dealt, the wild tile and a snapshot;
// after a reconnect a snapshot once dealt, and before the deal nothing; but
// when the hand started without it, the last hand's end, the ready marks,
// then all that a new login gets. A client that has not seen the offer of
// its seat's running turn gets it after the snapshot.
//
// Bad input: a packet whose zero bytes (0, 1, 2, 4) are not zero, or whose
// type a client does not send at that point, drops the connection; a
// well-formed move that is not the seat's to make (out of turn, a tile it
// does not hold, an action not offered) is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/packet_format.h"
#include "players.h"
#include "profiles.h"
#include "record.h"
#include "rules.h"
#include "scoring.h"
#include "tiles.h"

namespace tess::practice {

struct TableOptions {
  int turn_seconds = 8;   // sent with the login answer
  int timeout_limit = 3;  // sent with the login answer (byte 9)
  std::string notice;     // notice page address sent with the login answer
  std::string key;        // the login key every seat must give; empty: any
  int answer_ms = 10000;  // how long an offer waits for its answer
  int pace_ms = 700;      // pause after a draw, discard or claim
  int dice_ms = 3000;     // pause after the new-hand message
  int deal_ms = 2000;     // pause after the deal
  int ready_ms = 20000;   // how long the table waits for every seat to continue
  int hands = 0;          // hands to play before the game ends; 0: no end
  uint32_t seed = 1;      // hand k's wall and dice come from seed + k
  std::vector<std::vector<Tile>> walls;  // walls of the first hands, in order
  std::vector<Profile> roster;           // four profiles; defaults if empty
  int64_t unit = 10;                     // coins per 嘴
  // The player the server seats at seats 1-3 itself ("easy", "normal" or
  // "hard", players.h), so that one client makes the table full; empty:
  // every seat is a client's.
  std::string opponents;
};

struct Outgoing {
  int conn = 0;
  Packet packet{};
};

class Table {
 public:
  explicit Table(TableOptions options);

  void Receive(int conn, const Packet& p, int64_t now);
  void Disconnect(int conn, int64_t now);
  // Runs every step due at `now`.
  void Advance(int64_t now);
  // When Advance has something to do; INT64_MAX when only input can move it.
  int64_t NextDue() const { return due_; }

  std::vector<Outgoing> TakeOutbox();
  std::vector<int> TakeDrops();
  // Lines for the log: "hand …" one per finished hand; "event …" for the
  // discards, the middle of each hand and each settlement.
  std::vector<std::string> TakeLog();
  // The events decided since the last call, for the game record (record.h).
  std::vector<RecordEvent> TakeRecord();
  // The game has ended (the hand limit was reached and announced).
  bool Over() const { return over_; }

  // What a test may look at.
  const std::array<SeatHand, 4>& Hands() const { return hands_; }
  Tile Wild() const { return wild_; }
  int Dealer() const { return dealer_; }
  int HandNumber() const { return hand_number_; }
  const Profile& SeatProfile(int seat) const { return seats_[seat].profile; }

 private:
  enum class Step {
    kNone,
    kStartHand,
    kDeal,
    kOfferTurn,      // offer the turn seat its options (after a pung)
    kTurnTimeout,    // the turn seat did not discard
    kClaimTimeout,   // not every seat answered its claim offer
    kNextDraw,       // the seat after the discarder draws
    kReplacement,    // the kong's seat draws from the back
    kReadyTimeout,   // not every seat continued
  };
  struct Seat {
    bool taken = false;
    int conn = -1;
    Profile profile;
    TagBytes tag{};
    bool ready = false;
    bool has_start = false;  // this hand's start was sent to the seat's client
  };
  enum class Role { kNew, kSeat, kSpectator, kGone };
  struct Conn {
    Role role = Role::kNew;
    int seat = -1;     // a seat's connection: its seat
    // A spectator's: the user id its login key names and the seat of that
    // player, found when it joins the table (-1 none).
    std::optional<uint64_t> watched_id;
    int watched = -1;
  };

  void Schedule(Step step, int64_t at, int seat = -1);
  void Run(Step step, int seat, int64_t now);

  TagBytes DrawTag();
  bool KeyAccepted(const std::string& key) const;
  void Login(int conn, const Packet& p, int64_t now);
  void Reconnect(int conn, const Packet& p, int64_t now);
  void SeatPacket(int seat, const MessageRecord& m, const Packet& p, int64_t now);
  void SendJoinFlow(int seat);
  void SendHandSoFar(int seat, int64_t now);
  void OfferTurnAgain(int seat, int64_t now);
  void SendSnapshot(int conn, int viewer_seat);
  void ResendHandEnd(int conn);
  void SendSpectatorJoin(int conn);
  // A deal or draw to each spectator: the tiles of the seat it watches.
  void SendDealToSpectators();
  void SendDrawToSpectators(int seat, Tile t);
  void Leave(int seat, int64_t now);

  void StartHand(int64_t now);
  void DealHand(int64_t now);
  void BeginTurn(int seat, int64_t now);
  void DrawFor(int seat, bool from_back, int64_t now);
  void PlayTurnTimeout(int64_t now);
  void Discard(int seat, Tile tile, int mark, int64_t now);
  void AnswerClaim(int seat, int kind, int64_t now);
  void ResolveClaims(int64_t now);
  void Kong(int seat, int kind, Tile tile, int64_t now);
  void Win(int seat, int discarder, int64_t now);
  void EndHand(int winner, const std::optional<HandScore>& score, std::array<std::vector<Tile>, 4> shown,
               int64_t now);
  void ContinueFrom(int seat, int64_t now);
  bool WaitingOnLiveSeat() const;
  void GoOnAfterReady(int64_t now);

  // The server's own players: seated at construction with the accounts
  // "bot1"-"bot3", they play their seat whenever no client holds it, after
  // the pause a seat without a connection gets.
  void SeatRobots();
  Player* Robot(int seat) const;
  SeatView RobotView(int seat) const;
  void PlayRobotTurn(Player& robot, int64_t now);
  // Robots offered the discard `tile` answer at once.
  void AnswerRobotClaims(Tile tile, int64_t now);

  void Note(int64_t now, std::string fields);
  void Send(int conn, Packet p);
  void SendToSeat(int seat, const Packet& p);
  void SendToAll(const Packet& p);
  void Drop(int conn, int64_t now);
  bool SeatLive(int seat) const { return seats_[seat].conn >= 0; }
  int64_t AnswerDeadline(int seat, int64_t now) const;

  TableOptions options_;
  std::array<Seat, 4> seats_;
  std::vector<std::pair<int, Conn>> conns_;
  Conn* Find(int conn);

  Step step_ = Step::kNone;
  int step_seat_ = -1;
  int64_t due_ = INT64_MAX;
  bool over_ = false;

  // The hand.
  bool in_hand_ = false;
  bool dealt_ = false;
  bool ready_extended_ = false;  // the wait for a connected seat's continue was extended
  int64_t settled_at_ = 0;       // when the last hand ended
  int hand_number_ = 0;
  uint32_t hand_seed_ = 0;
  int dealer_ = 0;
  int repeats_ = 0;
  std::array<int, 4> dice_{1, 1, 1, 1};
  std::optional<Wall> wall_;
  Tile wild_ = 0, indicator_ = 0;
  std::array<SeatHand, 4> hands_{};
  std::array<std::vector<Tile>, 4> piles_{};  // discards still lying on each pile
  int turn_ = 0;
  int turn_options_ = 0;
  bool turn_offered_live_ = false;  // the turn's offer went to a connection of the seat
  bool replacement_draw_ = false;  // the turn seat's last tile came from the back
  bool someone_declared_ = false;
  Tile dealer_first_discard_ = 0;
  Tile last_discard_ = 0;
  int discarder_ = -1;
  std::array<int, 4> claim_offers_{};
  std::array<int, 4> claim_answers_{};
  int discards_this_hand_ = 0;
  std::vector<Packet> hand_end_;  // the last hand's reveal, results and settlement
  std::vector<Discarded> discard_log_;  // the hand's discards, as the robots see them
  std::array<std::unique_ptr<Player>, 4> robots_;

  std::random_device tag_source_;
  std::vector<Outgoing> outbox_;
  std::vector<int> drops_;
  std::vector<std::string> log_;
  std::vector<RecordEvent> record_;
};

}  // namespace tess::practice
