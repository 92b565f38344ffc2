#include "platform/clock.h"

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tess {
namespace {

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::optional<double> ParseTimeScale(const std::string& text) {
  // Digits with at most one decimal point: no sign, exponent, hex, inf or nan.
  int digits = 0, points = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      ++digits;
    } else if (ch == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  const double scale = std::strtod(text.c_str(), nullptr);
  if (scale < kMinTimeScale || scale > kMaxTimeScale) return std::nullopt;
  return scale;
}

RealClock::RealClock(double scale) : scale_(scale), origin_ns_(MonotonicNs()) {}

int64_t RealClock::NowMs() const {
  // Correctly rounded products of a growing count never decrease.
  return static_cast<int64_t>(static_cast<double>(MonotonicNs() - origin_ns_) * scale_ / 1e6);
}

int64_t RealClock::RealMsFor(int64_t clock_ms) const {
  if (clock_ms <= 0) return clock_ms;
  const double real = std::ceil(static_cast<double>(clock_ms) / scale_);
  // A wait without end stays one (kForever and the like).
  if (real >= 9e18) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(real);
}

}  // namespace tess
