/*
 * Checks the writing and reading of the per-hand history file against a real file in a fresh
 * temporary directory. Each hand's entry is a "[juNum:N]" section holding a "count( k )" key with
 * each list's length and a "count( k )( i )" key for each line, ended by "\r\n". WriteHistoryEntry
 * stores eight result lists for a hand number, and ShowHistoryEntry reads one hand back into a
 * ResultView's lines and name colours. The helpers Contents and Put hold the file as GBK bytes but
 * let the tests compare and edit it in UTF-8.
 */
#include "scoring/history_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gbk.h"
#include "support/temp_dir.h"

namespace tess {
namespace {

class HistoryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The assertion stops the test on an empty directory name, since the history path would
    // otherwise become "/info.kb".
    dir_ = test::MakeTempDir("history");
    ASSERT_FALSE(dir_.empty());
    file_.INIFileName = dir_ + "/info.kb";
  }
  // Deletes the directory and everything in it after every test, so no test sees another's file.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Contents() const {
    std::ifstream in(file_.INIFileName, std::ios::binary);
    // Binary mode with istreambuf_iterator keeps every byte, including the "\r" of each line end
    // the expectations spell out.
    std::string gbk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return GbkToUtf8(gbk);
  }
  void Put(const std::string& utf8) {
    // Truncates and writes raw GBK, which stands for a file edited by hand rather than by
    // WriteHistoryEntry.
    std::ofstream(file_.INIFileName, std::ios::binary | std::ios::trunc) << Utf8ToGbk(utf8);
  }

  std::string dir_;
  classIniFile file_;
};

ResultLists DrawnHand() {
  ResultLists lists;
  // Lists 0-3 are the four result columns and lists 4-7 the four final lines: one line each for a
  // drawn hand.
  for (int k = 0; k < 4; ++k) lists[k] = {"      黄  庄"};
  for (int k = 4; k < 8; ++k) lists[k] = {"最终分：0金币"};
  return lists;
}

// A won hand's column of 27 lines and its final line.
std::vector<std::string> WonColumn(const std::string& money) {
  // Four heading lines padded with blanks to 18, then the nine lines below, give 27; the test
  // asserts that length.
  std::vector<std::string> lines = {"   房间条数:  5", "庄家        3嘴", "", " "};
  while (lines.size() < 18) lines.push_back("");
  lines.push_back("胡牌番数   -12嘴");
  lines.push_back("");
  lines.push_back(std::string(26, '-'));
  lines.push_back(std::string(30, '-'));
  lines.push_back(" ");
  lines.push_back("胡牌总分：" + money + "金条");
  lines.push_back("");
  lines.push_back("扣税：3%");
  lines.push_back("最终分：" + money + "金条");
  return lines;
}

ResultLists WonHand() {
  // Only 1200 is above zero; 0 and the losses count as not gaining.
  const char* money[4] = {"1200", "-300", "0", "-900"};
  ResultLists lists;
  for (int v = 0; v < 4; ++v) {
    lists[v] = WonColumn(money[v]);
    lists[v + 4] = {std::string("最终分：") + money[v] + "金条"};
  }
  return lists;
}

// The line as it comes back from the file: without surrounding blanks, an
// empty line as one space.
std::string ReadBack(const std::string& line) {
  // For example "   房间条数:  5" comes back as "房间条数:  5", while "" and " " both come back as " ".
  size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
  return first == std::string::npos ? " " : line.substr(first, last - first + 1);
}

TEST_F(HistoryFileTest, ADrawnHandWritesOneLinePerListUnderItsHandNumber) {
  WriteHistoryEntry(file_, 3, DrawnHand());
  // Expected text, traced: hand 3 gives the header, then each list k as "count( k )=1" followed by
  // its single line.
  std::string expected = "[juNum:3]\r\n";
  for (int k = 0; k < 8; ++k) {
    expected += "count( " + std::to_string(k) + " )=1\r\n";
    expected += "count( " + std::to_string(k) + " )( 0 )=" + (k < 4 ? "      黄  庄" : "最终分：0金币") + "\r\n";
  }
  EXPECT_EQ(Contents(), expected);
}

TEST_F(HistoryFileTest, AWonHandReadsBackWithoutLeadingSpacesAndColoursTheGainers) {
  WriteHistoryEntry(file_, 1, DrawnHand());
  const ResultLists won = WonHand();
  WriteHistoryEntry(file_, 2, won);
  ASSERT_EQ(won[0].size(), 27u);

  ResultView view;
  // Forty stale lines show that the list is replaced by the 27 stored ones rather than overwritten
  // in place.
  view.State[0] = std::vector<std::string>(40, "stale");  // more lines than stored
  // A colour other than 0, so the expected all-zero StateColour proves it was reset.
  view.StateColour.fill(0x123456);
  ShowHistoryEntry(file_, 2, view);
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(view.State[k].size(), won[k].size()) << k;
    for (size_t i = 0; i < won[k].size(); ++i) EXPECT_EQ(view.State[k][i], ReadBack(won[k][i])) << k << "/" << i;
  }
  EXPECT_EQ(view.State[0][0], "房间条数:  5");
  const std::array<uint32_t, 4> black{}, names{kWinnerNameColour, kOtherNameColour, kOtherNameColour,
                                               kOtherNameColour};
  EXPECT_EQ(view.StateColour, black);
  EXPECT_EQ(view.IdColour, names);

  // The earlier hand is still there, in its own section.
  ShowHistoryEntry(file_, 1, view);
  EXPECT_EQ(view.State[0], std::vector<std::string>{"黄  庄"});
  EXPECT_EQ(view.State[7], std::vector<std::string>{"最终分：0金币"});
  // Colours are worked out anew for each hand shown: the drawn hand gives seat 0 no winner colour.
  EXPECT_EQ(view.IdColour[0], kOtherNameColour);
}

