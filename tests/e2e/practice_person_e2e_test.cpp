// The practice table as a person plays it, through its launcher
// (practice/launch.sh) and the built programs: options outside their range
// stop it at once; every client's folder gets the shipped phrases; a
// person's window on a private X display (no window manager) gets the
// table's login answer, shows the phrases, and leaves through the exit
// button or the game's goodbye with real clicks, which ends the practice:
// the launcher prints its summary and exits, and no process it started is
// left. Real time; every wait is bounded.
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "practice/wall_setup.h"
#include "support/child_process.h"
#include "support/client_harness.h"
#include "support/temp_dir.h"
#include "support/trace_packets.h"
#include "support/x_display.h"

namespace tess::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using practice::Tile;

constexpr int kStartMs = 30000;  // the launcher's start: server, four stand-ins, four clients
constexpr int kEndMs = 8000;     // from the person's last click to the launcher's exit
const char* const kGoodbye = "练习结束，谢谢参与！";

// First hands by server seat (client N holds seat (N + 3) mod 4): the
// person, at seat 3, holds pairs of the honours the dealer and the next
// seat let go first, so offers to claim them come between the person's own
// turns.
const std::array<std::vector<Tile>, 4> kPairsOfHonours = {
    std::vector<Tile>{0x21, 0x22, 0x23, 0x41, 0x42, 0x43, 0x81, 0x82, 0x83, 0x11, 0x12, 0x13, 0x14},
    {0x24, 0x25, 0x26, 0x44, 0x45, 0x46, 0x84, 0x85, 0x86, 0x15, 0x16, 0x17, 0x11},
    {0x27, 0x28, 0x29, 0x47, 0x48, 0x49, 0x87, 0x88, 0x89, 0x12, 0x13, 0x14, 0x15},
    {0x11, 0x11, 0x17, 0x17, 0x12, 0x12, 0x13, 0x13, 0x14, 0x14, 0x15, 0x15, 0x16}};

// Fast timings for a table that must not take long, with three automatic
// clients at the other seats (the wall files place the hands by the order
// in which the clients log in: the person holds server seat 3), the whole
// table on a clock four times as fast.
const std::vector<std::string> kQuickTable = {"--opponents", "clients", "--seed",   "3",   "--dice-ms",    "300",
                                              "--deal-ms",   "300",     "--pace-ms", "300", "--time-scale", "4"};

class PracticePersonTest : public testing::Test {
 protected:
  void TearDown() override {
    if (group > 0) kill(-group, SIGKILL);  // nothing may outlive a failed test
    launcher.Stop();
    x.Stop();
    for (const std::string& dir : unwritable) RunProgram({"chattr", "-i", dir}, true);
    if (!HasFailure()) std::filesystem::remove_all(out);
    else std::printf("practice person e2e: output kept in %s\n", out.c_str());
  }

