// The table snapshot (type 40): four messages, one per seat, that lay out a
// hand already running, for a spectator who joins it and for a seated
// client that reconnects. Each message carries a seat's exposed tiles (its
// red dragons and wild tiles set aside, its melds with a kong's fourth tile
// on top), its concealed tiles and the number of its discards; the fourth
// message restores the wall, puts the indicator on it face up, lays the
// discard piles face down and moves WallFront past the tiles taken.
//
// value(1) counts the tiles the hand has taken from the front of the wall;
// value(3) is where the back end now stands, counted down from 135: 135
// minus the tiles taken from the back. The tiles a snapshot lays take the
// slots the hand has taken: the front ones from the wall break on, then the
// back ones in the order the back is drawn. So what stands is exactly the
// wall the hand has not taken from either end, and the next draw and the
// next replacement draw stay those of a table played from the deal. A tile
// for which no taken slot is left (counts the messages contradict) is not
// laid; counts that add up to more than the wall keep the front's and give
// the back what is left. The first message of a snapshot empties the
// table's tiles first (a client that reconnects still shows the hand as it
// was).
//
// Input comes from the server: a message for a seat that is not at the
// table is ignored; a fifth tile in a set-aside column or a tile beyond
// mj(20) is a protocol fault (HandlerFault, the dispatcher's fault exit).
#pragma once

#include <array>
#include <cstdint>

#include "table/game_state.h"

namespace tess {

struct Client;

struct SnapshotState {
  // Per ViewSeat: the seat's discards on its pile, laid face down.
  std::array<int16_t, kSeatCount> SnapshotAux{};
  // The largest value(1) (the most tiles taken from the front) and the
  // smallest value(3) (the back end that has moved the farthest) over the
  // snapshot's messages.
  int16_t SnapshotHigh = 0;
  int16_t SnapshotLow = 0;
  bool SnapshotDone = false;
  // Tiles laid by snapshots since start-up; never reset.
  int16_t RestoreCount = 0;
  // The taken slots the current snapshot has laid a tile on.
  std::array<bool, kTileSlots> SlotLaid{};
  // WallFront at this hand's wall break (the new-hand message); -1 when the
  // client has not seen this hand start (a spectator that joins it), and
  // the snapshot takes WallFront.
  int16_t BreakFront = -1;
};

// Message type 40.
void OnSnapshot(Client& c);

}  // namespace tess
