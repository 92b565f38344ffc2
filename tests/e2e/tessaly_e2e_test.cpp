// The real program, started as the lobby starts it: a child process with a
// 13-field command line, no display and no sound card, talking to the
// scripted server and to a fake lobby window in a private runtime folder.
// It runs on real time, so it waits for one keep-alive only.
#include <signal.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "support/child_process.h"
#include "support/fake_lobby.h"
#include "support/scripted_server.h"
#include "support/temp_dir.h"

namespace tess::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> TraceLines(const std::string& path, const std::string& ev) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  const std::string needle = "\"ev\":\"" + ev + "\"";
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) lines.push_back(line);
  return lines;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class RealClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runtime_dir.empty());
    ASSERT_FALSE(home_dir.empty());
    chmod(runtime_dir.c_str(), 0700);
    // The fake lobby binds its window in this process's runtime folder.
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    lobby = std::make_unique<FakeLobby>("Orvane");
    ASSERT_TRUE(lobby->Bound());
    ASSERT_NE(server.Port(), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir, ignored);
    std::filesystem::remove_all(home_dir, ignored);
  }

  ChildOptions Program(const std::string& command_line) const {
    ChildOptions o;
    o.argv = {TESSALY_BINARY, command_line};
    o.env = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"TESSALY_MESSAGEBOX", "auto"},
             {"TESSALY_TRACE", trace_path},    {"TESSALY_HOME", home_dir},   {"XDG_RUNTIME_DIR", runtime_dir}};
    return o;
  }

  std::string runtime_dir = MakeTempDir("e2e-run");
  std::string home_dir = MakeTempDir("e2e-home");
  std::string trace_path = home_dir + "/trace.jsonl";
  std::unique_ptr<FakeLobby> lobby;
  ScriptedServer server;
};

TEST_F(RealClient, LogsInKeepsTheLinkAliveAndEndsWhenTheLobbyAndLinkAreGone) {
  const std::string line = "alice$k3y-77$127.0.0.1$" + std::to_string(server.Port()) +
                           "$一号房间$0$proxy.example$1080$pu$pw$0$Other$Cap$";
  ChildProcess child;
  ASSERT_TRUE(child.Start(Program(line)));

  // The login, byte for byte.
  ASSERT_TRUE(server.WaitForPackets(1, 10s)) << "no login";
  PacketBytes login{};
  login[3] = 18;
  std::memcpy(login.data() + 16, "alice", 5);
  std::memcpy(login.data() + 32, "k3y-77", 6);
  EXPECT_EQ(Encode(server.Received()[0]), login);

  // Accepted; the keep-alive echoes the tag of the answer.
  ServerPacket answer;
  answer.type = 18;
  answer.value = {0, 8, 0, 1};
  answer.tag = {0x5A, 0xA5};
  ASSERT_TRUE(server.Send(answer));
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.WaitForPackets(2, 8s)) << "no keep-alive";
  const auto waited = std::chrono::steady_clock::now() - answered;
  EXPECT_GT(waited, 4500ms);
  ServerPacket keep_alive = server.Received()[1];
  EXPECT_EQ(keep_alive.type, 24);
  EXPECT_EQ(keep_alive.seat, 0);
  EXPECT_EQ(keep_alive.value, (std::array<int16_t, 4>{}));
  EXPECT_EQ(keep_alive.tag, (std::array<uint8_t, 2>{0x5A, 0xA5}));

  // The lobby goes away, then the link: the link watch ends the program.
  lobby->Close();
  server.CloseClient();
  EXPECT_EQ(child.WaitExit(5000), 0) << "the client did not end by itself";

  std::vector<std::string> sent = TraceLines(trace_path, "send");
  ASSERT_GE(sent.size(), 2u);
  EXPECT_NE(sent[0].find("\"hex\":\"00000012"), std::string::npos) << "the login goes first: " << sent[0];
  EXPECT_EQ(TraceLines(trace_path, "recv").size(), 1u);
  std::vector<std::string> status_lines = TraceLines(trace_path, "status");
  EXPECT_TRUE(AnyContains(status_lines, "正在连接服务器..."));
  EXPECT_TRUE(AnyContains(status_lines, "连接服务器成功！"));
  std::vector<std::string> exits = TraceLines(trace_path, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_NE(exits[0].find("lobby"), std::string::npos) << exits[0];
  // The lobby heard the connect notice and the first accepted login.
  std::vector<uint32_t> numbers = lobby->Numbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 22u), numbers.end());
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 771u), numbers.end());
}

