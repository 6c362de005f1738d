// server/http: the per-client request rate, a token bucket per client address.
//
// Contract
// - Allow(client, now) takes one token from the client's bucket and answers whether there was
//   one. A bucket holds at most `burst` tokens (at least one) and gains `ratePerSecond` a second;
//   a new client starts full. ratePerSecond <= 0 turns the limit off (every request allowed).
// - Buckets that have been full for a minute are forgotten, so the map stays small.
// - Thread-safe.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace gds {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double ratePerSecond, double burst);
  bool Allow(const std::string& client, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point last;
  };
  double rate_ = 0;
  double burst_ = 1;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};

}  // namespace gds
