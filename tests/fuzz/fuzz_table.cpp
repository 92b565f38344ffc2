#include "fuzz_table.h"

#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "core/program_end.h"
#include "core/startup.h"
#include "platform/gbk.h"
#include "platform/silent_sound_device.h"
#include "support/fake_lobby.h"
#include "support/temp_dir.h"
#include "table/dispatcher.h"

namespace tess::fuzz {
namespace {

// Accepts every connection on 127.0.0.1 and reads it to the end on its own
// thread, counting the client's packets by type (byte 3 of each 272).
class SinkServer {
 public:
  SinkServer() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(listen_fd_, 64) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
    thread_.detach();  // lives as long as the process
  }
  uint16_t Port() const { return port_; }
  std::map<int, uint64_t> Sent() const {
    std::map<int, uint64_t> out;
    for (int t = 0; t < 256; ++t)
      if (sent_[t]) out[t] = sent_[t];
    return out;
  }

 private:
  struct Peer {
    int fd;
    size_t offset = 0;  // position inside the current packet
  };
  void Run() {
    std::vector<Peer> peers;
    uint8_t buf[4096];
    for (;;) {
      std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}};
      for (const Peer& p : peers) fds.push_back({p.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents & POLLIN) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) peers.push_back({fd});
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Peer& p = peers[i - 1];
        const ssize_t n = read(p.fd, buf, sizeof buf);
        if (n <= 0) {
          close(p.fd);
          p.fd = -1;
          continue;
        }
        for (ssize_t k = 0; k < n; ++k, p.offset = (p.offset + 1) % kWire)
          if (p.offset == 3) sent_[buf[k]]++;
      }
      std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
    }
  }
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::array<std::atomic<uint64_t>, 256> sent_{};
  std::thread thread_;
};

// What the runs of this process reached, printed at exit.
struct Reach {
  std::mutex mu;
  std::map<std::pair<int, bool>, uint64_t> dispatched;  // (type, watching)
  uint64_t runs = 0, ended = 0, out_of_time = 0;
};

struct World {
  World() : runtime_dir(test::MakeTempDir("fuzz-run")), home_dir(test::MakeTempDir("fuzz-home")) {
    chmod(runtime_dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    lobby = std::make_unique<test::FakeLobby>("Orvane");
    std::atexit(&World::PrintReach);
  }
  // The lobby stand-in records what it receives: start afresh now and then,
  // so a long campaign does not grow it without end.
  void Refresh() {
    if (++runs % 4096 == 0) lobby = std::make_unique<test::FakeLobby>("Orvane");
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(home_dir, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  static void PrintReach();

  std::string runtime_dir;
  std::string home_dir;
  std::unique_ptr<test::FakeLobby> lobby;
  SinkServer server;
  Reach reach;
  uint64_t runs = 0;
  // The table's pictures as the runs before decoded them: the same for
  // every client, so each run starts with them and the decoding is done once.
  std::map<int, PictureRef> pictures, form_pictures;
};

World& TheWorld() {
  static World* w = new World();  // never destroyed: the sink thread uses it to the end
  return *w;
}

void World::PrintReach() {
  World& w = TheWorld();
  std::lock_guard lock(w.reach.mu);
  std::fprintf(stderr, "reach: %llu runs, %llu ended by the program, %llu of them out of virtual time\n",
               static_cast<unsigned long long>(w.reach.runs), static_cast<unsigned long long>(w.reach.ended),
               static_cast<unsigned long long>(w.reach.out_of_time));
  for (const auto& [key, n] : w.reach.dispatched)
    std::fprintf(stderr, "reach: type %d %s: %llu dispatched (%s)\n", key.first, key.second ? "watching" : "seated",
                 static_cast<unsigned long long>(n), HandlerFor(key.first, key.second) ? "handler" : "no handler");
  for (const auto& [type, n] : w.server.Sent())
    std::fprintf(stderr, "reach: client sent type %d: %llu\n", type, static_cast<unsigned long long>(n));
}

void PutLe(std::vector<uint8_t>& body, size_t at, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) body[at - 16 + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutText(std::vector<uint8_t>& body, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) body[at - 16 + i] = static_cast<uint8_t>(text[i]);
}

WirePacket ProfilePacket(uint8_t seat, const std::string& account, uint64_t user_id) {
  std::vector<uint8_t> body(244);
  PutText(body, 16, Utf8ToGbk(account + "昵称"));
  body[64 - 16] = 1;
  PutLe(body, 96, 1000, 8);
  PutText(body, 168, account);
  PutText(body, 184, Utf8ToGbk("新手"));
  PutLe(body, 226, user_id, 8);
  return MakePacket(20, seat, {}, body);
}

}  // namespace

FuzzClient::FuzzClient(uint8_t flags, bool proxy) : flags_(flags), proxy_(proxy) {
  World& w = TheWorld();
  w.Refresh();
  loop.SetVirtualSlice(0);
  ClientOptions o;
  o.auto_message_box = true;
  o.program_dir = w.home_dir;
  // A finding is read best with the program's own trace.
  if (const char* trace = getenv("TESSALY_TRACE")) o.trace_path = trace;
  client = std::make_unique<Client>(loop, o);
  client->sound = std::make_unique<SilentSoundDevice>();
  client->pictures.decoded = w.pictures;
  client->pictures.form_decoded = w.form_pictures;
  watchdog_.SetInterval(1000);
  watchdog_.OnTimer = [this] {
    if (clock.NowMs() > kRunBudgetMs) throw ProgramEnd{kOutOfTime};
  };
  watchdog_.SetEnabled(true);
}

FuzzClient::~FuzzClient() {
  World& w = TheWorld();
  w.pictures.merge(client->pictures.decoded);
  w.form_pictures.merge(client->pictures.form_decoded);
  std::lock_guard lock(w.reach.mu);
  w.reach.runs++;
  if (ended) w.reach.ended++;
  if (ended == kOutOfTime) w.reach.out_of_time++;
  client.reset();
}

bool FuzzClient::Do(const std::function<void()>& f) {
  if (ended) return false;
  try {
    f();
    return true;
  } catch (const ProgramEnd& end) {
    ended = end.why;
    return false;
  }
}

bool FuzzClient::Start() {
  const std::string port = std::to_string(TheWorld().server.Port());
  std::string line;
  if ((flags_ & kWatch))
    line = "sam$key$127.0.0.1$" + port + "$一号桌$" + std::to_string(kWatchedUserId);
  else if (proxy_)
    line = "alice$key$10.0.0.7$4000$一号桌$5$127.0.0.1$" + port + "$user$secret$0$$$";
  else
    line = "alice$key$127.0.0.1$" + port + "$一号桌$0$$0$$$" +
           ((flags_ & kAutoMode) ? "1$Orvane$Tessaly fuzz$" : "0$$$");  // automatic mode names its lobby
  if (!Do([&] { Form_Load(*client, line); })) return false;
  // The connection to the fuzz server (or proxy) is made on loopback: give
  // it real time, as the virtual clock does not wait for descriptors. On a
  // busy machine this can take a while; virtual time must not run on
  // meanwhile, or the client's own timeouts would give up on a connection
  // the kernel is still making.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ended && client->Winsock1.State() != TcpSocket::kConnected && std::chrono::steady_clock::now() < deadline) {
    Do([&] { loop.DoEvents(); });
    usleep(50);
  }
  return Step(100);
}

bool FuzzClient::SetUp() {
  const char* names[] = {"alice", "bob", "carol", "dave"};
  if (!Deliver(MakePacket(18, 0, {0, 8, 0, 1}))) return false;
  for (int i = 0; i < 4; ++i) {
    const std::string name = (flags_ & kWatch) ? std::string(names[(i + 1) % 4]) : names[i];
    if (!Deliver(MakePacket(3, static_cast<uint8_t>(1 << i), {},
                            std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()))))
      return false;
  }
  for (int i = 0; i < 4; ++i) {
    const uint8_t seat = !(flags_ & kWatch) && i == 0 ? 15 : static_cast<uint8_t>(1 << i);
    const std::string name = (flags_ & kWatch) ? std::string(names[(i + 1) % 4]) : names[i];
    if (!Deliver(ProfilePacket(seat, name, i == 2 ? kWatchedUserId : 1000 + static_cast<uint64_t>(i)))) return false;
  }
  return true;
}

