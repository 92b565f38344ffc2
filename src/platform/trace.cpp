/*
 * Writes the inspection trace as JSON lines. The constructor opens the file once and records the
 * clock's reading as the origin. Every public method builds its fields and hands them to Line,
 * which stamps the elapsed milliseconds and the event name, appends the object and flushes.
 * Without a file, every method returns at once.
 */
#include "platform/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/json.h"

namespace tess {

Trace::Trace(const Clock& clock, const std::string& path, bool show_secrets)
    : clock_(clock), origin_ms_(clock.NowMs()), show_secrets_(show_secrets) {
  if (path.empty()) return;
  // open with an explicit mode rather than fopen, so a newly created file gets 0600 and the
  // descriptor is closed on exec.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  file_ = fdopen(fd, "a");
  // If fdopen fails, no FILE owns the descriptor, so it is closed here and file_ stays null.
  if (!file_) close(fd);
}

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

void Trace::Line(std::string_view ev, std::string_view fields) {
  if (!file_) return;
  // A clock at 10250 with origin 10000 gives "ms":250.
  std::string line = "{\"ms\":" + std::to_string(clock_.NowMs() - origin_ms_) +
                     ",\"ev\":" + JsonQuote(ev);
  if (!fields.empty()) {
    line += ',';
    line += fields;
  }
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

void Trace::Bytes(std::string_view ev, const uint8_t* data, size_t n, SecretBytes secret) {
  if (!file_) return;
  static const char kHex[] = "0123456789abcdef";
  constexpr uint8_t kMask = '*';
  std::string f = "\"hex\":\"";
  f.reserve(f.size() + 2 * n + 1);
  for (size_t i = 0; i < n; ++i) {
    // With secret {3,5}, bytes 3 and 4 are written as 2a2a whatever they hold; the default {0,0}
    // masks nothing.
    const uint8_t b = !show_secrets_ && i >= secret.begin && i < secret.end ? kMask : data[i];
    f += kHex[b >> 4];
    f += kHex[b & 15];
  }
  f += '"';
  Line(ev, f);
}

void Trace::LobbyIn(uint32_t msg) { Line("lobby_in", "\"msg\":" + std::to_string(msg)); }

void Trace::LobbyOut(uint32_t msg, uint32_t wparam) {
  Line("lobby_out", "\"msg\":" + std::to_string(msg) + ",\"wparam\":" + std::to_string(wparam));
}

void Trace::Status(int line, std::string_view text_utf8) {
  Line("status", "\"line\":" + std::to_string(line) + ",\"text\":" + JsonQuote(text_utf8));
}

void Trace::MessageBox(std::string_view text_utf8) { Line("msgbox", "\"text\":" + JsonQuote(text_utf8)); }

void Trace::Exit(std::string_view why) { Line("exit", "\"why\":" + JsonQuote(why)); }

void Trace::Event(std::string_view ev, std::string_view fields) { Line(ev, fields); }

}  // namespace tess
