#include "app/stats.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace gs::app {

namespace {

// Per thread, so background threads (HTTP, the prefs writer) never touch the game's figure.
thread_local bool t_counting = false;
thread_local uint64_t t_allocations = 0;

constexpr double kBucketBase = 1e-6;  // seconds at the bottom of bucket 0

int BucketOf(double seconds) {
  if (!(seconds > kBucketBase)) return 0;
  const double b = std::log2(seconds / kBucketBase) * RunStats::kBucketsPerOctave;
  if (b >= RunStats::kBuckets - 1) return RunStats::kBuckets - 1;
  return static_cast<int>(b);
}

// The middle (geometric) of a bucket, in seconds.
double BucketMiddle(int bucket) {
  return kBucketBase * std::exp2((bucket + 0.5) / RunStats::kBucketsPerOctave);
}

int64_t NowTicks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void AllocationCounting(bool on) {
  t_counting = on;
}

uint64_t AllocationCount() {
  return t_allocations;
}

void RunStats::BeginFrame() {
  beginTicks_ = NowTicks();
  beginAllocs_ = t_allocations;
}

void RunStats::EndFrame(int drawCalls) {
  const double seconds = static_cast<double>(NowTicks() - beginTicks_) * 1e-9;
  AddFrame(seconds, t_allocations - beginAllocs_, drawCalls);
}

void RunStats::AddFrame(double seconds, uint64_t allocations, int drawCalls) {
  ++buckets_[BucketOf(seconds)];
  ++frames_;
  totalSeconds_ += seconds;
  allocations_ += allocations;
  if (drawCalls >= 0) {
    ++drawFrames_;
    drawCalls_ += drawCalls;
  }
}

double RunStats::meanMs() const {
  return frames_ ? totalSeconds_ * 1000.0 / static_cast<double>(frames_) : 0.0;
}

double RunStats::p99Ms() const {
  if (frames_ == 0) return 0.0;
  // The smallest bucket with at least 99% of the frames at or below it.
  const int64_t want = (frames_ * 99 + 99) / 100;
  int64_t seen = 0;
  for (int b = 0; b < kBuckets; ++b) {
    seen += buckets_[b];
    if (seen >= want) return BucketMiddle(b) * 1000.0;
  }
  return BucketMiddle(kBuckets - 1) * 1000.0;
}

double RunStats::allocsPerFrame() const {
  return frames_ ? static_cast<double>(allocations_) / static_cast<double>(frames_) : 0.0;
}

std::optional<double> RunStats::drawCallsMean() const {
  if (drawFrames_ == 0) return std::nullopt;
  return static_cast<double>(drawCalls_) / static_cast<double>(drawFrames_);
}

std::string RunStats::Lines(std::optional<int64_t> peakRssBytes) const {
  char buf[160];
  std::string out;
  std::snprintf(buf, sizeof buf, "stats: frame_ms mean=%.3f p99=%.3f frames=%lld\n", meanMs(),
                p99Ms(), static_cast<long long>(frames_));
  out += buf;
  std::snprintf(buf, sizeof buf, "stats: allocs_per_frame=%.1f\n", allocsPerFrame());
  out += buf;
  if (const std::optional<double> draws = drawCallsMean()) {
    std::snprintf(buf, sizeof buf, "stats: draw_calls mean=%.1f\n", *draws);
  } else {
    std::snprintf(buf, sizeof buf, "stats: draw_calls n/a\n");
  }
  out += buf;
  if (peakRssBytes) {
    std::snprintf(buf, sizeof buf, "stats: peak_rss_mb=%.0f\n",
                  static_cast<double>(*peakRssBytes) / (1024.0 * 1024.0));
  } else {
    std::snprintf(buf, sizeof buf, "stats: peak_rss_mb n/a\n");
  }
  out += buf;
  return out;
}

}  // namespace gs::app

// The global allocation functions, replaced so `--stats` can count the game thread's heap
// allocations. Every form allocates with malloc and every delete frees.
void* operator new(std::size_t size) {
  if (gs::app::t_counting) ++gs::app::t_allocations;
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

// The nothrow and array forms as well, so that every allocation pairs with a delete here even
// where a sanitizer runtime supplies its own versions of them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
