// Time for the event loop: a monotonic millisecond clock.
//
// The client never reads the system time directly for its own scheduling; it
// asks the loop's Clock. Production uses RealClock. Tests use VirtualClock,
// which only moves when the event loop (or the test) moves it, so periods of
// seconds and minutes run in milliseconds and always in the same order.
//
// A RealClock may run faster or slower than real time by a time scale (the
// client's TESSALY_TIME_SCALE, the practice server's --time-scale): every
// timer, timeout, wait and sleep measured on it then takes 1/scale of its
// real duration, so a soak of hundreds of hands takes minutes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tess {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since an arbitrary fixed origin; never decreases.
  virtual int64_t NowMs() const = 0;

  // True for a clock that moves only through AdvanceTo.
  virtual bool IsVirtual() const = 0;

  // Moves a virtual clock forward to `ms` (never backwards). A real clock
  // ignores the call: its time passes by itself.
  virtual void AdvanceTo(int64_t ms) = 0;

  // The real milliseconds a wait of `clock_ms` on this clock lasts, rounded
  // up so that a timer is never woken before it is due.
  virtual int64_t RealMsFor(int64_t clock_ms) const { return clock_ms; }

  // How many clock milliseconds pass per real one (1 but for a time scale).
  virtual double Scale() const { return 1; }
};

// The time scales a RealClock accepts.
inline constexpr double kMinTimeScale = 0.001;
inline constexpr double kMaxTimeScale = 1000;

// A time scale written as a positive decimal ("4", "0.5") within
// [kMinTimeScale, kMaxTimeScale]; nothing for anything else.
std::optional<double> ParseTimeScale(const std::string& text);

// CLOCK_MONOTONIC, counted from construction and multiplied by `scale`
// (1: real time; 4: four times as fast).
class RealClock final : public Clock {
 public:
  explicit RealClock(double scale = 1);
  int64_t NowMs() const override;
  bool IsVirtual() const override { return false; }
  void AdvanceTo(int64_t) override {}
  int64_t RealMsFor(int64_t clock_ms) const override;
  double Scale() const override { return scale_; }

 private:
  double scale_;
  int64_t origin_ns_;
};

// Starts at 0; moved by AdvanceTo or Advance.
class VirtualClock final : public Clock {
 public:
  int64_t NowMs() const override { return now_ms_; }
  bool IsVirtual() const override { return true; }
  void AdvanceTo(int64_t ms) override {
    if (ms > now_ms_) now_ms_ = ms;
  }
  void Advance(int64_t ms) { AdvanceTo(now_ms_ + ms); }

 private:
  int64_t now_ms_ = 0;
};

}  // namespace tess
