#include "support/fault_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <utility>

#include "support/loopback.h"

namespace tess::test {
namespace {

constexpr size_t kPacket = 272;
constexpr int kTypeContinue = 16, kTypeHandStart = 4, kTypeDraw = 5, kTypeResult = 9, kTypeReconnectReply = 29;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Closes with a reset rather than an orderly end.
void Reset(int fd) {
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

}  // namespace

struct FaultProxy::Link {
  struct Piece {
    std::vector<uint8_t> bytes;
    int64_t due_ms = 0;
  };
  int client_fd = -1;
  int server_fd = -1;
  std::string account;
  std::deque<Piece> to_client, to_server;
  std::vector<uint8_t> partial[2];  // packet assembly: [0] from the server, [1] from the client
  int draws = -1;  // draws of the hand since its start; -1 until a start came
  int64_t stalled_until = 0;
  bool server_ended = false;  // the server closed: deliver what is queued, then close
  bool closed = false;
};

FaultProxy::FaultProxy(uint16_t upstream_port, FaultPlan plan)
    : upstream_port_(upstream_port), plan_(plan), rng_(plan.seed ? plan.seed : 1) {
  listen_fd_ = ListenLoopback(port_);
  if (listen_fd_ < 0) return;
  SetNonBlocking(listen_fd_);
  thread_ = std::thread([this] { Run(); });
}

FaultProxy::~FaultProxy() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (Link* l : links_) {
    CloseLink(*l);
    delete l;
  }
  if (listen_fd_ >= 0) close(listen_fd_);
}

std::vector<std::string> FaultProxy::TakeKillRequests() {
  std::lock_guard<std::mutex> lock(mu_);
  return std::exchange(kill_requests_, {});
}

FaultCounts FaultProxy::Counts() const {
  std::lock_guard<std::mutex> lock(mu_);
  return counts_;
}

int64_t FaultProxy::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t FaultProxy::Random(uint32_t below) {
  // xorshift32: the same plan seed gives the same choices.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return below ? rng_ % below : 0;
}

bool FaultProxy::Chance(double p) { return Random(1000000) < p * 1000000; }

void FaultProxy::Run() {
  while (!stop_) {
    std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}};
    std::vector<std::pair<Link*, bool>> owners{{nullptr, false}};
    const int64_t now = NowMs();
    int timeout = 50;
    for (Link* l : links_) {
      if (l->closed) continue;
      if (now < l->stalled_until) {
        timeout = std::min<int64_t>(timeout, l->stalled_until - now);
        continue;
      }
      if (!l->to_client.empty() || !l->to_server.empty()) timeout = 2;
      if (l->client_fd >= 0) {
        fds.push_back({l->client_fd, POLLIN, 0});
        owners.push_back({l, true});
      }
      if (l->server_fd >= 0 && !l->server_ended) {
        fds.push_back({l->server_fd, POLLIN, 0});
        owners.push_back({l, false});
      }
    }
    poll(fds.data(), fds.size(), std::max(timeout, 1));
    if (fds[0].revents) Accept();
    for (size_t i = 1; i < fds.size(); ++i) {
      Link& l = *owners[i].first;
      if (fds[i].revents == 0 || l.closed) continue;
      if (!ReadSide(l, owners[i].second)) {
        if (owners[i].second) CloseLink(l);
        else l.server_ended = true;
      }
    }
    for (Link* l : links_) {
      if (l->closed || NowMs() < l->stalled_until) continue;
      Deliver(*l, true);
      if (!l->closed) Deliver(*l, false);
      if (l->server_ended && l->to_client.empty()) CloseLink(*l);
    }
    std::erase_if(links_, [](Link* l) {
      if (!l->closed) return false;
      delete l;
      return true;
    });
  }
}

void FaultProxy::Accept() {
  for (;;) {
    const int c = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return;
    const int s = ConnectLoopback(upstream_port_);
    if (s < 0) {
      close(c);
      continue;
    }
    SetNonBlocking(s);
    Link* l = new Link;
    l->client_fd = c;
    l->server_fd = s;
    links_.push_back(l);
  }
}

