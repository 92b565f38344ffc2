/*
 * Settles the end of a hand. OnHandResult takes one result packet per seat; after the fourth, if
 * every score is 0, it fills the result window for a drawn hand itself. Otherwise OnSettlement
 * decodes the settlement and SettleHand builds each seat's lines, updates money, win and loss
 * counts and captions. Both paths show the score board, save the lists under the hand number
 * juNum, prompt to continue and, for a player, start the continue countdown. ContinueToNextHand
 * hides the boards, clears the table and queues a message. ShowHistoryHand replays a saved hand
 * through ShowResultView.
 */
#include "scoring/settlement.h"

#include <cmath>
#include <limits>

#include "core/client.h"
#include "core/ini_file.h"
#include "platform/gbk.h"
#include "scoring/history_file.h"
#include "table/dispatcher.h"
#include "table/pictures.h"
#include "table/seats.h"
#include "table/table_clear.h"
#include "ui/result_boards.h"
#include "ui/window_frame.h"

namespace tess {
namespace {

constexpr const char* kClickContinue = "请点击【继续】按钮继续游戏！";
constexpr const char* kDrawnHand = "      黄  庄";
constexpr const char* kFinalScore = "最终分：";
constexpr const char* kHandTotal = "胡牌总分：";
constexpr const char* kRoomBars = "   房间条数:  ";
constexpr const char* kTaxLine = "扣税：3%";
constexpr const char* kDashes = "------------------------------";
constexpr const char* kCoins = "金币";
constexpr const char* kBars = "金条";
constexpr uint32_t kGreen = 0x00FF00;
constexpr int kAutoContinueSeconds = 5, kContinueSeconds = 15;

std::string Pad(const std::string& text, size_t n) {
  const size_t chars = Utf8Chars(text).size();
  // Padding counts characters, not bytes: Pad("12", 12) adds ten spaces, and text already n
  // characters or longer comes back unchanged.
  return chars >= n ? text : text + std::string(n - chars, ' ');
}

// Column 1 equal to 1 selects coins; any other value selects bars.
const char* UnitOf(const HandResultRow& row) { return row[1] == 1 ? kCoins : kBars; }

// The seat's level title: GBK pairs of columns 31-46, up to the first 0.
std::string LevelTitle(const HandResultRow& row) {
  std::string gbk;
  // k runs 0, 2, … 14, so at most eight byte pairs are read.
  for (int k = 0; k <= 14; k += 2) {
    // A lead byte without its trail ends the title too.
    if (row[31 + k] == 0 || row[32 + k] == 0) break;
    gbk += static_cast<char>(row[31 + k] & 0xFF);
    gbk += static_cast<char>(row[32 + k] & 0xFF);
  }
  return GbkToUtf8(gbk);
}

// The 64-bit little-endian result at packet bytes 16..23, negative when its
// top byte is 129 or more, then negated once more when `negate` (the sign
// flag was 0). Worked out 64 bits wide; a result that does not fit 32 bits,
// before or after the negation (-2^31 negated), is a fault.
int32_t ResultOf(const Packet& p, bool negate) {
  const bool negative = p[23] >= 129;
  uint64_t v = 0;
  // Byte 23 is the most significant. Negative values are complemented byte by byte and then 1 is
  // added, so eight bytes of 0xFF give v = 0 and a result of -1.
  for (int i = 23; i >= 16; --i) v = v << 8 | static_cast<uint8_t>(negative ? ~p[i] : p[i]);
  int64_t result = negative ? -static_cast<int64_t>(v + 1) : static_cast<int64_t>(v);
  // Negating the 64-bit minimum would overflow; it is left as is, and the range check then rejects
  // it.
  if (negate && result != std::numeric_limits<int64_t>::min()) result = -result;  // the minimum fails below
  if (result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max())
    throw HandlerFault("a hand result that does not fit 32 bits");
  return static_cast<int32_t>(result);
}

// One more win or loss. The counts come from the server's profile; one
// already at the 32-bit top cannot grow, the fault the original arithmetic
// would meet.
void CountOneMore(int32_t& count) {
  if (count == std::numeric_limits<int32_t>::max()) throw HandlerFault("a win or loss count past 32 bits");
  ++count;
}

classIniFile HistoryFile(const Client& c) {
  classIniFile file;
  // WriteHistory and ShowHistoryHand both go through this, so they use the same file.
  file.INIFileName = c.options.program_dir + "/info.kb";
  return file;
}

void WriteHistory(Client& c) {
  classIniFile file = HistoryFile(c);
  WriteHistoryEntry(file, c.game.juNum, c.settlement.view.State);
}

void ShowScoreUnlessHidden(Client& c) {
  Form& score = LoadScoreBoard(c);
  ShowResultView(c);
  if (!c.tick.Hidden) {
    score.visible = true;
    c.desktop.Raise(score);
  }
}

// The prompt to continue after a hand.
void PromptToContinue(Client& c) {
  ClearStatusLines(c);
  SetStatusLine(c, 0, kClickContinue);
  // Unlatching button 2 lets the next ContinueToNextHand act. TableCleared false makes it clear
  // the table.
  c.buttons.ButtonLatched[2] = false;
  c.game.TableCleared = false;
  SetStatusLine(c, 1, kGameStartsSoon);
}

}  // namespace

void ShowResultView(Client& c) {
  Form& score = LoadScoreBoard(c);
  const ResultView& view = c.settlement.view;
  // All eight lists are copied, but colours are set only on the first four State columns and the
  // four names.
  for (int k = 0; k < kResultLists; ++k) score.At("State", k).items = view.State[k];
  for (int v = 0; v < kSeatCount; ++v) {
    score.At("State", v).fore_color = view.StateColour[v];
    score.At("ID", v).fore_color = view.IdColour[v];
  }
}

void ShowHistoryHand(Client& c, int n) {
  // What another hand left in the board is not this hand's: a hand missing
  // from the file (or the lists after a damaged count) shows empty.
  for (std::vector<std::string>& list : c.settlement.view.State) list.clear();
  ShowHistoryEntry(HistoryFile(c), n, c.settlement.view);
  ShowResultView(c);
}

void ResetHandResults(Client& c) {
  SettlementState& s = c.settlement;
  s.HandMoney.fill(0);
  s.ResultCount = 0;
  // Only column 16 of each row is reset; the rest of each row stays as it was.
  for (HandResultRow& row : s.result.HandResult) row[16] = 0;
}

void StartContinueCountdown(Client& c, int seconds) {
  SwitchTaskOn(c, kTaskContinueCountdown);
  c.tick.Countdown = static_cast<int16_t>(seconds);
  Element& number = c.MainForm.At("Number");
  Element& clock = c.MainForm.At("Time_Img");
  number.caption = std::to_string(seconds);
  number.fore_color = kGreen;
  number.visible = clock.visible = true;
  c.MainForm.BringToFront(clock);
  c.MainForm.BringToFront(number);
}

void OnHandResult(Client& c) {
  GameState& g = c.game;
  SettlementState& s = c.settlement;
  CenteredOverMain(c, LoadScoreBoard(c));
  // A seat that maps to no view seat is treated as seat 0.
  const int v = ViewSeatOf(g, g.info.Seat & 0x0F).value_or(0);
  s.HandUnsettled = false;
  s.view.State[v].clear();
  s.view.State[v + 4].clear();
  // When the sign flag value[1] is 0, the result is negated.
  g.custom[v].HandScore = ResultOf(g.LastPacket, g.info.value[1] == 0);
  // The fourth result completes the set, and the count restarts for the next hand.
  if (++s.ResultCount != 4) return;
  s.ResultCount = 0;
  for (const SeatState& seat : g.custom)
    if (seat.HandScore != 0) return;  // a won hand: the settlement follows

  // All four scores are 0, so the hand was drawn: every name takes the winner colour, and every
  // seat shows the drawn line and a final score of 0 coins.
  g.HandInProgress = false;
  Form& hero = LoadHeroBoard(c);
  hero.At("Num").items.push_back(Pad(std::to_string(g.juNum), 12));
  for (int w = 0; w < kSeatCount; ++w) {
    s.view.IdColour[w] = kWinnerNameColour;
    s.view.StateColour[w] = kColumnTextColour;
    s.view.State[w].push_back(kDrawnHand);
    s.view.State[w + 4].push_back(std::string(kFinalScore) + "0" + kCoins);
    hero.At("Grade", w).items.push_back(Pad("0", 9) + kCoins);
  }
  ShowScoreUnlessHidden(c);
  // The history is written only after every list is complete, so the saved entry matches the
  // board.
  WriteHistory(c);
  PromptToContinue(c);
  // Spectators get no countdown.
  if (!g.IsSpectator) StartContinueCountdown(c, kContinueSeconds);
}

void OnSettlement(Client& c) {
  DecodeSettlement(c.game, c.settlement.result);
  SettleHand(c);
}

void SettleHand(Client& c) {
  GameState& g = c.game;
  SettlementState& s = c.settlement;
  const auto& rows = s.result.HandResult;
  // All eight lists are cleared, so the breakdown starts from empty.
  for (auto& list : s.view.State) list.clear();
  Form& f = c.MainForm;
  for (int v = 0; v < kSeatCount; ++v) {
    s.HandMoney[v] = HandMoneyOf(rows[v]);
    // RunningMoney adds up across hands and is shown as sumScore.
    s.RunningMoney[v] += s.HandMoney[v];
    g.players[v].Level = LevelTitle(rows[v]);
    f.At("Level", v).caption = g.players[v].Level;
  }
  Form& hero = LoadHeroBoard(c);
  hero.At("Num").items.push_back(Pad(std::to_string(g.juNum), 12));
  for (int v = 0; v < kSeatCount; ++v) s.view.State[v].push_back(kRoomBars + std::to_string(rows[v][0]));
  ShowScoreBreakdown(s.result, s.view);
  for (int v = 0; v < kSeatCount; ++v) s.view.State[v].push_back(kDashes);
  for (int v = 0; v < kSeatCount; ++v) s.view.State[v].push_back(" ");

  bool someone_paid = false;
  // When some row has column 4 set, only that seat counts a loss and WinnerView counts a win. For
  // example, seat 2 paying with WinnerView 0 gives seat 2 a loss, seat 0 a win, and nothing to
  // seats 1 and 3. When no seat paid, the sign of the money decides, and 0 counts nothing.
  for (const HandResultRow& row : rows) someone_paid = someone_paid || row[4] == 1;
  for (int v = 0; v < kSeatCount; ++v) {
    PlayerInfo& p = g.players[v];
    const double money = s.HandMoney[v];
    const std::string unit = UnitOf(rows[v]);
    // Coins never go below 0: 30 coins and money of -50 give 0.
    p.Coins = std::max(0.0, p.Coins + money);
    if (someone_paid) {
      if (rows[v][4] == 1) CountOneMore(p.Losses);
      else if (v == c.play.WinnerView) CountOneMore(p.Wins);
    } else if (money > 0) {
      CountOneMore(p.Wins);
    } else if (money < 0) {
      CountOneMore(p.Losses);
    }
    p.Points += money;
    // Points that would drop below 0 become 1: 10 points and money of -25 give 1.
    if (p.Points < 0) p.Points = 1;
    f.At("Cash", v).caption = FormatAmount(p.Coins) + unit;
    s.view.State[v].push_back(kHandTotal + std::to_string(g.custom[v].HandScore) + unit);
    s.view.State[v].push_back("");
    s.view.State[v + 4].push_back(kFinalScore + FormatAmount(money) + unit);
    hero.At("Grade", v).items.push_back(Pad(FormatAmount(money), 9) + unit);
    hero.At("sumScore", v).caption = FormatAmount(s.RunningMoney[v]) + unit;
  }
  for (int v = 0; v < kSeatCount; ++v) {
    // A nonzero NoTaxFlag gives an empty line. Otherwise only seats that gained money get the tax
    // line, and the rest get a space.
    if (s.result.NoTaxFlag != 0) s.view.State[v].push_back("");
    else s.view.State[v].push_back(s.HandMoney[v] > 0 ? kTaxLine : " ");
  }
  for (int v = 0; v < kSeatCount; ++v)
    s.view.State[v].push_back(kFinalScore + FormatAmount(s.HandMoney[v]) + UnitOf(rows[v]));

  Form& score = LoadScoreBoard(c);
  ShowResultView(c);
  // Here the board's visibility follows the main window's state, not tick.Hidden as in
  // OnHandResult.
  if (c.MainForm.window_state != WindowState::kMinimized) {
    score.visible = true;
    c.desktop.Raise(score);
  }
  PromptToContinue(c);
  g.HandInProgress = false;
  s.ReadyPressed = false;
  SwitchTaskOff(c, kTaskTurnCountdown);
  // Auto mode waits 5 seconds instead of 15.
  if (!g.IsSpectator) StartContinueCountdown(c, c.tick.AutoMode ? kAutoContinueSeconds : kContinueSeconds);
  // The history is written last, after the tax and final lines, so the saved entry matches the
  // board.
  WriteHistory(c);
}

void ContinueToNextHand(Client& c) {
  // The boards are hidden even when the press is then ignored.
  for (const char* name : {"Hero", "Score"})
    if (Form* f = c.desktop.FindForm(name)) f->visible = false;
  // A latched button means this hand's continue was already handled; a repeated call only hides
  // the boards.
  if (c.buttons.ButtonLatched[2]) return;
  Form& f = c.MainForm;
  ShowButtonPicture(c, f.At("AnNiu", 2), kContinuePicture);
  Element& ready = f.At("OK", 0);
  ready.visible = true;
  f.BringToFront(ready);
  c.settlement.ReadyPressed = true;
  f.At("Label3").visible = false;
  SwitchTaskOff(c, kTaskContinueCountdown);
  f.At("Time_Img").visible = false;
  f.At("Number").visible = false;
  // Latching before the table is cleared and the message queued keeps a second call from repeating
  // them.
  c.buttons.ButtonLatched[2] = true;
  if (!c.game.TableCleared) ClearTableForNextHand(c);
  MessageRecord m;
  m.MsgType = kTypePlayerQuit;
  m.value[3] = 1;
  QueueMessage(c, m);
}

}  // namespace tess
