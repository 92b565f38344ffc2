// The trace file: private to its owner, appended line by line, with secret
// bytes masked unless it was opened to show them.
#include "platform/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tess {
namespace {

class TraceTest : public testing::Test {
 protected:
  // Deletes the temporary directory and everything in it after each test, so no trace file carries
  // over between tests.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Contents() const {
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  mode_t Mode() const {
    struct stat st {};
    EXPECT_EQ(stat(path_.c_str(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits, so
    // the mode compares directly with values like 0600.
    return st.st_mode & 07777;
  }

  std::string dir_ = test::MakeTempDir("trace");
  std::string path_ = dir_ + "/trace.jsonl";
  VirtualClock clock_;
};

TEST_F(TraceTest, TheFileIsCreatedReadableByItsOwnerOnly) {
  // A umask of 022 alone would give 0644, so getting 0600 shows the trace restricts the mode
  // itself; the old mask is restored afterwards.
  const mode_t old_mask = umask(022);
  {
    Trace trace(clock_, path_);
    trace.Exit("first");
  }
  umask(old_mask);
  EXPECT_EQ(Mode(), 0600u);
  // An existing file is appended to and keeps its permissions.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  {
    Trace trace(clock_, path_);
    trace.Exit("second");
  }
  EXPECT_EQ(Mode(), 0640u);
  // Both lines have ms 0 because the virtual clock never advances.
  EXPECT_EQ(Contents(), "{\"ms\":0,\"ev\":\"exit\",\"why\":\"first\"}\n{\"ms\":0,\"ev\":\"exit\",\"why\":\"second\"}\n");
}

TEST_F(TraceTest, SecretBytesAreMaskedUnlessShown) {
  const std::vector<uint8_t> bytes = {0x01, 0x04, 'u', 's', 'e', 'r', 0x03, 'p', 'w', '!'};
  struct Case {
    bool show;
    SecretBytes secret;
    const char* hex;
  } cases[] = {
      {false, {7, 10}, "0104757365720" "32a2a2a"},
      {true, {7, 10}, "010475736572037077" "21"},
      {false, {}, "010475736572037077" "21"},
      {false, {0, 1}, "2a0475736572037077" "21"},
  };
  for (const Case& c : cases) {
    // Removing the file first leaves only this case's line to compare.
    std::filesystem::remove(path_);
    {
      Trace trace(clock_, path_, c.show);
      trace.Bytes("proxy_send", bytes, c.secret);
    }
    EXPECT_EQ(Contents(), std::string("{\"ms\":0,\"ev\":\"proxy_send\",\"hex\":\"") + c.hex + "\"}\n")
        << c.show << " " << c.secret.begin;
  }
}

}  // namespace
}  // namespace tess
