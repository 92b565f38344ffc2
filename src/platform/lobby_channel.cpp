/*
 * Implements the lobby channel: each window binds a non-blocking Unix datagram socket whose path
 * comes from the checked per-user folder and the hex of its title, and the event loop calls
 * OnReadable whenever it can be read. Incoming messages go through Handle, which passes them to
 * OnMessage and, for kWmSysCommand from a named sender, answers to the sender's path. Send blocks
 * on the channel's own socket until a matching answer or the deadline, and queues anything else in
 * deferred_. An idle loop source later replays that queue through Handle, and answers that come
 * after a timeout are remembered in late_ and dropped.
 */
#include "platform/lobby_channel.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tess {
namespace {

// Three little-endian 32-bit fields: msg, wparam, lparam.
constexpr size_t kDatagramSize = 12;
constexpr int64_t kSendTimeoutMs = 2000;
// How long an answer to a timed-out send is still expected, and how many
// such answers are remembered at most.
constexpr int64_t kLateAnswerMs = 10000;
constexpr size_t kMaxLateAnswers = 8;

// A monotonic clock, so a change of wall-clock time neither stretches nor cuts short the wait in
// Send or the lifetime of late answers.
int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// False if `path` does not fit a socket address.
bool MakeAddress(const std::string& path, sockaddr_un* addr, socklen_t* len) {
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  // The size check leaves room for the terminating zero byte, which the address length below
  // counts.
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

// Non-blocking, so sendto and recvfrom return at once and only poll ever waits.
int OpenDatagramSocket() { return socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// 0 if a live socket is bound at `path`, else the errno of connecting to it
// (ENOENT: no file; ECONNREFUSED: a file nobody is bound to).
int ProbeError(const std::string& path) {
  sockaddr_un addr;
  socklen_t len;
  if (!MakeAddress(path, &addr, &len)) return ENAMETOOLONG;
  const int fd = OpenDatagramSocket();
  if (fd < 0) return errno;
  // Connecting a datagram socket sends nothing; it only checks that a socket is bound at the
  // address.
  const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
  const int err = rc == 0 ? 0 : errno;
  close(fd);
  return err;
}

void PutLe32(uint8_t* p, uint32_t v) {
  // Lowest byte first: 0x112 is written as 12 01 00 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p) {
  // The top byte is widened before its 24-bit shift: shifting a promoted int byte of 0x80 or more
  // that far would overflow int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool SendDatagram(int fd, const std::string& path, const WindowMessage& m) {
  sockaddr_un addr;
  socklen_t len;
  if (fd < 0 || !MakeAddress(path, &addr, &len)) return false;
  uint8_t buf[kDatagramSize];
  PutLe32(buf, m.msg);
  PutLe32(buf + 4, m.wparam);
  PutLe32(buf + 8, m.lparam);
  // MSG_NOSIGNAL avoids SIGPIPE, and MSG_DONTWAIT makes a full receiver queue fail the send
  // instead of blocking.
  const ssize_t n = sendto(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&addr), len);
  // A short write counts as a failure, so the caller reports no such window.
  return n == static_cast<ssize_t>(sizeof buf);
}

enum class Received { kNothing, kDropped, kMessage };

// Takes one datagram from `fd` without waiting. Datagrams of the wrong
// length are taken and dropped.
Received ReceiveDatagram(int fd, WindowMessage* m, std::string* from) {
  uint8_t buf[kDatagramSize];
  sockaddr_un addr{};
  socklen_t len = sizeof addr;
  // MSG_TRUNC reports the datagram's real length, so a long one shows.
  const ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&addr), &len);
  // Also reached on EAGAIN, when the queue is empty.
  if (n < 0) return Received::kNothing;
  // With MSG_TRUNC a 20-byte datagram reports 20 and a 4-byte one reports 4; either is consumed
  // here and dropped.
  if (n != static_cast<ssize_t>(sizeof buf)) return Received::kDropped;
  *m = WindowMessage{GetLe32(buf), GetLe32(buf + 4), GetLe32(buf + 8)};
  // Only the part of sun_path the kernel filled is read; an unnamed sender's length covers just
  // the family, giving 0 bytes and an empty path.
  const size_t path_room = len > offsetof(sockaddr_un, sun_path)
                               ? std::min<size_t>(len - offsetof(sockaddr_un, sun_path), sizeof addr.sun_path)
                               : 0;
  // An unnamed sender has no path; an abstract one (leading zero) gets none
  // either, since answers go to socket files only.
  from->assign(addr.sun_path, strnlen(addr.sun_path, path_room));
  return Received::kMessage;
}

}  // namespace

