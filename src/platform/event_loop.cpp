/*
 * Implements the loop's passes. Each Pass waits on descriptors (or jumps a virtual clock), pumps
 * sources, fires due timers and then runs posted calls, in that order. Timers add themselves to
 * timers_ on construction and remove themselves on destruction, so the loop holds only raw
 * pointers, which it checks again before every call. Handlers may re-enter the loop, so every
 * dispatch first copies its callback and looks up its watch, source or timer again by id or
 * pointer. HandlerScope wraps each handler and EntryScope each outside entry, which together move
 * HandlerRuns whenever program code could have run.
 */
#include "platform/event_loop.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

#include <algorithm>

namespace tess {
namespace {

// On a clock faster than real time a period can be shorter than the
// system's wake-up: a timer then fires the periods it missed, one per pass,
// up to this many clock milliseconds behind, so that it does run that many
// times as fast. At real time a late timer fires once, as a window timer does.
constexpr int64_t kFastCatchUpMs = 1000;

}  // namespace

// The creation order taken from the loop breaks ties between timers due at the same millisecond. A
// new timer starts disabled with interval 0.
Timer::Timer(EventLoop& loop, std::string name)
    : loop_(loop), name_(std::move(name)), order_(loop.next_timer_order_++) {
  loop_.timers_.push_back(this);
}

// Removing the pointer is what lets FireDueTimers skip a timer that an earlier handler destroyed
// in the same pass.
Timer::~Timer() {
  auto& v = loop_.timers_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// A negative interval becomes 0, which is never fired. Only an enabled timer is re-armed; a
// disabled one gets its due time when it is enabled.
void Timer::SetInterval(int ms) {
  interval_ms_ = ms < 0 ? 0 : ms;
  if (enabled_) due_ms_ = loop_.NowMs() + interval_ms_;
}

// Only the off-to-on change starts a period. At NowMs 5000 with interval 300, the timer is first
// due at 5300. Enabling it again while already on keeps its due time.
void Timer::SetEnabled(bool on) {
  if (on && !enabled_) due_ms_ = loop_.NowMs() + interval_ms_;
  enabled_ = on;
}

EventLoop::EventLoop(Clock& clock) : clock_(clock) {}

// HandlerRuns is bumped here and again in the destructor, so a handler that starts and finishes
// between two looks still changes the count. handler_depth_ keeps InHandler true meanwhile.
EventLoop::HandlerScope::HandlerScope(EventLoop& l) : loop(l) {
  ++loop.handler_runs_;
  ++loop.handler_depth_;
}

EventLoop::HandlerScope::~HandlerScope() {
  --loop.handler_depth_;
  ++loop.handler_runs_;
}

// Only the outermost entry counts. DoEvents or a wait called from a handler during Run is already
// covered by that handler's scope.
EventLoop::EntryScope::EntryScope(EventLoop& l) : loop(l) {
  if (loop.entry_depth_++ == 0) ++loop.handler_runs_;
}

EventLoop::EntryScope::~EntryScope() { --loop.entry_depth_; }

EventLoop::~EventLoop() = default;

// Watch and source ids share one counter, so no id is ever used by both.
int EventLoop::WatchFd(int fd, int events, std::function<void(int)> on_ready) {
  int id = next_id_++;
  fds_.push_back(FdWatch{id, fd, events, std::move(on_ready)});
  return id;
}

void EventLoop::SetFdEvents(int watch_id, int events) {
  for (auto& w : fds_)
    if (w.id == watch_id) w.events = events;
}

void EventLoop::UnwatchFd(int watch_id) {
  std::erase_if(fds_, [&](const FdWatch& w) { return w.id == watch_id; });
}

int EventLoop::AddSource(std::function<void()> pump, int max_wait_ms, SourceKind kind) {
  int id = next_id_++;
  sources_.push_back(Source{id, std::move(pump), max_wait_ms, kind});
  return id;
}

void EventLoop::SetSourceMaxWait(int source_id, int max_wait_ms) {
  for (auto& s : sources_)
    if (s.id == source_id) s.max_wait_ms = max_wait_ms;
}

void EventLoop::RemoveSource(int source_id) {
  std::erase_if(sources_, [&](const Source& s) { return s.id == source_id; });
}

// Only watches asking for readable or writable are polled. Their ids are kept alongside so results
// can be matched back after handlers change fds_. With nothing to poll, the timeout is slept
// instead and false is returned.
bool EventLoop::PollFds(int timeout_ms) {
  std::vector<pollfd> pfds;
  std::vector<int> ids;
  for (const auto& w : fds_) {
    short ev = 0;
    if (w.events & kIoReadable) ev |= POLLIN;
    if (w.events & kIoWritable) ev |= POLLOUT;
    if (ev == 0) continue;
    pfds.push_back(pollfd{w.fd, ev, 0});
    ids.push_back(w.id);
  }
  if (pfds.empty()) {
    if (timeout_ms > 0) {
      timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
      nanosleep(&ts, nullptr);
    }
    return false;
  }
  int n = poll(pfds.data(), pfds.size(), timeout_ms);
  // A timeout or a poll error, such as an interrupted call, dispatches nothing.
  if (n <= 0) return false;
  bool any = false;
  for (size_t i = 0; i < pfds.size(); ++i) {
    short re = pfds[i].revents;
    if (re == 0) continue;
    int mask = 0;
    if (re & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) mask |= kIoReadable;
    if (re & POLLOUT) mask |= kIoWritable;
    // A handler may have removed or replaced this watch meanwhile.
    auto it = std::find_if(fds_.begin(), fds_.end(),
                           [&](const FdWatch& w) { return w.id == ids[i]; });
    if (it == fds_.end()) continue;
    // The watch's current events filter the result, but readable always passes. An error or
    // hang-up therefore still reaches a watch that now asks only for writable.
    mask &= it->events | kIoReadable;
    if (mask == 0) continue;
    any = true;
    auto on_ready = it->on_ready;  // the handler may unwatch itself
    HandlerScope running(*this);
    on_ready(mask);
  }
  return any;
}

// Pumps from a snapshot of ids, looking each one up again. A source removed by an earlier pump is
// skipped, and one added during this pass waits for the next. Watcher pumps run outside a
// HandlerScope and do not move HandlerRuns.
void EventLoop::PumpSources() {
  std::vector<int> ids;
  for (const auto& s : sources_) ids.push_back(s.id);
  for (int id : ids) {
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const Source& s) { return s.id == id; });
    if (it == sources_.end()) continue;
    auto pump = it->pump;
    if (it->kind == SourceKind::kWatcher) {
      pump();
      continue;
    }
    HandlerScope running(*this);
    pump();
  }
}

