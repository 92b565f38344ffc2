// The inspection trace (TESSALY_TRACE=FILE): one JSON object per line,
// appended and flushed line by line, for users' bug reports and for
// black-box tests. Every line starts {"ms":N,"ev":"…" where ms counts from
// start-up on the loop's clock. A Trace with no file writes nothing.
//
// The file is created readable by its owner only (0600); an existing file
// keeps its permissions. Secrets in traced bytes (the login key, the proxy
// password) are written masked, each byte as 2a ("*"), unless the trace
// was opened to show them for protocol debugging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace tess {

// Bytes [begin, end) of traced bytes that hold a secret.
struct SecretBytes {
  size_t begin = 0;
  size_t end = 0;
};

class Trace {
 public:
  // Opens `path` for appending; an empty path (or one that cannot be
  // opened) gives a trace that writes nothing. `clock` must outlive it.
  // `show_secrets`: secret bytes are written as they are.
  Trace(const Clock& clock, const std::string& path, bool show_secrets = false);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool Active() const { return file_ != nullptr; }

  // {"ms":N,"ev":"send","hex":"…"} and likewise "recv", "proxy_send";
  // the bytes of `secret` masked unless secrets are shown.
  void Bytes(std::string_view ev, const uint8_t* data, size_t n, SecretBytes secret = {});
  void Bytes(std::string_view ev, const std::vector<uint8_t>& data, SecretBytes secret = {}) {
    Bytes(ev, data.data(), data.size(), secret);
  }
  void LobbyIn(uint32_t msg);
  void LobbyOut(uint32_t msg, uint32_t wparam);
  void Status(int line, std::string_view text_utf8);
  void MessageBox(std::string_view text_utf8);
  void Exit(std::string_view why);
  // Any other event: `fields` is the rest of the object, already JSON
  // (for example "\"k\":1"), or empty.
  void Event(std::string_view ev, std::string_view fields);

 private:
  void Line(std::string_view ev, std::string_view fields);
  const Clock& clock_;
  int64_t origin_ms_;
  bool show_secrets_;
  FILE* file_ = nullptr;
};

}  // namespace tess