// Checks run in order and the first failure sets the reason: make the folder, lstat it, then
// require a real folder, our own uid and no group or other write bit.
std::string LobbyChannelDir(std::string* refused) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime != nullptr && *runtime != '\0'
                              ? std::string(runtime) + "/tessaly"
                              : "/tmp/tessaly-" + std::to_string(getuid());
  std::string why;
  struct stat st {};
  // EEXIST is accepted, and the existing entry is then checked like a new one.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot be made (" + std::string(strerror(errno)) + ")";
  } else if (lstat(dir.c_str(), &st) != 0) {
    why = "cannot be examined (" + std::string(strerror(errno)) + ")";
  } else if (!S_ISDIR(st.st_mode)) {
    why = "is not a folder";
  } else if (st.st_uid != getuid()) {
    why = "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    // Four octal digits plus the zero fit in eight bytes; e.g. a mode of 0775 is reported as
    // "0775".
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    why = std::string("can be written by others (mode ") + mode + ")";
  }
  if (why.empty()) return dir;
  if (refused != nullptr) *refused = "the lobby channel folder " + dir + " " + why + "; refused";
  return {};
}

std::string WindowSocketPath(const std::string& title) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string dir = LobbyChannelDir();
  if (dir.empty()) return {};
  std::string path = dir + "/win-";
  // Each byte becomes two lowercase hex digits: the title "Ab" gives win-4162.
  for (unsigned char c : title) {
    path += kHex[c >> 4];
    path += kHex[c & 0xF];
  }
  return path;
}

LobbyChannel::LobbyChannel(EventLoop& loop, const std::string& title) : loop_(loop) { Bind(title); }

LobbyChannel::~LobbyChannel() {
  // The idle source calls back into this object, so it is removed before the object goes.
  if (deferred_source_ != 0) loop_.RemoveSource(deferred_source_);
  Unbind();
}

void LobbyChannel::Retitle(const std::string& title) {
  Unbind();
  Bind(title);
}

void LobbyChannel::Bind(const std::string& title) {
  title_ = title;
  // Cleared on every bind, so Error reports only the latest attempt.
  error_.clear();
  path_.clear();
  // The directory is checked here as well as inside WindowSocketPath so that its refusal reason
  // lands in error_.
  if (LobbyChannelDir(&error_).empty()) return;
  path_ = WindowSocketPath(title);
  sockaddr_un addr;
  socklen_t len;
  // A title too long for a socket address leaves the channel unbound with an empty error.
  if (!MakeAddress(path_, &addr, &len)) return;
  const int fd = OpenDatagramSocket();
  if (fd < 0) return;
  const auto* sa = reinterpret_cast<const sockaddr*>(&addr);
  if (bind(fd, sa, len) != 0) {
    // The file is in use; take it over only if nobody is bound to it.
    const bool stale = errno == EADDRINUSE && ProbeError(path_) == ECONNREFUSED;
    if (!stale || unlink(path_.c_str()) != 0 || bind(fd, sa, len) != 0) {
      close(fd);
      return;
    }
  }
  fd_ = fd;
  // The callback captures this; Unbind removes the watch before the descriptor is closed.
  watch_ = loop_.WatchFd(fd_, kIoReadable, [this](int) { OnReadable(); });
}

void LobbyChannel::Unbind() {
  // Unbind acts only when bound: path_ is set even when bind failed, and unlinking it then would
  // delete a live window's socket file.
  if (fd_ < 0) return;
  loop_.UnwatchFd(watch_);
  close(fd_);
  unlink(path_.c_str());
  fd_ = -1;
  watch_ = 0;
}

bool LobbyChannel::WindowExists(const std::string& title) const {
  return ProbeError(WindowSocketPath(title)) == 0;
}

bool LobbyChannel::Post(const std::string& title, const WindowMessage& m) {
  // From an unnamed socket: nothing can come back to it.
  const int fd = OpenDatagramSocket();
  if (fd < 0) return false;
  // An empty path, from a refused folder, fails address building, so the post returns false.
  const bool sent = SendDatagram(fd, WindowSocketPath(title), m);
  close(fd);
  return sent;
}