// Copies the watchers' pump functions before calling them. No handler source is pumped here.
void EventLoop::PumpWatchers() {
  std::vector<std::function<void()>> pumps;
  for (const auto& s : sources_)
    if (s.kind == SourceKind::kWatcher) pumps.push_back(s.pump);
  for (auto& pump : pumps) pump();
}

void EventLoop::RunHandler(const std::function<void()>& fn) {
  HandlerScope running(*this);
  fn();
}

void EventLoop::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void EventLoop::RunPosted() {
  // Only what was posted before this pass; a call posted meanwhile waits
  // for the next pass.
  for (size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
    // The call is moved out and popped before it runs, so one that re-enters the loop never runs
    // itself twice.
    std::function<void()> fn = std::move(posted_.front());
    posted_.pop_front();
    HandlerScope running(*this);
    fn();
  }
}

int64_t EventLoop::NextTimerDue() const {
  // A posted call is due at once.
  int64_t next = posted_.empty() ? kForever : NowMs();
  // Timers whose handler is still running are left out, so a nested wait does not wake up for
  // them.
  for (const Timer* t : timers_)
    if (t->enabled_ && t->interval_ms_ > 0 && !t->running_) next = std::min(next, t->due_ms_);
  return next;
}

// Due timers are collected first and sorted by due time, then creation order, so they fire in due
// order even when many fell due during one wait.
void EventLoop::FireDueTimers() {
  const int64_t now = NowMs();
  std::vector<Timer*> due;
  for (Timer* t : timers_)
    if (t->enabled_ && t->interval_ms_ > 0 && !t->running_ && t->due_ms_ <= now) due.push_back(t);
  std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
    return a->due_ms_ != b->due_ms_ ? a->due_ms_ < b->due_ms_ : a->order_ < b->order_;
  });
  for (Timer* t : due) {
    // An earlier handler may have destroyed, disabled or re-armed this one.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    if (!t->enabled_ || t->running_ || t->due_ms_ > NowMs()) continue;
    // The next due time steps from the previous due time, not from now, which keeps the period's
    // phase. Take a timer due at 1000 with interval 100, fired at 1350. At real time (lag 0) the
    // step gives 1100, which is still behind, so it restarts at 1450 and fires once. On a faster
    // clock (lag 1000) it stays 1100, and later passes fire the missed periods.
    t->due_ms_ += t->interval_ms_;
    const int64_t behind = clock_.Scale() > 1 ? kFastCatchUpMs : 0;
    if (t->due_ms_ <= NowMs() - behind) t->due_ms_ = NowMs() + t->interval_ms_;
    // The guard clears running_ even if OnTimer throws, but only if the timer still exists after
    // its handler.
    struct Running {
      EventLoop& loop;
      Timer* t;
      ~Running() {
        if (std::find(loop.timers_.begin(), loop.timers_.end(), t) != loop.timers_.end())
          t->running_ = false;
      }
    } guard{*this, t};
    t->running_ = true;
    HandlerScope running(*this);
    if (t->OnTimer) t->OnTimer();
  }
}

