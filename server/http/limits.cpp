/*
 * Limits each client's request rate by refilling its bucket from the time passed at each call,
 * with no timer, under one mutex.
 */
#include "server/http/limits.h"

#include <algorithm>

namespace gds {

RateLimiter::RateLimiter(double ratePerSecond, double burst)
    : rate_(ratePerSecond), burst_(std::max(1.0, burst)) {}

bool RateLimiter::Allow(const std::string& client, Clock::time_point now) {
  if (rate_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    lastSweep_ = now;
    // With a rate of 100 and a burst of 200 a bucket refills in 2 s and is dropped after 62 s
    // idle; its replacement starts full.
    const double fullAfter = burst_ / rate_;
    std::erase_if(buckets_, [&](const auto& kv) {
      const double idle = std::chrono::duration<double>(now - kv.second.last).count();
      return idle > fullAfter + 60.0;
    });
  }
  auto [it, fresh] = buckets_.try_emplace(client, Bucket{.tokens = burst_, .last = now});
  Bucket& b = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * rate_);
    b.last = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace gds