  // The launcher with `args` after its build folder and --out, `env`
  // added; its standard output and error merged into Lines().
  bool Launch(std::vector<std::string> args, const Env& env) {
    std::vector<std::string> argv = {"/bin/bash", "-c", "exec \"$0\" \"$@\" 2>&1", TESSALY_LAUNCHER,
                                     TESSALY_BUILD_DIR, "--out", out};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!launcher.Start(ChildOptions{argv, env, false, true, false})) return false;
    group = launcher.Pid();
    return true;
  }

  // Reads the launcher's output until a line starting with `prefix` has
  // come (true) or `ms` passed or the output ended.
  bool Said(const std::string& prefix, int ms) {
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (!Line(prefix).empty()) return true;
      if (Steady::now() >= end) return false;
      if (!launcher.WaitForLine("\x01", 100) && !launcher.Running()) return !Line(prefix).empty();
    }
  }
  std::string Line(const std::string& prefix) const {
    for (const std::string& l : launcher.Lines())
      if (l.rfind(prefix, 0) == 0) return l;
    return "";
  }
  std::string Output() const {
    std::string all;
    for (const std::string& l : launcher.Lines()) all += l + "\n";
    return all;
  }

  // The launcher's exit status within `ms`, its remaining output read.
  std::optional<int> Ended(int ms) {
    const std::optional<int> status = launcher.WaitExit(ms);
    if (status) launcher.WaitForLine("\x01", 1000);  // to the end of its output
    return status;
  }

  // No process of the launcher's group is left (polled for a second: the
  // last ones may be on their way out).
  bool NothingLeft() const {
    for (int i = 0; i < 20; ++i) {
      if (kill(-group, 0) != 0 && errno == ESRCH) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // `dir` made so that not even root may create a file in it (the
  // immutable attribute); false where the file system has no such thing.
  bool MakeUnwritable(const std::string& dir) {
    std::filesystem::create_directories(dir);
    if (RunProgram({"chattr", "+i", dir}, true) != 0) return false;
    unwritable.push_back(dir);
    std::ofstream probe(dir + "/probe");
    return !probe;
  }

  std::string out = MakeTempDir("practice-person") + "/out";
  ChildProcess launcher;
  pid_t group = 0;
  XDisplay x;
  std::vector<std::string> unwritable;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PracticePersonTest, AnOptionOutOfItsRangeStopsTheLauncherBeforeAnythingStarts) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--hands", "0"}, "practice: --hands takes a number 1-999999"},
      {{"--turn-seconds", "99"}, "practice: --turn-seconds takes a number 1-15"},
      {{"--turn-seconds", "0"}, "practice: --turn-seconds takes a number 1-15"},
      {{"--watch", "7"}, "practice: --watch takes a client number 0-3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args[0] + " " + k.args[1]);
    const size_t before = launcher.Lines().size();
    ASSERT_TRUE(Launch(k.args, {{"DISPLAY", ""}}));
    EXPECT_EQ(Ended(5000), 2);
    EXPECT_EQ(std::vector<std::string>(launcher.Lines().begin() + static_cast<long>(before), launcher.Lines().end()),
              std::vector<std::string>{k.said});
    EXPECT_FALSE(std::filesystem::exists(out)) << "the output folder was made";
    EXPECT_TRUE(NothingLeft());
  }
}