// The trace and the lock file are the user's alone, and the trace shows the
// login key masked unless the user asks for it (TESSALY_TRACE_SECRETS=show).
TEST_F(RealClient, TheTraceIsPrivateAndShowsTheLoginKeyOnlyWhenAsked) {
  const std::string line = "alice$k3y-77$127.0.0.1$" + std::to_string(server.Port()) + "$Room$0$$0$$$0$$$";
  const std::string key_hex = "6b33792d3737";  // "k3y-77"
  for (const bool show : {false, true}) {
    SCOPED_TRACE(show ? "shown" : "masked");
    std::filesystem::remove(trace_path);
    ChildOptions o = Program(line);
    if (show) o.env.push_back({"TESSALY_TRACE_SECRETS", "show"});
    ChildProcess child;
    ASSERT_TRUE(child.Start(o));
    ASSERT_TRUE(server.WaitForPackets(show ? 2 : 1, 10s)) << "no login";
    ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
    EXPECT_EQ(child.WaitExit(5000), 0);
    EXPECT_EQ(server.Received().back().TextAt(32, 100), "k3y-77");  // the server gets the key itself

    const std::vector<std::string> sent = TraceLines(trace_path, "send");
    ASSERT_FALSE(sent.empty());
    const std::string login_hex = sent[0].substr(sent[0].find("\"hex\":\"") + 7, 2 * 272);
    EXPECT_EQ(login_hex.substr(32, 10), "616c696365") << "the account stays";
    EXPECT_EQ(login_hex.substr(64, 12), show ? key_hex : "2a2a2a2a2a2a");
    std::ifstream in(trace_path);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(whole.find(key_hex) != std::string::npos, show);
    for (const std::string& file : {trace_path, home_dir + "/tessaly.lock"}) {
      struct stat st {};
      ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 077, 0u) << file;
    }
  }
}

// A lobby channel folder that others can write is not used: the program
// ends at once, saying why, before it posts anything or connects.
TEST_F(RealClient, ALobbyChannelFolderOthersCanWriteEndsItWithTheReason) {
  const std::string folder = runtime_dir + "/tessaly";
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const std::string line = "alice$k3y-77$127.0.0.1$" + std::to_string(server.Port()) + "$Room$0$$0$$$0$$$";
  ChildProcess child;
  ChildOptions o = Program(line);
  o.quiet_stderr = true;
  ASSERT_TRUE(child.Start(o));
  EXPECT_EQ(child.WaitExit(10000), 0);
  const std::vector<std::string> exits = TraceLines(trace_path, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_NE(exits[0].find("the lobby channel folder " + folder + " can be written by others (mode 0777)"),
            std::string::npos)
      << exits[0];
  EXPECT_EQ(server.ReceivedCount(), 0u);
  EXPECT_TRUE(lobby->Numbers().empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "/win-54657373616c79"));
}

