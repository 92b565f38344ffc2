// tessaly: the table client. The lobby starts it with its "$"-field command
// line; the process runs until the program ends (ProgramEnd).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "core/client.h"
#include "core/program_end.h"
#include "core/startup.h"
#include "platform/json.h"
#include "platform/program_dir.h"
#include "platform/signal_watch.h"
#include "ui/renderer.h"
#include "ui/scene_dump.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// TESSALY_SCREEN=WxH overrides the display's size.
bool ScreenOverride(int* w, int* h) {
  const std::string s = Env("TESSALY_SCREEN");
  return !s.empty() && std::sscanf(s.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0;
}

// TESSALY_WINDOW_AT=X,Y places the main window's top left corner there at
// start-up (a launcher sets two windows side by side), kept on the screen.
void PlaceMainWindow(tess::Client& client) {
  const std::string s = Env("TESSALY_WINDOW_AT");
  int x = 0, y = 0;
  if (s.empty() || std::sscanf(s.c_str(), "%d,%d", &x, &y) != 2) return;
  tess::Form& main = client.MainForm;
  const double right = client.desktop.screen_width - main.width, bottom = client.desktop.screen_height - main.height;
  main.left = std::max(0.0, std::min<double>(x, right));
  main.top = std::max(0.0, std::min<double>(y, bottom));
}

}  // namespace

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }

  // TESSALY_TIME_SCALE=X runs every timer, timeout, wait and sleep X times
  // as fast (a soak or a replay); a value out of range is ignored.
  const std::string time_scale = Env("TESSALY_TIME_SCALE");
  const std::optional<double> scale = tess::ParseTimeScale(time_scale);
  tess::RealClock clock(scale.value_or(1));
  tess::EventLoop loop(clock);
  tess::ClientOptions options;
  options.trace_path = Env("TESSALY_TRACE");
  options.auto_message_box = Env("TESSALY_MESSAGEBOX") == "auto";
  options.program_dir = tess::ProgramDir();

  tess::Client client(loop, options);
  if (!time_scale.empty() && !scale)
    client.trace.Event("time_scale_ignored", "\"value\":" + tess::JsonQuote(time_scale));
  tess::SdlRenderer renderer(client.desktop, loop);
  // TESSALY_WINDOW_TITLE=TEXT: the window system's title (a spectator's
  // command line has no title field); the lobby still finds the caption.
  renderer.SetWindowTitle(Env("TESSALY_WINDOW_TITLE"));
  int w = 0, h = 0;
  if (ScreenOverride(&w, &h)) {
    client.desktop.screen_width = w;
    client.desktop.screen_height = h;
  }
  client.MainForm.on_close_request = [&client](tess::Form&) { tess::Form_Unload(client); };
  tess::SceneDumpHook scene(client.desktop, loop);
  // Being told to stop (a shutdown, Ctrl+C in a terminal) ends the program
  // as any other end does, with its exit line.
  tess::SignalWatch stop(loop, {SIGTERM, SIGINT, SIGHUP}, [&client](int signal) {
    tess::EndProgram(client, std::string("signal ") + strsignal(signal));
  });
  // TESSALY_SHOTS=PREFIX: each SIGUSR2 saves PREFIX-1.png, PREFIX-2.png, …
  // (a launcher takes the table at the moments it chooses).
  const std::string shots = Env("TESSALY_SHOTS");
  int shot_number = 0;
  tess::SignalWatch shot(loop, {SIGUSR2}, [&](int) {
    if (shots.empty()) return;
    const std::string path = shots + "-" + std::to_string(++shot_number) + ".png";
    if (!renderer.SaveScreenshot(path)) std::fprintf(stderr, "tessaly: cannot write screenshot %s\n", path.c_str());
  });
  try {
    tess::Form_Load(client, command_line);
    PlaceMainWindow(client);
    loop.Run();
  } catch (const tess::ProgramEnd&) {
  } catch (const std::exception& fault) {
    // A fault no handler caught: restore the lobby and end, never abort.
    try {
      tess::FaultExit(client, std::string("fault: ") + fault.what());
    } catch (const tess::ProgramEnd&) {
    }
  }
  return 0;
}
