// A private X display for tests of real windows: an Xvfb child process on a
// display number it picks itself, xdotool run against it, and the client's
// scene dump (TESSALY_SCENE) read on demand, with the window points of its
// elements for real clicks. Real time; every wait is bounded.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "platform/json_reader.h"

namespace tess::test {

using Env = std::vector<std::pair<std::string, std::string>>;

struct RunResult {
  std::optional<int> status;  // nothing when it did not end in time
  std::vector<std::string> lines;
};

// Runs `argv` with `env` added, to its end or `timeout_ms`, and keeps its
// standard output.
RunResult RunTool(const std::vector<std::string>& argv, const Env& env, int timeout_ms);

class XDisplay {
 public:
  // Xvfb and xdotool are on the PATH.
  XDisplay();
  bool Available() const { return !xvfb_path_.empty() && !xdotool_path_.empty(); }
  // Starts Xvfb with one `screen` ("1280x1024x24") and waits until it
  // answers; false when it does not.
  bool Start(const std::string& screen = "1280x1024x24");
  void Stop() { xvfb_.Stop(); }
  // ":N", once started.
  const std::string& Name() const { return display_; }
  Env XEnv() const { return {{"DISPLAY", display_}}; }

  RunResult Xdotool(const std::vector<std::string>& args, int timeout_ms = 10000) const;
  // The first window `search_args` finds (xdotool search ...), waiting up
  // to `timeout_ms` for one; empty when none shows.
  std::string FindWindow(const std::vector<std::string>& search_args, int timeout_ms = 10000) const;
  // The pointer moved to window point (x, y) of `window`; then one click of
  // the left button.
  bool ClickAt(const std::string& window, std::pair<int, int> at) const;

 private:
  std::string xvfb_path_, xdotool_path_, display_;
  ChildProcess xvfb_;
};

// The scene of the client `pid` writes to `path` (its TESSALY_SCENE) on
// SIGUSR1, asked for until `done` holds for it or `timeout_ms` has passed
// (then the last one read).
JsonValue SceneWhen(pid_t pid, const std::string& path, const std::function<bool(const JsonValue&)>& done,
                    int timeout_ms = 10000);
// One element of the main form's scene by name and index (-1: none).
const JsonValue* FindElement(const JsonValue& scene, const std::string& name, int index);
// One element of form `form` by name.
const JsonValue* FindElementOn(const JsonValue& scene, const std::string& form, const std::string& name);
// One form of a scene by name.
const JsonValue* FindForm(const JsonValue& scene, const std::string& name);
// The point of the main window at the centre of element `e` of the main
// form: its place plus the places of the containers it lies in.
std::pair<int, int> CentreOf(const JsonValue& scene, const JsonValue& e);
// The same for an element of any form: windows float inside the main
// window, at their place relative to it.
std::pair<int, int> WindowPointOf(const JsonValue& scene, const JsonValue& e);

}  // namespace tess::test
