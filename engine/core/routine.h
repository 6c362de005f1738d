// Part of engine/core (include "engine/core/core.h"): routines that wait, on C++20 coroutines.
//
//   Routine Blink() { for (int i = 0; i < 3; ++i) { Flash(); co_await Wait(0.2f); } }
//   StartCoroutine(Blink());
//
// - StartCoroutine runs the routine at once up to its first co_await.
// - co_await Wait(s): scaled game time; WaitRealtime(s): unscaled; NextFrame(): the next frame;
//   WaitForFixedUpdate(): after the next physics step; WaitUntil(pred) / WaitWhile(pred): checked
//   once a frame; co_await AnotherRoutine(): runs it inline and continues when it ends.
// - Every wait lasts at least until the next frame, as in the original engine (Wait(0) == one frame).
// - Waits resume after Update (frame waits) or after the physics step (fixed waits), in start order.
// - A routine stops when its owner is deactivated or destroyed, or by StopCoroutine /
//   StopAllCoroutines. Stopping destroys the coroutine frame; it is safe from inside the routine.
// - An exception escaping a routine is logged and ends that routine; it never reaches the frame.
// - Coroutine frames come from a per-thread pool of size classes (up to 2 KiB; larger frames
//   use the heap): a routine that ended gives its frame to the next of its size, so starting
//   routines allocates nothing once the pool has grown to the peak. Pooled memory is kept for
//   the thread's life.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind : uint8_t { None, Frame, Seconds, Realtime, Fixed, Until };

namespace detail {

// The coroutine frame pool (see the contract above).
void* AllocRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

// What the innermost running routine of a task is waiting for.
struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;         // game or real time, by kind
  int64_t afterFrame = 0;     // resume only in a later frame than this
  std::function<bool()> predicate;
  std::coroutine_handle<> leaf;  // the coroutine to resume
};

}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::WaitState* wait = nullptr;       // shared by the whole chain of nested routines
    std::coroutine_handle<> continuation;    // the routine awaiting this one, if nested

    static void* operator new(std::size_t size) { return detail::AllocRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::FreeRoutineFrame(frame, size);
    }

    Routine get_return_object() {
      return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto cont = h.promise().continuation;
        return cont ? cont : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a nested step of the current one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    handle_.promise().continuation = parent;
    handle_.promise().wait = parent.promise().wait;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Records a wait in the chain's shared state and suspends the innermost coroutine.
struct WaitAwaiter {
  WaitKind kind = WaitKind::Frame;
  double amount = 0.0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled game seconds.
inline detail::WaitAwaiter Wait(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
// Unscaled (real) seconds; unaffected by Time::timeScale.
inline detail::WaitAwaiter WaitRealtime(float seconds) {
  return {WaitKind::Realtime, seconds, {}};
}
inline detail::WaitAwaiter NextFrame() { return {WaitKind::Frame, 0.0, {}}; }
inline detail::WaitAwaiter WaitForFixedUpdate() { return {WaitKind::Fixed, 0.0, {}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return {WaitKind::Until, 0.0, std::move(pred)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
  return {WaitKind::Until, 0.0, [p = std::move(pred)] { return !p(); }};
}

// Names a started routine, for StopCoroutine. Zero is "none".
struct Coroutine {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace eng
