#include "spectator/snapshot.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/client.h"
#include "play/deal.h"
#include "play/discards.h"
#include "play/tile_slots.h"
#include "table/dispatcher.h"
#include "table/pictures.h"
#include "table/seats.h"
#include "table/table_clear.h"

namespace tess {
namespace {

constexpr int kEntries = 24;
constexpr int kMaxConcealed = 14;
constexpr int kColumnRows = 4;  // AsideSlots rows per set-aside column
constexpr int kRedDragon = 0x15;
constexpr int kStandingBack = 7;  // picture 36v + 7
constexpr int kLyingBack = 8;     // picture 36v + 8
constexpr int kLastMessage = 4;

// Exposed and standing sizes per ViewSeat, reference pixels.
constexpr double kExposedW[kSeatCount] = {45, 45, 34, 45};
constexpr double kExposedH[kSeatCount] = {56, 35, 40, 35};
constexpr double kStandingW[kSeatCount] = {48, 35, 36, 35};
constexpr double kStandingH[kSeatCount] = {78, 66, 50, 66};
// The indicator on wall side k: its size and how far above the stack.
constexpr double kIndicatorW[kSeatCount] = {36, 48, 30, 48};
constexpr double kIndicatorH[kSeatCount] = {50, 35, 36, 35};
constexpr double kIndicatorRise[kSeatCount] = {22, 20, 16, 20};

int Wrap(int slot) { return ((slot % kTileSlots) + kTileSlots) % kTileSlots; }

void SetSizes(Client& c, const double (&w)[kSeatCount], const double (&h)[kSeatCount]) {
  for (int v = 0; v < kSeatCount; ++v) {
    c.play.TileW[v] = RoundPixels(w[v] * c.game.ScaleX);
    c.play.TileH[v] = RoundPixels(h[v] * c.game.ScaleY);
  }
}

// Where this hand's wall was broken.
int BreakFront(const Client& c) {
  return c.snapshot.BreakFront >= 0 ? c.snapshot.BreakFront : Wrap(c.game.WallFront);
}

// Tiles the hand has taken from the front, at most the wall; from the back,
// 135 less the back end, at most what the front leaves.
int TakenFront(const Client& c) { return std::clamp<int>(c.snapshot.SnapshotHigh, 0, kTileSlots); }
int TakenBack(const Client& c) {
  return std::clamp(kTileSlots - 1 - c.snapshot.SnapshotLow, 0, kTileSlots - TakenFront(c));
}

// The wall as the snapshot's counts so far cut it: the slots taken, in the
// order the snapshot's tiles take them (the front ones from the break on,
// then the back ones in the order the back is drawn), and where the two
// ends now stand. The front skips a slot the back has taken, as a draw
// skips the stack's lower tile a replacement draw took.
struct WallCut {
  std::array<bool, kTileSlots> taken{};
  std::array<int16_t, kTileSlots> order{};
  int count = 0;
  int front = 0, back = 0;
};

WallCut CutWall(const Client& c) {
  WallCut w;
  const int taken_back = TakenBack(c), taken_front = TakenFront(c);
  std::array<int16_t, kTileSlots> back_order{};
  int back = Wrap(BreakFront(c) - 2);
  for (int j = 0; j < taken_back; ++j) {
    w.taken[back] = true;
    back_order[j] = static_cast<int16_t>(back);
    back = NextBack(back);
  }
  // The two counts leave a free slot for every front tile.
  int front = BreakFront(c);
  for (int j = 0; j < taken_front; ++j) {
    while (w.taken[front]) front = Wrap(front + 1);
    w.taken[front] = true;
    w.order[w.count++] = static_cast<int16_t>(front);
    front = Wrap(front + 1);
  }
  for (int n = 0; n < kTileSlots && w.taken[front]; ++n) front = Wrap(front + 1);
  for (int j = 0; j < taken_back; ++j) w.order[w.count++] = back_order[j];
  w.front = front;
  w.back = back;
  return w;
}

// The next tile's slot: the first taken slot this snapshot has not laid a
// tile on; none when the hand's taken slots are used up. RestoreCount
// grows.
std::optional<int> TakeSlot(Client& c) {
  SnapshotState& snap = c.snapshot;
  const WallCut cut = CutWall(c);
  for (int i = 0; i < cut.count; ++i) {
    const int slot = cut.order[i];
    if (snap.SlotLaid[slot]) continue;
    snap.SlotLaid[slot] = true;
    snap.RestoreCount = static_cast<int16_t>(snap.RestoreCount + 1);
    return slot;
  }
  return std::nullopt;
}

void Place(Element& e, double left, double top, double w, double h) {
  e.left = left;
  e.top = top;
  e.width = w;
  e.height = h;
}

// The table before a snapshot lays it: no tile in any hand, on any pile or
// set aside; the wall in place, hidden until the fourth message restores it.
void EmptyTiles(Client& c) {
  ClearHandLists(c);
  LayOutWallSlots(c);
  ResetSeatTiles(c.game);
  SetUpSeatPositions(c.game);
  c.play.DiscardTaken = false;
  c.play.IndicatorSlot = -1;
}

struct Entries {
  std::vector<int> exposed;
  std::vector<int> concealed;
};

Entries ReadEntries(const Packet& p) {
  Entries e;
  for (int i = 0; i < kEntries; ++i) {
    const int flag = p[kOffBody + 2 * i], code = p[kOffBody + 2 * i + 1];
    if (flag >= 0x20 && flag <= 0x2F) e.exposed.push_back(code);
    if (flag >= 0x10 && flag <= 0x1F && e.concealed.size() < kMaxConcealed) e.concealed.push_back(code);
  }
  return e;
}

// Red dragons into the first column, wild tiles into the second.
void SetAside(Client& c, int v, std::vector<int>& exposed) {
  GameState& g = c.game;
  SeatState& s = g.custom[v];
  Form& f = c.MainForm;
  const int w = c.play.TileW[v], h = c.play.TileH[v];
  // Per column: tiles for which no taken slot was left; they still count
  // towards a fifth.
  int unlaid[2] = {0, 0};
  for (size_t i = 0; i < exposed.size();) {
    const int code = exposed[i];
    const bool red = code == kRedDragon, wild = code == g.WildTile;
    if (!red && !wild) {
      ++i;
      continue;
    }
    exposed.erase(exposed.begin() + static_cast<long>(i));
    const int column = red ? 0 : 1;
    const int row = (red ? s.AsideCountA : s.AsideCountB) + unlaid[column];
    if (row >= kColumnRows)
      throw HandlerFault("a fifth set-aside tile " + std::to_string(code) + " for seat " + std::to_string(v));
    const std::optional<int> taken = TakeSlot(c);
    if (!taken) {
      ++unlaid[column];
      continue;
    }
    const int slot = *taken;
    Element& e = TileAt(c, slot);
    double left = s.HandX, top = s.HandY - 18 * row;
    if (wild) {
      if (v == 0) left = s.HandX + w - 2;
      if (v == 1) left = s.HandX - 5, top = s.HandY + h - 17 - 18 * row;
      if (v == 2) left = s.HandX - w;
      if (v == 3) left = s.HandX - 15, top = s.HandY - (h - 17) - 18 * row;
    } else if (v == 3) {
      left = s.HandX - 10;
    }
    Place(e, left, top, w, h);
    if (red) {
      ShowTilePicture(c, slot, 36 * v + 4);
      g.AsideSlots[v][row] = static_cast<int16_t>(slot);
      ++s.AsideCountA;
    } else {
      ShowFace(c, slot, v, code);
      g.AsideSlots[v][kColumnRows + row] = static_cast<int16_t>(slot);
      ++s.AsideCountB;
    }
    if (v == 1) {
      f.SendToBack(e);
      if (red && s.AsideCountA >= 2) f.BringToFront(e);
    } else {
      f.BringToFront(e);
    }
    e.visible = true;
  }
}

// The melds, sorted, in the seat's meld groups mj(m - 2 ..
// m) as a claim lays them; a kong's fourth tile lies on the group's middle
// tile and takes no entry. Returns the meld entries for which no taken slot
// was left.
int LayMelds(Client& c, int v, std::vector<int>& exposed) {
  SeatState& s = c.game.custom[v];
  Form& f = c.MainForm;
  const int n = static_cast<int>(exposed.size());
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j) {
      const int a = exposed[i], b = exposed[j];
      if ((a >> 4) < (b >> 4) || ((a >> 4) == (b >> 4) && (a & 0x0F) > (b & 0x0F))) std::swap(exposed[i], exposed[j]);
    }
  const int w = c.play.TileW[v], h = c.play.TileH[v];
  std::vector<int> entry(n, -1), slots(n, -1);
  int unlaid = 0;  // meld entries for which no taken slot was left
  for (int i = 0; i < n; ++i) {
    const int code = exposed[i];
    const bool fourth = i >= 3 && code == exposed[i - 3];
    const int m = s.MeldCursor + unlaid;
    if (!fourth && (m - 2 < 0 || m - 2 >= kHandEntries))
      throw HandlerFault("meld tile " + std::to_string(i) + " of seat " + std::to_string(v) + " beyond its record");
    const std::optional<int> taken = TakeSlot(c);
    if (!taken) {
      if (!fourth) ++unlaid;
      continue;
    }
    const int slot = *taken;
    slots[i] = slot;
    Element& e = TileAt(c, slot);
    ShowFace(c, slot, v, code);
    e.width = w;
    e.height = h;
    if (fourth) {
      const Element& middle = TileAt(c, slots[i - 2]);
      e.left = middle.left;
      e.top = middle.top - 17;
      f.BringToFront(e);
      e.visible = true;
      continue;
    }
    HandEntry& rec = s.mj[m - 2];
    rec.slot = static_cast<int16_t>(slot);
    rec.code = static_cast<int16_t>(code);
    entry[i] = m - 2;
    switch (v) {
      case 0:
        e.left = s.HandX + (w - 2) * (m - 2);
        e.top = s.HandY;
        f.BringToFront(e);
        break;
      case 1:
        e.left = s.HandX - 5 * m + 10;
        e.top = s.HandY + (h - 17) * (m - 2);
        f.BringToFront(e);
        break;
      case 2:
        e.left = s.HandX - w * (m - 2);
        e.top = s.HandY;
        break;
      default:
        e.left = s.HandX - 5 * m;
        e.top = s.HandY - (h - 17) * (m - 2);
        f.SendToBack(e);
        break;
    }
    e.visible = true;
    ++s.MeldCursor;
    ++s.HandStart;
  }
  // Three equal tiles in a row form a pung or kong.
  for (int i = 0; i + 2 < n; ++i)
    if (exposed[i] == exposed[i + 1] && exposed[i] == exposed[i + 2])
      for (int k = i; k < i + 3; ++k)
        if (entry[k] >= 0) s.mj[entry[k]].kind = 3;
  return unlaid;
}

// The concealed tiles standing in the hand row; the local seat's
// face up when the server sent their faces.
void LayConcealed(Client& c, int v, const std::vector<int>& concealed, int unlaid_melds) {
  SeatState& s = c.game.custom[v];
  SetSizes(c, kStandingW, kStandingH);
  const int w = c.play.TileW[v], h = c.play.TileH[v];
  // Entries for which no taken slot was left, the seat's meld entries
  // first: they still count towards the end of mj.
  int unlaid = unlaid_melds;
  for (int code : concealed) {
    const int m = s.HandStart + s.HandCount + unlaid;
    if (m < 0 || m >= kHandEntries)
      throw HandlerFault("concealed tile at entry " + std::to_string(m) + " of seat " + std::to_string(v));
    const std::optional<int> taken = TakeSlot(c);
    if (!taken) {
      ++unlaid;
      continue;
    }
    const int slot = *taken;
    ++s.HandCount;
    HandEntry& rec = s.mj[m];
    rec.kind = 1;
    rec.slot = static_cast<int16_t>(slot);
    rec.code = static_cast<int16_t>(code);
    Element& e = TileAt(c, slot);
    if (v == 0) {
      Place(e, s.HandX + w * m, s.HandY, w, h);
      ShowTilePicture(c, slot, PictureIndex(4, code).value_or(kStandingBack));
    } else {
      ShowTilePicture(c, slot, 36 * v + kStandingBack);
      PlaceBack(c, v, m, e, /*apart=*/false);
    }
  }
  if (v == 0) SortAndRedrawHand(c, 0, s.HandCount);
}

// On the side seats nearer tiles (lower on the screen) cover
// farther ones: the row away from the player behind, the set-aside tiles
// from the highest up to the lowest in front.
void Restack(Client& c, int v) {
  if (v != 1 && v != 3) return;
  const GameState& g = c.game;
  const SeatState& s = g.custom[v];
  Form& f = c.MainForm;
  for (int i = s.HandStart; i < s.HandStart + s.HandCount; ++i)
    if (Element* e = FindTile(c, s.mj[i].slot)) v == 1 ? f.BringToFront(*e) : f.SendToBack(*e);
  std::vector<Element*> aside;
  for (int r = 0; r < s.AsideCountA; ++r) aside.push_back(&TileAt(c, g.AsideSlots[v][r]));
  for (int r = 0; r < s.AsideCountB; ++r) aside.push_back(&TileAt(c, g.AsideSlots[v][kColumnRows + r]));
  std::stable_sort(aside.begin(), aside.end(), [](const Element* a, const Element* b) { return a->top < b->top; });
  for (Element* e : aside) f.BringToFront(*e);
}

// What the hand has not taken from either end stands in the wall, face
// down; WallBack is where the back's draws have left it.
void RestoreWall(Client& c, const WallCut& cut) {
  c.game.WallBack = static_cast<int16_t>(cut.back);
  for (int k = 0; k < kTileSlots; ++k)
    if (!cut.taken[k]) ShowTilePicture(c, k, 36 * (k / 34) + kLyingBack);
  // A spectator's wall was never built: stack what is left of it as the
  // new hand stacks the whole.
  StackWall(c, [&](int slot) { return !cut.taken[slot]; });
}

// The indicator face up on the stack at WallBack, in front of the wall. Its
// tile is taken even when the indicator is not known; nothing is shown
// then.
void ShowIndicator(Client& c) {
  GameState& g = c.game;
  const std::optional<int> taken = TakeSlot(c);
  const int k = g.WallBack / 34;
  const auto face = PictureIndex(k, g.IndicatorTile);
  if (!taken || !face) return;
  const int slot = *taken;
  const SlotPlace stack = WallPlace(c, g.WallBack);
  Element& e = TileAt(c, slot);
  ShowTilePicture(c, slot, *face);
  Place(e, stack.left, stack.top - kIndicatorRise[k] * g.ScaleY, RoundPixels(kIndicatorW[k] * g.ScaleX),
        RoundPixels(kIndicatorH[k] * g.ScaleY));
  // On top of the stack whether or not its lower tile is still there.
  c.MainForm.BringToFront(e);
  e.visible = true;
  c.play.IndicatorSlot = static_cast<int16_t>(slot);
}

// Each seat's discards face down on its pile, while the hand's taken slots
// last: a pile tile never takes a slot that stands in the wall.
void LayPiles(Client& c) {
  GameState& g = c.game;
  for (int v = 0; v < kSeatCount; ++v)
    for (int n = 0; n < c.snapshot.SnapshotAux[v]; ++n) {
      const std::optional<int> taken = TakeSlot(c);
      if (!taken) return;
      g.LastDiscardSlot = static_cast<int16_t>(*taken);
      g.LastDiscarder = static_cast<uint8_t>(v);
      LayDiscardOnPile(c, /*blink=*/false);
      ShowTilePicture(c, g.LastDiscardSlot, 36 * v + kLyingBack);
    }
}

// The fourth message lays out the wall and the piles.
void FinishSnapshot(Client& c) {
  GameState& g = c.game;
  SnapshotState& snap = c.snapshot;
  g.SeatCounter = 0;
  // A hand is running: the compass stands as the new hand showed it, also
  // for a spectator who never saw that hand start.
  ShowCompass(c);
  c.MainForm.At("ZhiNan").visible = true;
  if (g.WildTile > 0) ShowWildTileBox(c, g.WildTile);
  const WallCut cut = CutWall(c);
  RestoreWall(c, cut);
  ShowIndicator(c);
  LayPiles(c);
  // The restored piles hold no discard for the next draw to lay.
  g.LastDiscard = 0;
  snap.BreakFront = static_cast<int16_t>(BreakFront(c));
  g.WallFront = static_cast<int16_t>(cut.front);
  snap.SnapshotDone = true;
}

}  // namespace