// Under a virtual clock a pass polls for one slice, or not at all when something is already due.
// If no descriptor was dispatched, time jumps to the next due time. Under a real clock the wait is
// the scaled time to the next due, capped by each source's max_wait_ms and, when positive, by 60
// seconds.
void EventLoop::Pass(int64_t deadline_ms) {
  const int64_t now = NowMs();
  const int64_t next = std::min(deadline_ms, NextTimerDue());
  if (clock_.IsVirtual()) {
    bool dispatched = PollFds(next <= now ? 0 : virtual_slice_ms_);
    PumpSources();
    if (!dispatched && next != kForever && next > NowMs()) clock_.AdvanceTo(next);
  } else {
    int64_t wait = next == kForever ? -1 : clock_.RealMsFor(std::max<int64_t>(0, next - now));
    for (const auto& s : sources_)
      if (wait < 0 || wait > s.max_wait_ms) wait = s.max_wait_ms;
    PollFds(static_cast<int>(std::min<int64_t>(wait, 60000)));
    PumpSources();
  }
  FireDueTimers();
  RunPosted();
}

// Polls with timeout 0, so it never blocks; a virtual clock is not moved here.
void EventLoop::DoEvents() {
  EntryScope entry(*this);
  PollFds(0);
  PumpSources();
  FireDueTimers();
  RunPosted();
}

// `end` is passed as the deadline so no pass waits past it; Quit ends the wait early.
void EventLoop::WaitProcessing(int64_t ms) {
  EntryScope entry(*this);
  const int64_t end = NowMs() + ms;
  while (!quit_ && NowMs() < end) Pass(end);
}

bool EventLoop::WaitUntil(const std::function<bool()>& done, int64_t timeout_ms) {
  EntryScope entry(*this);
  // A kForever timeout keeps end at kForever rather than adding it to NowMs and overflowing.
  const int64_t end = timeout_ms == kForever ? kForever : NowMs() + timeout_ms;
  while (!done()) {
    // When time runs out or Quit is requested, done() is asked once more, so a condition met on
    // the last pass still counts.
    if (quit_ || NowMs() >= end) return done();
    Pass(end);
  }
  return true;
}

// Under a virtual clock this only advances time. Under a real one it sleeps the scaled duration,
// resuming after a signal with the remaining time that nanosleep writes back.
void EventLoop::Sleep(int64_t ms) {
  if (ms <= 0) return;
  if (clock_.IsVirtual()) {
    clock_.AdvanceTo(NowMs() + ms);
    return;
  }
  const int64_t real_ms = clock_.RealMsFor(ms);
  timespec ts{static_cast<time_t>(real_ms / 1000), static_cast<long>((real_ms % 1000) * 1000000L)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The Unblock guard lowers the depth even if a watcher throws. A negative ms counts as 0, so only
// the first watcher pump runs.
void EventLoop::WaitBlocking(int64_t ms) {
  EntryScope entry(*this);
  ++blocked_depth_;
  struct Unblock {
    int& depth;
    ~Unblock() { --depth; }
  } unblock{blocked_depth_};
  const int64_t end = NowMs() + std::max<int64_t>(ms, 0);
  PumpWatchers();
  while (NowMs() < end) {
    // Real time passes in slices short enough for the watchers to keep
    // painting; virtual time jumps to the end at once.
    int64_t slice = end - NowMs();
    // Each real slice is at most the smallest watcher max_wait_ms, and at least 1. With 500 ms
    // left and a 16 ms watcher, it sleeps 16 ms at a time.
    if (!clock_.IsVirtual())
      for (const auto& s : sources_)
        if (s.kind == SourceKind::kWatcher) slice = std::min<int64_t>(slice, std::max(s.max_wait_ms, 1));
    Sleep(slice);
    PumpWatchers();
  }
}

// Quit is checked only between passes, so the pass under way always finishes.
void EventLoop::Run() {
  EntryScope entry(*this);
  while (!quit_) Pass(kForever);
}

}  // namespace tess