TEST_F(HistoryFileTest, HandZeroAndAHandNeverWrittenShowNothing) {
  WriteHistoryEntry(file_, 1, WonHand());
  ResultView before;
  before.State[0] = {"current"};
  before.IdColour.fill(0x123456);
  before.StateColour.fill(0x654321);

  ResultView view = before;
  // Hand 0 changes nothing in the view, not even the colours.
  ShowHistoryEntry(file_, 0, view);
  EXPECT_EQ(view.State, before.State);
  EXPECT_EQ(view.IdColour, before.IdColour);
  EXPECT_EQ(view.StateColour, before.StateColour);

  ShowHistoryEntry(file_, 5, view);  // stops at its first count: the lists stay
  EXPECT_EQ(view.State, before.State);
  // The lines stay, yet IdColour is still changed even though reading stopped.
  EXPECT_EQ(view.IdColour[0], kOtherNameColour);
}

TEST_F(HistoryFileTest, RewritingAHandReadsOnlyWhatItsCountsSay) {
  WriteHistoryEntry(file_, 4, WonHand());
  // The same hand rewritten with one line per list; the won hand's extra keys stay in the file but
  // are not read.
  WriteHistoryEntry(file_, 4, DrawnHand());
  ResultView view;
  ShowHistoryEntry(file_, 4, view);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(view.State[k].size(), 1u) << k;
  EXPECT_NE(Contents().find("count( 0 )( 26 )="), std::string::npos);  // left behind, unread
}

TEST_F(HistoryFileTest, AnEntryEditedIntoNonsenseShowsWhatCanBeReadAndNothingElse) {
  Put("[juNum:6]\r\n"
      "count( 0 )=3\r\n"
      "count( 0 )( 0 )=first\r\n"
      "count( 0 )( 2 )=   third\r\n"
      "count( 1 )=0\r\n"
      "count( 2 )=two\r\n"
      "count( 3 )=1\r\n"
      "count( 3 )( 0 )=never read\r\n"
      "count( 4 )( 0 )=最终分：5金条\r\n"
      "count( 5 )( 0 )=最终分：abc金条\r\n"
      "count( 6 )( 0 )=最终分\r\n"
      "count( 7 )( 0 )=最终分：5\r\n"
      "[juNum:7]\r\n"
      "count( 0 )=100000\r\n"
      "count( 1 )=-1\r\n");
  ResultView view;
  for (auto& list : view.State) list = {"current"};
  ShowHistoryEntry(file_, 6, view);
  EXPECT_EQ(view.State[0], (std::vector<std::string>{"first", " ", "third"}));
  EXPECT_TRUE(view.State[1].empty());
  for (int k = 2; k < 8; ++k) EXPECT_EQ(view.State[k], std::vector<std::string>{"current"}) << k;
  const std::array<uint32_t, 4> names{kWinnerNameColour, kOtherNameColour, kOtherNameColour,
                                      kOtherNameColour};
  EXPECT_EQ(view.IdColour, names);

  ShowHistoryEntry(file_, 7, view);  // a count past any real list is damage, not a length
  EXPECT_EQ(view.State[0], (std::vector<std::string>{"first", " ", "third"}));
}

TEST_F(HistoryFileTest, AFileThatCannotBeWrittenIsIgnored) {
  // The subdirectory does not exist, so the file cannot be opened for writing.
  file_.INIFileName = dir_ + "/missing/info.kb";
  WriteHistoryEntry(file_, 1, DrawnHand());
  ResultView view;
  ShowHistoryEntry(file_, 1, view);
  EXPECT_TRUE(view.State[0].empty());
  EXPECT_FALSE(std::filesystem::exists(file_.INIFileName));
}

// A hand's entry goes to disk whole or not at all: with room for only part
// of it, the file stays as it was, and the earlier hand is still there.
TEST_F(HistoryFileTest, AnEntryIsWrittenWholeOrNotAtAll) {
  WriteHistoryEntry(file_, 1, DrawnHand());
  const std::string before = Contents();
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Six hundred bytes past the current size lets the write start but not finish the 27-line
  // entries.
  small.rlim_cur = std::filesystem::file_size(file_.INIFileName) + 600;  // a few lines of the next entry
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
  // process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteHistoryEntry(file_, 2, WonHand());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  // The file must hold exactly hand 1's entry.
  EXPECT_EQ(Contents(), before);

  // With the limit lifted, the same entry is written in full and hand 1 is still readable.
  WriteHistoryEntry(file_, 2, WonHand());
  ResultView view;
  ShowHistoryEntry(file_, 2, view);
  EXPECT_EQ(view.State[0].size(), 27u);
  ShowHistoryEntry(file_, 1, view);
  EXPECT_EQ(view.State[0], std::vector<std::string>{"黄  庄"});
}

TEST_F(HistoryFileTest, TheFileIsReadableByItsOwnerOnly) {
  // A mask of 022 alone would leave group and others able to read, so 0600 shows that the writer
  // sets the mode itself.
  const mode_t old_mask = umask(022);
  WriteHistoryEntry(file_, 1, DrawnHand());
  umask(old_mask);
  struct stat st;
  ASSERT_EQ(stat(file_.INIFileName.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace tess