bool FuzzClient::Feed(std::span<const uint8_t> bytes) {
  if (ended) return false;
  PacketQueues& q = client->packets;
  const int32_t read_before = q.RecvReadPos;
  const int32_t write_before = q.RecvWritePos;
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
  Do([&] { ReceiveSocketBytes(*client, std::vector<uint8_t>(bytes.begin(), bytes.end())); });
  // Run until every whole packet that arrived was taken (or the program
  // moved the ring, as leaving the table does).
  const auto taken = [&] {
    return ended || q.RecvWritePos != (write_before + static_cast<int32_t>(bytes.size())) % kRingSize ||
           RecvPendingBytes(q) < static_cast<int32_t>(kPacketSize);
  };
  Do([&] { loop.WaitUntil(taken, 20000); });
  // Count what was dispatched: the packets the read position passed.
  const size_t passed = static_cast<size_t>((q.RecvReadPos - read_before + kRingSize) % kRingSize) / kWire;
  World& w = TheWorld();
  std::lock_guard lock(w.reach.mu);
  for (size_t k = 0; k < passed && (taken_ + 1) * kWire <= stream_.size(); ++k, ++taken_)
    w.reach.dispatched[{stream_[taken_ * kWire + 3], client->game.IsSpectator}]++;
  return !ended;
}

bool FuzzClient::Step(int64_t ms) {
  return Do([&] { loop.WaitProcessing(ms); });
}

bool FuzzClient::Cut() {
  return Do([&] { client->Winsock1.Close(); }) && Step(200);
}

bool FuzzClient::Lobby(uint32_t msg) {
  return Do([&] { LobbyMessageHook(*client, msg, 0, 0); }) && Step(200);
}

bool FuzzClient::Click(const std::string& name, int index) {
  Element* e = client->MainForm.Find(name, index);
  if (!e || !e->visible) return !ended;
  return Do([&] {
           MouseEvent m;
           m.button = 1;
           if (e->on_mouse_down) e->on_mouse_down(*e, m);
           if (e->on_mouse_up) e->on_mouse_up(*e, m);
           if (e->on_click) e->on_click(*e);
         }) &&
         Step(100);
}

}  // namespace tess::fuzz
