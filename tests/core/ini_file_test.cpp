/*
 * Tests classIniFile against real files in a fresh temporary directory: lookups with profile-style
 * rules, writes that change only the bytes of the key they touch, GBK storage, the 1023-byte read
 * cut, refusal of what cannot be stored, and failures that must leave the old file in place. Each
 * test writes raw bytes with Put, calls GetIniKey, WriteIniKey or WriteIniKeys, and compares
 * Contents byte for byte. TempExists checks that no "<name>.tmp" file is left after a write,
 * whether it succeeded or failed.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tess {
namespace {

namespace fs = std::filesystem;

// GBK bytes of a few characters.
const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";  // 中文
// All three share the lead byte 0xB0. A "]" trail byte must not end a section name, and the trail
// bytes "A" and "a" must not be treated as the same letter.
const std::string kLaiGbk = "\xB0\x5D";                // 癩: its trail byte is "]"
const std::string kLaoGbk = "\xB0\x41";                // 癆: trail byte "A"
const std::string kYinGbk = "\xB0\x61";                // 癮: trail byte "a"

class IniFileTest : public testing::Test {
 protected:
  // Each test gets its own directory, so file names and permission changes do not collide between
  // tests; mkdtemp fills in the XXXXXX in place, which is why it is given tmpl.data(). info.kb is
  // not created here, only by Put or a write.
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "ini_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ini_.INIFileName = dir_ + "/info.kb";
  }
  // Removes the whole directory, including any ".tmp" a failing test left behind.
  void TearDown() override { fs::remove_all(dir_); }

  // Binary and truncating, so line endings and odd bytes reach the disk exactly as given.
  void Put(std::string_view bytes) {
    std::ofstream(ini_.INIFileName, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A missing file reads as the empty string.
  std::string Contents() const {
    std::ifstream in(ini_.INIFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool TempExists() const { return fs::exists(ini_.INIFileName + ".tmp"); }

  std::string dir_;
  classIniFile ini_;
};

// Section and key names match regardless of case and surrounding blanks, and values lose their
// outer blanks. Comment lines, lines without '=', keys before any section and a second section of
// the same name are not seen. Only the first of duplicate keys counts, a value keeps any later
// '=', and every miss gives "".
TEST_F(IniFileTest, LookupsFollowTheProfileRules) {
  Put("top=before any section\r\n"
      "[Phrase1]\r\n"
      "num=2\r\n"
      "1=" + kZhongWenGbk + "\r\n"
      " 2 =  spaced value  \r\n"
      "; 3=commented out\r\n"
      "no equals sign\r\n"
      "Empty=\r\n"
      "dup=first\r\n"
      "DUP=second\r\n"
      "url=a=b\r\n"
      "\r\n"
      "[phrase1]\r\n"
      "late=in a second section of the same name\r\n"
      "[ " + kLaiGbk + " ]\n"
      "k=lai\n"
      "[" + kLaoGbk + "]\n"
      "k=lao\n"
      "[Other]\n"
      "num=9");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Phrase1", "num", "2"},
      {"PHRASE1", "NUM", "2"},
      {"Phrase1", "1", "中文"},
      {"Phrase1", "2", "spaced value"},
      {" Phrase1 ", " 2 ", "spaced value"},
      {"Phrase1", "3", ""},
      {"Phrase1", "; 3", ""},
      {"Phrase1", "no equals sign", ""},
      {"Phrase1", "Empty", ""},
      {"Phrase1", "dup", "first"},
      {"Phrase1", "url", "a=b"},
      {"Phrase1", "late", ""},
      {"Phrase1", "top", ""},
      {"癩", "k", "lai"},
      {"癆", "k", "lao"},
      {"癮", "k", ""},  // differs from 癆 only in a trail byte's letter case
      {"Other", "num", "9"},
      {"Other", "missing", ""},
      {"Missing", "num", ""},
      {"", "top", ""},
      {"Phrase1", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini_.GetIniKey(c.section, c.key), c.expected) << c.section << " / " << c.key;
  }
}

// Neither a missing file nor a path that is a directory is an error; both simply find nothing.
TEST_F(IniFileTest, MissingOrUnreadableFileReadsEmpty) {
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "");
  ini_.INIFileName = dir_;  // a directory, not a file
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "");
}

// Each case starts from a removed file; a null before means no file at all. A replacement keeps
// the spacing around '=', a new key goes after the section's last key and before blank lines or
// comments, only the first of same-named sections is used, and an unknown section is appended at
// the end.
TEST_F(IniFileTest, WritesChangeOnlyTheirOwnBytes) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"replace keeps spacing and neighbours", "; c\n[A]\nk = old\nx=1\n\n[B]\nk=b\n", "a", "K",
       "new", "; c\n[A]\nk = new\nx=1\n\n[B]\nk=b\n"},
      {"replace only the first of duplicates", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "9",
       "[A]\r\nk=9\r\nk=2\r\n"},
      {"replace on a last line without break", "[A]\nk=1", "A", "k", "22", "[A]\nk=22"},
      {"add after the section's last key", "[A]\nk=1\nx=1\n\n; about B\n[B]\nk=b\n", "A", "y",
       "2", "[A]\nk=1\nx=1\ny=2\n\n; about B\n[B]\nk=b\n"},
      {"add to a section without keys", "[A]\n; note\n[B]\n", "A", "k", "v",
       "[A]\nk=v\n; note\n[B]\n"},
      {"add to the first of two same sections", "[A]\nk=1\n[a]\nx=2\n", "A", "x", "3",
       "[A]\nk=1\nx=3\n[a]\nx=2\n"},
      {"add after a last line without break", "[A]\r\nk=1", "A", "y", "2", "[A]\r\nk=1\r\ny=2\r\n"},
      {"add a section at the end", "[A]\nk=1\n", "B", "k", "v", "[A]\nk=1\n[B]\nk=v\n"},
      // A carriage return alone at the end is completed, not doubled: the
      // last value reads back as it did.
      {"add after a last line ending in a return", "[A]\r\nk=1\r", "A", "y", "2", "[A]\r\nk=1\r\ny=2\r\n"},
      {"add a section after a return at the end", "[A]\r\nk=1\r", "B", "y", "2", "[A]\r\nk=1\r\n[B]\r\ny=2\r\n"},
      {"add a section after a comment without break", "; only a comment", "S", "k", "v",
       "; only a comment\r\n[S]\r\nk=v\r\n"},
      {"new file", nullptr, "juNum:1", "count( 0 )", "1", "[juNum:1]\r\ncount( 0 )=1\r\n"},
      {"empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"empty value", "[S]\nk=v\n", "S", "k", "", "[S]\nk=\n"},
      {"mixed endings kept", "[A]\r\nk=1\n[B]\r\n", "A", "y", "2", "[A]\r\nk=1\ny=2\r\n[B]\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove(ini_.INIFileName);
    if (c.before) Put(c.before);
    // Success also requires that the temporary file has been renamed or removed.
    EXPECT_TRUE(ini_.WriteIniKey(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(Contents(), c.after) << c.name;
    EXPECT_FALSE(TempExists()) << c.name;
  }
}

// Several keys of a section with one replacement leave the bytes that one
// WriteIniKey per key, in order, leaves.
TEST_F(IniFileTest, ManyKeysAtOnceLeaveTheBytesOfOneWriteEach) {
  // "K" names the same key as "k", so its 3 replaces the 1. "bad=key" is refused, and "z" with an
  // empty value is still written.
  const std::vector<IniEntry> entries = {{"k", "1"}, {"y", "2"}, {"K", "3"}, {"bad=key", "x"}, {"z", ""}};
  const char* befores[] = {
      nullptr,
      "",
      "; only a comment",
      "[A]\r\nk=1",
      "[A]\nk=1\nx=1\n\n; about B\n[B]\nk=b\n",
      "[B]\n[a]\nk=0\n[A]\nq=1\n",
      "[A]\r\nk=1\n[B]\r\n",
      "\xEF\xBB\xBF[A]\nk=0\n",
  };
  // For each starting file, the bytes left by one WriteIniKey per entry are the expected result
  // for a single WriteIniKeys call from the same start.
  for (const char* before : befores) {
    SCOPED_TRACE(before ? before : "no file");
    fs::remove(ini_.INIFileName);
    if (before) Put(before);
    for (const IniEntry& e : entries) ini_.WriteIniKey("A", e.key, e.value);
    const std::string one_by_one = Contents();
    fs::remove(ini_.INIFileName);
    if (before) Put(before);
    // false reports the refused entry; the valid entries are still stored.
    EXPECT_FALSE(ini_.WriteIniKeys("A", entries));  // "bad=key" is refused, the rest written
    EXPECT_EQ(Contents(), one_by_one);
    EXPECT_FALSE(TempExists());
  }
  // Worked example: the missing break after "k=1" is completed with "\r\n", "K" then turns k into
  // 3, y and z are appended, and bad=key is skipped.
  Put("[A]\r\nk=1");
  EXPECT_FALSE(ini_.WriteIniKeys("A", entries));
  EXPECT_EQ(Contents(), "[A]\r\nk=3\r\ny=2\r\nz=\r\n");
  // Nothing to store leaves the file alone.
  EXPECT_TRUE(ini_.WriteIniKeys("A", {}));
  // An invalid section name refuses every entry and leaves the file as it was.
  EXPECT_FALSE(ini_.WriteIniKeys("bad]", entries));
  EXPECT_EQ(Contents(), "[A]\r\nk=3\r\ny=2\r\nz=\r\n");
}

// An editor's UTF-8 byte-order mark before the first section hides
// nothing, and a write keeps it.
TEST_F(IniFileTest, AByteOrderMarkIsNotPartOfTheFirstLine) {
  // The mark is skipped only at byte 0, both by GetIniKey and by the object Read returns.
  Put("\xEF\xBB\xBF[Phrase1]\r\nnum=2\r\n1=a\r\n");
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "2");
  EXPECT_EQ(ini_.Read().GetIniKey("phrase1", "1"), "a");
  ASSERT_TRUE(ini_.WriteIniKey("Phrase1", "2", "b"));
  EXPECT_EQ(Contents(), "\xEF\xBB\xBF[Phrase1]\r\nnum=2\r\n1=a\r\n2=b\r\n");
  // Only at the very start: elsewhere those bytes are text.
  Put("\r\n\xEF\xBB\xBF[Phrase1]\r\nnum=2\r\n");
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "");
}

TEST_F(IniFileTest, AFileTheWriteCreatesIsReadableByItsOwnerOnly) {
  // Under umask 022 a plain create would give 0644, so 0600 shows that the write sets the mode
  // itself. The mask is restored before any assertion so a failure cannot leak it into later
  // tests.
  const mode_t old_mask = umask(022);
  const bool written = ini_.WriteIniKey("S", "k", "v");
  umask(old_mask);
  ASSERT_TRUE(written);
  struct stat st;
  ASSERT_EQ(stat(ini_.INIFileName.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(IniFileTest, WrittenValuesReadBack) {
  ASSERT_TRUE(ini_.WriteIniKey("juNum:3", "count( 0 )", "27"));
  ASSERT_TRUE(ini_.WriteIniKey("juNum:3", "count( 0 )( 0 )", "   房间条数:  5"));
  ASSERT_TRUE(ini_.WriteIniKey("juNum:3", "count( 4 )( 0 )", "最终分：1200金币"));
  ASSERT_TRUE(ini_.WriteIniKey("juNum:3", "count( 0 )", "28"));
  EXPECT_EQ(ini_.GetIniKey("juNum:3", "count( 0 )"), "28");
  EXPECT_EQ(ini_.GetIniKey("juNum:3", "count( 0 )( 0 )"), "房间条数:  5");
  EXPECT_EQ(ini_.GetIniKey("JUNUM:3", "COUNT( 4 )( 0 )"), "最终分：1200金币");
  EXPECT_EQ(ini_.GetIniKey("juNum:4", "count( 0 )"), "");
}

TEST_F(IniFileTest, TextIsStoredAsGbk) {
  // The section and key are converted to GBK as well as the value.
  ASSERT_TRUE(ini_.WriteIniKey("中", "文", "中文"));
  EXPECT_EQ(Contents(), "[\xD6\xD0]\r\n\xCE\xC4=" + kZhongWenGbk + "\r\n");
  // A section name whose GBK holds a "]" trail byte is stored and found.
  ASSERT_TRUE(ini_.WriteIniKey("癩", "k", "1"));
  // The second write must find the existing section whose name ends in a "]" trail byte and
  // replace k, not append a second section.
  ASSERT_TRUE(ini_.WriteIniKey("癩", "k", "2"));
  EXPECT_EQ(ini_.GetIniKey("癩", "k"), "2");
  EXPECT_EQ(Contents(), "[\xD6\xD0]\r\n\xCE\xC4=" + kZhongWenGbk + "\r\n[" + kLaiGbk + "]\r\nk=2\r\n");
}

TEST_F(IniFileTest, ReadsAreCutAt1023Bytes) {
  // 1022 plus one character reaches the 1023 limit. In the double-byte cases, 1021 a's plus 中 is
  // exactly 1023 bytes, while 1022 a's leave room for only one byte of 中, so the whole character
  // is dropped.
  const std::string a1022(1022, 'a');
  struct Case {
    const char* name;
    std::string stored;
    std::string expected;
  } cases[] = {
      {"exactly 1023", a1022 + "b", a1022 + "b"},
      {"one too many", a1022 + "bc", a1022 + "b"},
      {"leading blanks not counted", "  \t" + a1022 + "bc", a1022 + "b"},
      {"double-byte character fits", a1022.substr(1) + kZhongWenGbk, a1022.substr(1) + "中"},
      {"double-byte character split by the cut is dropped", a1022 + kZhongWenGbk, a1022},
      {"cut ending in a blank keeps it", a1022 + " b", a1022 + " "},
  };
  for (const auto& c : cases) {
    Put("[S]\nk=" + c.stored + "\n");
    EXPECT_EQ(ini_.GetIniKey("S", "k"), c.expected) << c.name;
  }
  // Writing stores a long value whole; only the read is cut.
  const std::string long_value(2000, 'x');
  // Writing has no length limit: all 2000 bytes go to disk, and only the read returns the first
  // 1023.
  ASSERT_TRUE(ini_.WriteIniKey("S", "k", long_value));
  EXPECT_EQ(Contents(), "[S]\nk=" + long_value + "\n");
  EXPECT_EQ(ini_.GetIniKey("S", "k"), long_value.substr(0, 1023));
}

// Refused: values holding CR, LF or NUL; keys containing '=' or a line break, keys starting with
// '[' or ';', and empty or blank keys; sections containing ']', a line break or NUL, and empty
// sections. Each refusal must leave the file byte for byte unchanged.
TEST_F(IniFileTest, WhatCannotBeStoredIsRefused) {
  const std::string before = "[S]\r\nk=1\r\n";
  struct Case {
    std::string section;
    std::string key;
    std::string value;
  } cases[] = {
      {"S", "k", "x\r\n[Evil]\r\nk=1"},
      {"S", "k", "x\nj=2"},
      {"S", "k", "x\rj=2"},
      {"S", "k", std::string("x\0y", 3)},
      {"S", "k=j", "1"},
      {"S", "[k", "1"},
      {"S", ";k", "1"},
      {"S", "", "1"},
      {"S", "  ", "1"},
      {"S", "k\nj", "1"},
      {"S]x", "k", "1"},
      {"", "k", "1"},
      {"S\n[T", "k", "1"},
      {std::string("S\0", 2), "k", "1"},
  };
  for (const auto& c : cases) {
    Put(before);
    EXPECT_FALSE(ini_.WriteIniKey(c.section, c.key, c.value)) << c.section << " / " << c.key;
    EXPECT_EQ(Contents(), before) << c.section << " / " << c.key;
  }
  // The value that tried to inject an [Evil] section did not create one.
  EXPECT_EQ(ini_.GetIniKey("Evil", "k"), "");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile) {
  const std::string before = "[S]\r\nk=1\r\n";
  Put(before);

  // The temporary file cannot be created.
  fs::create_directory(ini_.INIFileName + ".tmp");
  EXPECT_FALSE(ini_.WriteIniKey("S", "k", "2"));
  EXPECT_EQ(Contents(), before);
  fs::remove(ini_.INIFileName + ".tmp");

  // The disk fills up while the new text is written.
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  // The file-size limit would otherwise raise SIGXFSZ and kill the test. Ignoring it makes the
  // oversized write fail with an error, which the write must report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = ini_.WriteIniKey("S", "k", std::string(1000, 'x'));
  // Limit and handler are restored before any expectation, so a failure cannot leave them set.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(Contents(), before);
  EXPECT_FALSE(TempExists());

  // The directory does not exist.
  ini_.INIFileName = dir_ + "/missing/info.kb";
  EXPECT_FALSE(ini_.WriteIniKey("S", "k", "2"));
  // A missing parent directory is not created.
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

TEST_F(IniFileTest, PermissionsThatForbidTheWriteLeaveTheOldFile) {
  // Root ignores mode bits, so these failures could not happen.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::string before = "[S]\r\nk=1\r\n";
  Put(before);
  // An old file that cannot be read is not replaced by one holding only the
  // new key.
  ASSERT_EQ(chmod(ini_.INIFileName.c_str(), 0200), 0);
  EXPECT_FALSE(ini_.WriteIniKey("S", "j", "2"));
  // Readable again, so Contents can check it.
  ASSERT_EQ(chmod(ini_.INIFileName.c_str(), 0600), 0);
  EXPECT_EQ(Contents(), before);
  // A directory that cannot be written.
  ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
  EXPECT_FALSE(ini_.WriteIniKey("S", "k", "2"));
  // Restored so Contents and TearDown work.
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  EXPECT_EQ(Contents(), before);
}

// A replacement keeps the old file's 0640 mode rather than using 0600. It also overwrites the
// stale ".tmp" left from an earlier run and removes it afterwards.
TEST_F(IniFileTest, ReplacementKeepsPermissionsAndOverwritesAStaleTemporary) {
  Put("[S]\nk=1\n");
  ASSERT_EQ(chmod(ini_.INIFileName.c_str(), 0640), 0);
  std::ofstream(ini_.INIFileName + ".tmp") << "left over from a crash";
  ASSERT_TRUE(ini_.WriteIniKey("S", "k", "2"));
  EXPECT_EQ(Contents(), "[S]\nk=2\n");
  EXPECT_FALSE(TempExists());
  struct stat st;
  ASSERT_EQ(stat(ini_.INIFileName.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace tess