// The history file under SIGKILL: the client is killed again and again
// while it writes a settled hand's entry on top of the entries of earlier
// hands (a large file, so that the write takes a while). Each kill comes the
// moment a chosen step of the write shows in the folder, at once or a little
// later. Afterwards the file holds every earlier entry unchanged and the new
// entry whole or not at all; a temporary file left by a kill harms nothing.
TEST_F(RealClient, KilledWhileWritingTheHistoryItLosesAndTearsNoEntry) {
  const std::string history = home_dir + "/info.kb";
  std::string earlier;
  for (int hand = 1; earlier.size() < (2u << 20); ++hand) {
    earlier += "[juNum:" + std::to_string(hand) + "]\r\n";
    for (int k = 0; k < 8; ++k) {
      const std::string count = "count( " + std::to_string(k) + " )";
      earlier += count + "=2\r\n" + count + "( 0 )=hand " + std::to_string(hand) + "\r\n" + count + "( 1 )=" +
                 Utf8ToGbk("最终分：" + std::to_string(hand) + "金币") + "\r\n";
    }
  }
  // The drawn hand's entry: hand 0, since no new-hand message comes first.
  std::string entry = "[juNum:0]\r\n";
  for (int k = 0; k < 8; ++k) {
    const std::string count = "count( " + std::to_string(k) + " )";
    entry += count + "=1\r\n" + count + "( 0 )=" + Utf8ToGbk(k < 4 ? "      黄  庄" : "最终分：0金币") + "\r\n";
  }
  struct Kill {
    const char* when;
    uint32_t event;
    const char* file;
    int delay_us;
  };
  const Kill kills[] = {
      {"the temporary file made", IN_CREATE, "info.kb.tmp", 0},
      {"the temporary file made", IN_CREATE, "info.kb.tmp", 300},
      {"the temporary file written", IN_CLOSE_WRITE, "info.kb.tmp", 0},
      {"the temporary file written", IN_CLOSE_WRITE, "info.kb.tmp", 300},
      {"the file replaced", IN_MOVED_TO, "info.kb", 0},
      {"the file replaced", IN_MOVED_TO, "info.kb", 300},
  };
  const std::string line = "alice$k3y-77$127.0.0.1$" + std::to_string(server.Port()) + "$Room$0$$0$$$0$$$";
  ServerPacket accepted;
  accepted.type = 18;
  accepted.value = {0, 8, 0, 1};
  int before_rename = 0;
  for (const Kill& k : kills) {
    SCOPED_TRACE(std::string(k.when) + " +" + std::to_string(k.delay_us) + " us");
    std::ofstream(history, std::ios::binary | std::ios::trunc) << earlier;
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, home_dir.c_str(), k.event), 0);

    ChildProcess child;
    ASSERT_TRUE(child.Start(Program(line)));
    const size_t received = server.ReceivedCount();
    ASSERT_TRUE(server.WaitForPackets(received + 1, 10s)) << "no login";
    ASSERT_TRUE(server.Send(accepted));
    // Four results of nothing: a drawn hand, settled and written at once.
    for (uint8_t seat : {1, 2, 4, 8}) {
      ServerPacket result;
      result.type = 9;
      result.seat = seat;
      result.value = {0, 1, 0, 0};
      ASSERT_TRUE(server.Send(result));
    }
    bool seen = false;
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!seen && std::chrono::steady_clock::now() < give_up) {
      pollfd p{watch, POLLIN, 0};
      poll(&p, 1, 100);
      alignas(inotify_event) char buf[4096];
      const ssize_t n = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if ((e->mask & k.event) && e->len > 0 && std::string(e->name) == k.file) seen = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    if (seen) {
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(k.delay_us);
           std::chrono::steady_clock::now() < until;) {
      }
    }
    kill(child.Pid(), SIGKILL);
    child.WaitExit(5000);
    close(watch);
    ASSERT_TRUE(seen) << "the write never came to that step";

    std::ifstream in(history, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(after == earlier || after == earlier + entry)
        << "torn or lost: " << after.size() << " bytes, " << earlier.size() << " before, the entry "
        << entry.size() << "; the end: " << after.substr(after.size() - std::min<size_t>(after.size(), 200));
    before_rename += after == earlier;
  }
  // Some kill came before the new file was in place.
  EXPECT_GT(before_rename, 0);
}

// Told to stop, the program ends through its own exit path: the trace's
// last line says why.
TEST_F(RealClient, ATerminationSignalEndsItWithAnExitLine) {
  const std::string line = "alice$k3y-77$127.0.0.1$" + std::to_string(server.Port()) + "$Room$0$$0$$$0$$$";
  ChildProcess child;
  ASSERT_TRUE(child.Start(Program(line)));
  ASSERT_TRUE(server.WaitForPackets(1, 10s)) << "no login";
  ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
  EXPECT_EQ(child.WaitExit(5000), 0);
  std::ifstream in(trace_path);
  std::string last;
  for (std::string l; std::getline(in, l);) last = l;
  EXPECT_NE(last.find("\"ev\":\"exit\""), std::string::npos) << last;
  EXPECT_NE(last.find("signal"), std::string::npos) << last;
}

}  // namespace
}  // namespace tess::test
