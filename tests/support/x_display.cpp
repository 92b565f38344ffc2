/*
 * Runs a headless Xvfb and xdotool as child processes and reads a client's scene dump to turn its
 * elements into window points. Every xdotool call goes through Xdotool, which runs RunTool with
 * DISPLAY from XEnv, so Start must have set the display name first. SceneWhen asks the client for
 * a fresh dump by signal and polls the file; FindElement, FindForm, CentreOf and WindowPointOf
 * then work on the JSON it returns.
 */
#include "support/x_display.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/url_opener.h"

namespace tess::test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

RunResult RunTool(const std::vector<std::string>& argv, const Env& env, int timeout_ms) {
  ChildProcess child;
  // A child that cannot start gives an empty result, with no status, the same as a timeout.
  if (!child.Start(ChildOptions{argv, env, false, true, true})) return {};
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  child.WaitForLine("\n", timeout_ms);  // no line equals "\n": reads to the end of the output
  // The exit wait gets only what is left of the one budget, clamped at 0, so the call as a whole
  // stays near timeout_ms.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  RunResult result;
  result.status = child.WaitExit(static_cast<int>(std::max<long>(left, 0)));
  result.lines = child.Lines();
  return result;
}

// Available is false when either lookup comes back empty.
XDisplay::XDisplay() : xvfb_path_(FindOnPath("Xvfb")), xdotool_path_(FindOnPath("xdotool")) {}

// Xvfb picks a free display itself and writes its number once it takes
// connections, so test runs side by side never race for one number.
bool XDisplay::Start(const std::string& screen) {
  if (!Available() ||
      !xvfb_.Start(ChildOptions{{xvfb_path_, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"},
                                {}, false, true, true}))
    return false;
  // Polls for the display number in 50 ms steps for up to 10 s, and stops early if Xvfb has
  // exited.
  const auto end = Clock::now() + 10s;
  while (xvfb_.Lines().empty() && Clock::now() < end && !xvfb_.WaitExit(0)) xvfb_.WaitForLine("\n", 50);
  if (xvfb_.Lines().empty() || !xvfb_.Running()) return false;
  // The first output line is the bare number, so "1" gives ":1".
  display_ = ":" + xvfb_.Lines().front();
  // The display answers a client of its own.
  return Xdotool({"getdisplaygeometry"}).status == 0;
}

RunResult XDisplay::Xdotool(const std::vector<std::string>& args, int timeout_ms) const {
  std::vector<std::string> argv = {xdotool_path_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunTool(argv, XEnv(), timeout_ms);
}

std::string XDisplay::FindWindow(const std::vector<std::string>& search_args, int timeout_ms) const {
  std::vector<std::string> args = {"search"};
  args.insert(args.end(), search_args.begin(), search_args.end());
  // Retries every 50 ms; each xdotool run has its own 10 s limit, so the last try can end after
  // timeout_ms.
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    RunResult found = Xdotool(args);
    if (found.status == 0 && !found.lines.empty()) return found.lines.front();
    if (Clock::now() >= end) return "";
    std::this_thread::sleep_for(50ms);
  }
}

bool XDisplay::ClickAt(const std::string& window, std::pair<int, int> at) const {
  // Two separate runs; the click is skipped when the move fails.
  return Xdotool({"mousemove", "--window", window, std::to_string(at.first), std::to_string(at.second)}).status == 0 &&
         Xdotool({"click", "1"}).status == 0;
}

JsonValue SceneWhen(pid_t pid, const std::string& path, const std::function<bool(const JsonValue&)>& done,
                    int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  JsonValue last;
  do {
    // Removing the old dump first ensures the file is only found once the client has written a new
    // one after this signal.
    std::filesystem::remove(path);
    kill(pid, SIGUSR1);
    // Waits at most 40 × 25 ms = 1 s for the file to appear.
    for (int i = 0; i < 40 && !std::filesystem::exists(path); ++i) std::this_thread::sleep_for(25ms);
    std::this_thread::sleep_for(25ms);  // the writer finishes the file
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // An unreadable or partial file just leads to another round; the do-while asks at least once
    // even with a zero timeout.
    if (auto json = JsonReader::Parse(text.str())) {
      last = *json;
      if (done(last)) return last;
    }
  } while (Clock::now() < end);
  return last;
}

// A negative index matches only elements without an index; otherwise the index must be present and
// equal.
const JsonValue* FindElement(const JsonValue& scene, const std::string& name, int index) {
  for (const JsonValue& e : scene["elements"].items)
    if (e["form"].text == "MainForm" && e["name"].text == name &&
        (index < 0 ? e["index"].IsNull() : !e["index"].IsNull() && e["index"].number == index))
      return &e;
  return nullptr;
}

// Takes the first match by name, whatever its index.
const JsonValue* FindElementOn(const JsonValue& scene, const std::string& form, const std::string& name) {
  for (const JsonValue& e : scene["elements"].items)
    if (e["form"].text == form && e["name"].text == name) return &e;
  return nullptr;
}

const JsonValue* FindForm(const JsonValue& scene, const std::string& name) {
  for (const JsonValue& f : scene["forms"].items)
    if (f["form"].text == name) return &f;
  return nullptr;
}

std::pair<int, int> CentreOf(const JsonValue& scene, const JsonValue& e) {
  double x = e["left"].number + e["width"].number / 2, y = e["top"].number + e["height"].number / 2;
  // Walks outward through the container chain, adding each container's place; an element at left
  // 10, width 20, in a container at left 100 gives x = 10 + 10 + 100 = 120.
  for (const JsonValue* in = &e; !(*in)["container"].IsNull();) {
    const JsonValue* outer = nullptr;
    for (const JsonValue& c : scene["elements"].items)
      if (c["form"].text == (*in)["form"].text && c["name"].text == (*in)["container"].text &&
          c["index"].number == (*in)["container_index"].number && c["index"].IsNull() == (*in)["container_index"].IsNull())
        outer = &c;
    // A container that cannot be found ends the walk with the offsets gathered so far.
    if (!outer) break;
    x += (*outer)["left"].number, y += (*outer)["top"].number;
    in = outer;
  }
  // Fractions are truncated toward zero.
  return {static_cast<int>(x), static_cast<int>(y)};
}

std::pair<int, int> WindowPointOf(const JsonValue& scene, const JsonValue& e) {
  auto [x, y] = CentreOf(scene, e);
  const JsonValue* form = FindForm(scene, e["form"].text);
  const JsonValue* main = FindForm(scene, "MainForm");
  // Elements of the main form, or of a form missing from the scene, get no offset.
  if (form && main && form != main) {
    x += static_cast<int>((*form)["left"].number - (*main)["left"].number);
    y += static_cast<int>((*form)["top"].number - (*main)["top"].number);
  }
  return {x, y};
}

}  // namespace tess::test