// The login answer carries the turn time in four bits: the server refuses
// what it cannot send and the client takes 15, the longest, as it is.
TEST_F(PracticePersonTest, TheServerTakesATurnTimeOf1To15Only) {
  for (const char* seconds : {"0", "16", "-1", "abc", "4294967311"}) {
    SCOPED_TRACE(seconds);
    ChildProcess server;
    ASSERT_TRUE(server.Start(ChildOptions{
        {"/bin/bash", "-c", "exec \"$0\" \"$@\" 2>&1", TESSALY_PRACTICE_SERVER, "--port", "0", "--turn-seconds", seconds},
        {}, false, true, false}));
    EXPECT_EQ(server.WaitExit(5000), 2);
    server.WaitForLine("\x01", 1000);  // to the end of its output
    ASSERT_EQ(server.Lines().size(), 1u);
    EXPECT_NE(server.Lines()[0].find("--turn-seconds takes 1-15"), std::string::npos) << server.Lines()[0];
  }

  ChildProcess server;
  ASSERT_TRUE(server.Start(ChildOptions{
      {TESSALY_PRACTICE_SERVER, "--port", "0", "--turn-seconds", "15", "--timeout-limit", "0"}, {}, false, true, false}));
  ASSERT_TRUE(server.WaitForLine("\x01", 3000) || !server.Lines().empty());
  std::istringstream first(server.Lines().at(0));
  std::string word, port;
  first >> word >> port;
  ASSERT_EQ(word, "listening");
  ClientHarness h;
  ASSERT_TRUE(h.Start("player$practice$127.0.0.1$" + port + "$练习桌$0$$0$$$0$$$"));
  // The server answers in real time; the client's clock is the test's.
  const auto end = Steady::now() + 10s;
  while (!h.client->tick.TurnTimerAllowed && !h.ended && Steady::now() < end) {
    h.RunFor(50);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(h.client->tick.TurnTimerAllowed) << "the login was not accepted";
  EXPECT_EQ(h.client->tick.TurnSeconds, 15);
  EXPECT_EQ(h.client->tick.TimeoutLimit, 0);
}

// Headless, with a spectator: the shipped chat.ini reaches every client's
// folder, a person's own copy stays as it is, and a folder that takes no
// file is reported while the table starts all the same; Ctrl+C then ends
// everything with the summary.
TEST_F(PracticePersonTest, TheShippedPhrasesReachEveryClientsFolder) {
  const std::string mine = "[Phrase1]\r\nnum=1\r\n1=my own phrase\r\n";
  std::filesystem::create_directories(out + "/table/seat0");
  std::ofstream(out + "/table/seat0/chat.ini") << mine;
  const bool seat2_unwritable = MakeUnwritable(out + "/table/seat2");

  ASSERT_TRUE(Launch({"--headless", "--watch", "1", "--seed", "3"}, {{"DISPLAY", ""}}));
  ASSERT_TRUE(Said("practice: playing on port", kStartMs)) << Output();
  const std::string shipped = FileText(std::string(TESSALY_BUILD_DIR) + "/src/chat.ini");
  ASSERT_FALSE(shipped.empty());
  for (const char* folder : {"seat1", "seat3", "watch"})
    EXPECT_EQ(FileText(out + "/table/" + folder + "/chat.ini"), shipped) << folder;
  EXPECT_EQ(FileText(out + "/table/seat0/chat.ini"), mine) << "the person's own copy was replaced";
  if (seat2_unwritable)
    EXPECT_EQ(Line("practice: cannot copy chat.ini"),
              "practice: cannot copy chat.ini into " + out + "/table/seat2; that client's quick phrases stay empty");
  else
    EXPECT_EQ(FileText(out + "/table/seat2/chat.ini"), shipped);

  // Ctrl+C in a terminal reaches the whole foreground group.
  kill(-group, SIGINT);
  EXPECT_EQ(Ended(kEndMs), 130);
  EXPECT_EQ(Line("practice: 0 hands"), "practice: 0 hands played; totals in coins: you +0, bot 1 +0, bot 2 +0, bot 3 +0");
  EXPECT_EQ(Line("practice: the table's output"), "practice: the table's output is in " + out);
  EXPECT_TRUE(NothingLeft());
}

// A person's table on a private X display with no window manager: the
// person's window, found by its title, and its scene.
class PersonAtTheTable : public PracticePersonTest {
 protected:
  void SetUp() override {
    if (!x.Available()) GTEST_SKIP() << "needs Xvfb and xdotool on the PATH (Debian packages xvfb, xdotool)";
    ASSERT_TRUE(x.Start());
  }

  // The launcher on the display; true once the person's window shows.
  bool Seat(std::vector<std::string> args) {
    if (!Launch(args, {{"DISPLAY", x.Name()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"},
                       {"TESSALY_AUDIO", "silent"}}) ||
        !Said("practice: playing on port", kStartMs))
      return false;
    window = x.FindWindow({"--name", "^Tessaly$"});
    const RunResult pid = x.Xdotool({"getwindowpid", window});
    if (window.empty() || pid.status != 0 || pid.lines.empty()) return false;
    person = static_cast<pid_t>(std::stol(pid.lines.front()));
    return true;
  }

  // The quick table's options, `args`, and a wall file for the first hand:
  // `hands` by server seat (the dealer: seat 0, the first client to log
  // in, with `dealer_extra` its fourteenth), the nine of dots wild.
  std::vector<std::string> WithWall(const std::vector<std::string>& args, const std::array<std::vector<Tile>, 4>& hands,
                                    Tile dealer_extra) {
    practice::test::WallPlan plan;
    plan.hands = hands;
    plan.dealer_extra = dealer_extra;
    plan.back = {0x88};
    std::filesystem::create_directories(out);
    std::ofstream(out + "/walls.txt") << practice::test::WallLine(practice::test::ArrangeWall(plan, 0)) << "\n";
    std::vector<std::string> all = kQuickTable;
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--wall-file");
    all.push_back(out + "/walls.txt");
    return all;
  }

  JsonValue SceneWhen(const std::function<bool(const JsonValue&)>& done, int timeout_ms = 10000) const {
    return test::SceneWhen(person, out + "/scene0.json", done, timeout_ms);
  }
  static bool Visible(const JsonValue& scene, const char* form) {
    const JsonValue* f = FindForm(scene, form);
    return f && (*f)["visible"].boolean;
  }
  bool Click(const JsonValue& scene, const JsonValue* e) { return e && x.ClickAt(window, WindowPointOf(scene, *e)); }

  std::string window;
  pid_t person = 0;
};

// The login answer the person's client got first, as traced.
std::vector<uint8_t> LoginAnswer(const std::string& trace) {
  std::vector<std::vector<uint8_t>> answers;
  for (int i = 0; i < 100 && answers.empty(); ++i, std::this_thread::sleep_for(50ms))
    answers = TracedPackets(trace, "recv", 18);
  return answers.empty() ? std::vector<uint8_t>{} : answers[0];
}

// The person lets four turns run out: the window stays shown (neither
// minimised nor hidden, the lobby never told to minimise). Then the exit
// button and its confirmation, clicked as a person would, end the practice
// at once. Before that, the quick phrases.
TEST_F(PersonAtTheTable, FourMissedTurnsLeaveTheWindowShownAndTheExitButtonEndsThePractice) {
  ASSERT_TRUE(Seat(WithWall({"--turn-seconds", "1", "--pace-ms", "0"}, kPairsOfHonours, 0x17))) << Output();
  const std::vector<uint8_t> answer = LoginAnswer(out + "/trace0.jsonl");
  ASSERT_EQ(answer.size(), 272u);
  EXPECT_EQ(answer[9], 0) << "timeout limit";
  EXPECT_EQ(answer[10] << 8 | answer[11], 1) << "turn seconds";

  // Each turn the person lets run out is played by the automatic player.
  auto missed = [&] {
    std::ifstream in(out + "/trace0.jsonl");
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\"ev\":\"autoplay\",\"full\":false") != std::string::npos;
    return n;
  };
  auto minimised = [&] {
    const std::string lobby = FileText(out + "/lobby0.log");
    size_t n = 0;
    for (size_t at = lobby.find("recv 274 61472"); at != std::string::npos; at = lobby.find("recv 274 61472", at + 1)) ++n;
    return n;
  };
  const auto end = Steady::now() + 60s;
  while (missed() < 1 && Steady::now() < end && launcher.Running()) std::this_thread::sleep_for(100ms);
  const size_t minimised_before = minimised();
  while (missed() < 4 && Steady::now() < end && launcher.Running()) std::this_thread::sleep_for(100ms);
  ASSERT_GE(missed(), 4) << Output();
  JsonValue scene = SceneWhen([](const JsonValue& s) { return FindForm(s, "MainForm") != nullptr; });
  ASSERT_NE(FindForm(scene, "MainForm"), nullptr);
  EXPECT_TRUE((*FindForm(scene, "MainForm"))["visible"].boolean);
  EXPECT_EQ((*FindForm(scene, "MainForm"))["window_state"].text, "normal");
  EXPECT_EQ(x.FindWindow({"--onlyvisible", "--name", "^Tessaly$"}, 1000), window) << "the window is not mapped";
  EXPECT_EQ(minimised(), minimised_before) << "the hide key's minimising of the lobby";

  // The quick phrases come from the shipped file.
  scene = SceneWhen([](const JsonValue& s) { return FindElement(s, "imgword1", -1) != nullptr; });
  ASSERT_TRUE(Click(scene, FindElement(scene, "imgword1", -1)));
  scene = SceneWhen([](const JsonValue& s) { return Visible(s, "huifu"); });
  ASSERT_TRUE(Visible(scene, "huifu")) << "the quick phrases did not open";
  const JsonValue* list = FindElementOn(scene, "huifu", "List1");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ((*list)["items"].items.size(), 10u);
  EXPECT_EQ((*list)["items"].items.front().text, "大家好，很高兴和各位同桌！");
  EXPECT_EQ((*list)["items"].items.back().text, "下次再一起玩，再见！");
  ASSERT_NE(FindElementOn(scene, "huifu", "List2"), nullptr);
  EXPECT_EQ((*FindElementOn(scene, "huifu", "List2"))["items"].items.size(), 6u);

  // Leaving: the exit button, then its confirmation.
  ASSERT_TRUE(Click(scene, FindElement(scene, "AnNiu", 8)));
  scene = SceneWhen([](const JsonValue& s) { return Visible(s, "frmExit"); });
  ASSERT_TRUE(Visible(scene, "frmExit")) << "the confirmation did not open";
  const auto clicked = Steady::now();
  ASSERT_TRUE(Click(scene, FindElementOn(scene, "frmExit", "pbCloseMe")));
  EXPECT_EQ(Ended(kEndMs), 0) << Output();
  EXPECT_LT(Steady::now() - clicked, 6s);
  EXPECT_NE(Line("practice: 0 hands played; totals in coins: you +0"), "") << Output();
  EXPECT_EQ(Line("practice: the table's output"), "practice: the table's output is in " + out);
  EXPECT_TRUE(NothingLeft());
}

// One short hand (the dealer wins with its dealt tiles), then the game's
// goodbye: it stays until the person answers it, and the answer ends the
// practice.
TEST_F(PersonAtTheTable, TheGoodbyeWaitsForThePersonsAnswer) {
  std::array<std::vector<Tile>, 4> hands = kPairsOfHonours;
  hands[0] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x22, 0x22, 0x22, 0x21};  // and 0x21 drawn
  ASSERT_TRUE(Seat(WithWall({"--hands", "1", "--ready-ms", "1500"}, hands, 0x21))) << Output();
  // A person's table: the longest turn the login answer carries.
  const std::vector<uint8_t> answer = LoginAnswer(out + "/trace0.jsonl");
  ASSERT_EQ(answer.size(), 272u);
  EXPECT_EQ(answer[9], 0) << "timeout limit";
  EXPECT_EQ(answer[10] << 8 | answer[11], 15) << "turn seconds";

  JsonValue scene = SceneWhen(
      [](const JsonValue& s) {
        const JsonValue* text = FindElementOn(s, "frmOtherExit", "Label1");
        return Visible(s, "frmOtherExit") && text && (*text)["caption"].text == kGoodbye;
      },
      20000);
  ASSERT_TRUE(Visible(scene, "frmOtherExit")) << "no goodbye";
  // The server ends a second after its last word, the client shows it two
  // seconds after it came: the server is gone; the goodbye stays.
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(launcher.WaitExit(0)) << Output();
  scene = SceneWhen([](const JsonValue& s) { return Visible(s, "frmOtherExit"); });
  EXPECT_TRUE(Visible(scene, "frmOtherExit"));

  const auto clicked = Steady::now();
  ASSERT_TRUE(Click(scene, FindElementOn(scene, "frmOtherExit", "imgOK")));
  EXPECT_EQ(Ended(kEndMs), 0) << Output();
  EXPECT_LT(Steady::now() - clicked, 6s);
  const std::string summary = Line("practice: 1 hand played");
  EXPECT_NE(summary, "") << Output();
  EXPECT_EQ(Line("practice: the table's output"), "practice: the table's output is in " + out);
  EXPECT_TRUE(NothingLeft());
}

}  // namespace
}  // namespace tess::test