bool FaultProxy::ReadSide(Link& link, bool from_client) {
  uint8_t buf[65536];
  const ssize_t n = recv(from_client ? link.client_fd : link.server_fd, buf, sizeof buf, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (n <= 0) return false;
  if (link.client_fd < 0) return true;  // half-open: what the server sends goes nowhere
  std::deque<Link::Piece>& queue = from_client ? link.to_server : link.to_client;
  const int64_t now = NowMs();
  int64_t due = queue.empty() ? now : std::max(now, queue.back().due_ms);
  size_t start = 0;
  const size_t total = static_cast<size_t>(n);
  const bool split = total > 1 && Chance(plan_.split_chance);
  if (split) {
    std::lock_guard<std::mutex> lock(mu_);
    ++counts_.faults["split"];
  }
  while (start < total) {
    const size_t len = split ? std::min(total - start, 1 + static_cast<size_t>(Random(static_cast<uint32_t>(total))))
                             : total - start;
    if (split) due += Random(static_cast<uint32_t>(plan_.max_piece_delay_ms) + 1);
    queue.push_back({std::vector<uint8_t>(buf + start, buf + start + len), due});
    start += len;
  }
  // The packets read, in order; a fault they bring on acts at once.
  std::vector<uint8_t>& part = link.partial[from_client ? 1 : 0];
  for (size_t i = 0; i < total && !link.closed; ++i) {
    part.push_back(buf[i]);
    if (part.size() < kPacket) continue;
    OnPacket(link, from_client, part);
    part.clear();
  }
  return true;
}

void FaultProxy::Deliver(Link& link, bool to_client) {
  std::deque<Link::Piece>& queue = to_client ? link.to_client : link.to_server;
  const int fd = to_client ? link.client_fd : link.server_fd;
  if (fd < 0) {
    queue.clear();
    return;
  }
  const int64_t now = NowMs();
  while (!queue.empty() && queue.front().due_ms <= now) {
    std::vector<uint8_t>& bytes = queue.front().bytes;
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n < 0) return CloseLink(link);
    bytes.erase(bytes.begin(), bytes.begin() + n);
    if (!bytes.empty()) return;
    queue.pop_front();
  }
}

void FaultProxy::OnPacket(Link& link, bool from_client, const std::vector<uint8_t>& p) {
  const int type = p[3];
  if (from_client) {
    if (link.account.empty()) {
      const auto end = std::find(p.begin() + 16, p.begin() + 32, 0);
      link.account.assign(p.begin() + 16, end);
    }
    if (type == kTypeContinue && p[15] == 1 && !kill_account_.empty() && link.account == kill_account_) {
      kill_account_.clear();
      std::lock_guard<std::mutex> lock(mu_);
      ++counts_.faults["kill"];
      counts_.log.push_back("hand " + std::to_string(counts_.hands_seen) + ": kill " + link.account);
      kill_requests_.push_back(link.account);
    }
    return;
  }
  if (type == kTypeHandStart) {
    link.draws = 0;
    StartHand(p[16]);
  } else if (type == kTypeDraw && link.draws >= 0) {
    // A client that joined in the middle of the hand (after a kill) has no
    // hand in progress: a loss then returns it to the lobby, as a loss
    // between hands does. Its connection is left alone until a hand starts.
    if (++link.draws == fault_draw_ && link.account == fault_account_) Inject(link);
  } else if (type == kTypeResult && kill_account_.empty() && !kill_chosen_) {
    // Once per hand: perhaps a client to kill once it has continued.
    kill_chosen_ = true;
    if (Chance(plan_.kill_chance)) kill_account_ = "bot" + std::to_string(Random(4));
  } else if (type == kTypeReconnectReply && p[15] == 1) {
    std::lock_guard<std::mutex> lock(mu_);
    ++counts_.reconnects[link.account];
  }
}

void FaultProxy::StartHand(int hand_byte) {
  if (hand_byte == hand_byte_) return;
  hand_byte_ = hand_byte;
  kill_chosen_ = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++counts_.hands_seen;
  }
  fault_account_.clear();
  if (!Chance(plan_.hand_fault_chance)) return;
  static const char* const kKinds[] = {"cut", "stall", "half-open"};
  fault_kind_ = kKinds[Random(3)];
  fault_account_ = "bot" + std::to_string(Random(4));
  // After the deal's five draws and a few turns: a client takes the new
  // hand's messages some time after they pass, and a loss before it has
  // taken them is a loss between hands, which gives up the table.
  fault_draw_ = 10 + static_cast<int>(Random(20));
}

void FaultProxy::Inject(Link& link) {
  fault_account_.clear();
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++counts_.faults[fault_kind_];
    if (fault_kind_ != "stall") ++counts_.drops[link.account];
    counts_.log.push_back("hand " + std::to_string(counts_.hands_seen) + ": " + fault_kind_ + " " + link.account +
                          " at draw " + std::to_string(link.draws));
  }
  if (fault_kind_ == "cut") return CloseLink(link);
  if (fault_kind_ == "stall") {
    const int clock_ms = plan_.min_stall_ms + static_cast<int>(Random(plan_.max_stall_ms - plan_.min_stall_ms + 1));
    link.stalled_until = NowMs() + static_cast<int64_t>(clock_ms / plan_.time_scale);
    return;
  }
  // Half-open: the client's side is reset; the server's stays open and
  // hears nothing more, until the server closes it.
  Reset(link.client_fd);
  link.client_fd = -1;
  link.to_client.clear();
  link.to_server.clear();
}

void FaultProxy::CloseLink(Link& link) {
  if (link.client_fd >= 0) close(link.client_fd);
  if (link.server_fd >= 0) close(link.server_fd);
  link.client_fd = link.server_fd = -1;
  link.to_client.clear();
  link.to_server.clear();
  link.closed = true;
}

}  // namespace tess::test