bool LobbyChannel::Send(const std::string& title, const WindowMessage& m, uint32_t* result) {
  const std::string peer = WindowSocketPath(title);
  // Without this shortcut the datagram would come back to our own socket, and the request itself,
  // matching by path, msg and wparam, would be taken as its own answer.
  if (Bound() && peer == path_) {
    const uint32_t r = OnMessage ? OnMessage(m) : 0;
    if (result != nullptr) *result = r;
    return true;
  }
  // While unbound, fd_ is -1 and SendDatagram refuses it, so Send returns false.
  if (!SendDatagram(fd_, peer, m)) return false;
  const int64_t deadline = MonotonicMs() + kSendTimeoutMs;
  // The remaining time is recomputed on each pass; e.g. 1500 ms after sending, poll waits at most
  // 500 ms.
  for (int64_t left = kSendTimeoutMs; left > 0; left = deadline - MonotonicMs()) {
    Incoming in;
    const Received got = ReceiveDatagram(fd_, &in.m, &in.from);
    if (got == Received::kNothing) {
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else if (got == Received::kMessage) {
      // An answer is recognised by sender path, message number and wParam; its lParam is the
      // result.
      if (in.from == peer && in.m.msg == m.msg && in.m.wparam == m.wparam) {
        if (result != nullptr) *result = in.m.lparam;
        return true;
      }
      // Anything else is queued, not handled, so no handler runs during the wait.
      Defer(std::move(in));
    }
  }
  // At most kMaxLateAnswers are kept; the oldest is dropped to make room.
  if (late_.size() >= kMaxLateAnswers) late_.erase(late_.begin());
  late_.push_back(LateAnswer{peer, m.msg, m.wparam, MonotonicMs() + kLateAnswerMs});
  return false;
}

void LobbyChannel::OnReadable() {
  Incoming in;
  // Empty reads and dropped datagrams end here without reaching the handler.
  if (ReceiveDatagram(fd_, &in.m, &in.from) != Received::kMessage) return;
  // Messages held back during a send go first.
  if (!deferred_.empty())
    Defer(std::move(in));
  else
    Handle(in);
}

void LobbyChannel::Handle(const Incoming& in) {
  // Messages other than system commands are only delivered; OnMessage's return value is ignored.
  if (in.m.msg != kWmSysCommand) {
    if (OnMessage) OnMessage(in.m);
    return;
  }
  // An unnamed sender cannot be answered. A late answer carries the same msg and wparam as a
  // command, so without this check it would be run and answered as one.
  if (in.from.empty() || TakeLateAnswer(in)) return;
  const uint32_t r = OnMessage ? OnMessage(in.m) : 0;
  // The answer copies msg and wparam and puts the result in lparam, which is exactly what Send's
  // matching checks.
  SendDatagram(fd_, in.from, WindowMessage{in.m.msg, in.m.wparam, r});
}

void LobbyChannel::Defer(Incoming in) {
  deferred_.push_back(std::move(in));
  // Only one source is added while the queue waits; later messages join the same queue.
  if (deferred_source_ == 0) deferred_source_ = loop_.AddSource([this] { DeliverDeferred(); }, 0);
}

void LobbyChannel::DeliverDeferred() {
  loop_.RemoveSource(deferred_source_);
  // Cleared before handling: OnMessage may call Send, whose Defer then needs to add a new source.
  deferred_source_ = 0;
  while (!deferred_.empty()) {
    // Taken off the queue before Handle, so messages that Handle defers again do not disturb the
    // one being handled.
    const Incoming in = std::move(deferred_.front());
    deferred_.pop_front();
    Handle(in);
  }
}

bool LobbyChannel::TakeLateAnswer(const Incoming& in) {
  const int64_t now = MonotonicMs();
  // Expired entries are purged first, so an answer after its 10 s window is handled as a new
  // message.
  std::erase_if(late_, [&](const LateAnswer& a) { return a.until_ms <= now; });
  auto it = std::find_if(late_.begin(), late_.end(), [&](const LateAnswer& a) {
    return a.from == in.from && a.msg == in.m.msg && a.wparam == in.m.wparam;
  });
  if (it == late_.end()) return false;
  // Each remembered answer absorbs one datagram only.
  late_.erase(it);
  return true;
}

}  // namespace tess