void OnSnapshot(Client& c) {
  GameState& g = c.game;
  SnapshotState& snap = c.snapshot;
  // The seat the message describes; one that is not at the table
  // describes nothing here.
  int v = -1;
  for (int k = 0; k < kSeatCount && v < 0; ++k)
    if (g.custom[k].Seat != 0 && g.custom[k].Seat == g.info.Seat) v = k;
  if (v < 0) return;
  g.info.Seat = static_cast<uint8_t>(v);
  // A snapshot counts its own messages; a count it did not start (the
  // table set-up leaves 5) begins a new one.
  if (g.SeatCounter < 0 || g.SeatCounter >= kLastMessage) g.SeatCounter = 0;
  ++g.SeatCounter;
  const int high = g.info.value[1], low = g.info.value[3];
  if (g.SeatCounter == 1) {
    EmptyTiles(c);
    snap.SnapshotDone = false;
    snap.SnapshotAux.fill(0);
    snap.SlotLaid.fill(false);
    snap.SnapshotHigh = static_cast<int16_t>(high);
    snap.SnapshotLow = static_cast<int16_t>(low);
  }
  snap.SnapshotAux[v] = g.info.AuxB;
  if (high > snap.SnapshotHigh) snap.SnapshotHigh = static_cast<int16_t>(high);
  if (low < snap.SnapshotLow) snap.SnapshotLow = static_cast<int16_t>(low);
  // The seat's tiles: set aside, in melds, concealed.
  Entries entries = ReadEntries(g.LastPacket);
  SetSizes(c, kExposedW, kExposedH);
  SetAside(c, v, entries.exposed);
  const int unlaid_melds = LayMelds(c, v, entries.exposed);
  LayConcealed(c, v, entries.concealed, unlaid_melds);
  Restack(c, v);
  // The fourth message lays the wall and the piles.
  if (g.SeatCounter == kLastMessage) FinishSnapshot(c);
}

}  // namespace tess
