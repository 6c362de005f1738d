// engine/tween: the tweening library. Moves, rotations, scales, jumps, shakes, punches, value
// tweens with per-step callbacks, and sequences, with the familiar names and semantics.
//
// Contract
// - A TweenManager owns every tween in pooled slots that are reused, so tweens do not allocate
//   once the pool has grown to its peak (callbacks up to 32 bytes of captures are stored inline).
//   The engine owns one and calls Update once a frame, after Update and routines. A test builds
//   its own (`TweenManager tweens;`): the newest manager is Current() until it is destroyed.
// - Float tweens on a plain float (DOTween::To(float*, ...)) or owning their float
//   (DOVirtual::Float(from, to, duration)) of the common shape run in contiguous arrays; they behave as any other tween, except that they update before the
//   others in the same Update (so with two tweens on one float, the general one writes last).
// - Tween and Sequence are small handles (slot + generation). Once a tween is killed (or has
//   completed and auto-killed) its handles are inert: calls do nothing and queries read 0/false.
// - A tween starts on the first manager Update after its creation (after its delay, if any). It
//   reads its start value from the target then, not when it is created. A zero-duration tween
//   completes on that Update. Goto, Complete and Kill(true) act at once.
// - Time is scaled unless SetUpdate(true); a tween is updated only by the Update call of its
//   UpdateType (Normal unless set).
// - Eases: the Penner set. The default is OutQuad; sequences default to Linear (a sequence's ease
//   remaps its whole timeline). Elastic eases use the overshoot 1.70158 as amplitude unless given.
//   The Flash eases evaluate as Linear.
// - Loops: Restart, Yoyo (the way back plays the forward curve in reverse) and Incremental (each
//   loop adds the change); -1 loops forever. OnStepComplete fires after every loop, OnComplete
//   once after the last (never for -1). At a loop boundary a tween shows the end of the loop that
//   just finished.
// - Sequences own their nested tweens. Configure a tween before adding it (its delay becomes an
//   offset, -1 loops become 1); nested tweens cannot be controlled on their own, and a sequence
//   cannot change once it has started. Sequence callbacks fire when playback crosses them, not on
//   Goto or Complete (unless Complete(true)).
// - A tween with a target (SetTarget; every shortcut sets it) stops silently, with no more writes
//   and no callbacks, once its target object is destroyed.
// - Kill(true) and Complete first jump to the end (end value written, OnComplete called), except
//   for tweens that loop forever, which are just killed. OnKill fires whenever a tween is killed,
//   except when it stops silently.
// - Callbacks may create, kill and control any tween, their own included. A callback (or getter/
//   setter) that throws is caught and logged, and its outermost tween is killed. Nothing here
//   throws.
// - Shakes draw from eng::Random, so a seed makes them repeatable. Shakes and punches end exactly
//   at their start value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/core.h"

namespace eng {

// Values match the usual library's enumerations, so numbers stored in scene data keep meaning.
enum class Ease : uint8_t {
  Unset = 0,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};
enum class LoopType : uint8_t { Restart = 0, Yoyo = 1, Incremental = 2 };
// Fast: euler angles, each the shortest way. FastBeyond360: the raw difference. WorldAxisAdd /
// LocalAxisAdd: the given angles are added to the start rotation about world / local axes.
enum class RotateMode : uint8_t { Fast = 0, FastBeyond360 = 1, WorldAxisAdd = 2, LocalAxisAdd = 3 };
enum class UpdateType : uint8_t { Normal = 0, Late = 1, Fixed = 2, Manual = 3 };

inline constexpr float kDefaultOvershoot = 1.70158f;

// The ease curve at normalised time t (0..1): 0 at t = 0, 1 at t = 1. `overshootOrAmplitude` is
// the Back overshoot and the Elastic amplitude; `period` is the Elastic period (0 = default).
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot,
                   float period = 0.0f);

class Tween;
class Sequence;

namespace detail {

// A move-only callable with 32 bytes of inline storage; bigger callables go to the heap.
template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  static constexpr size_t kInlineSize = 32;

  Delegate() = default;
  Delegate(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
  Delegate(F&& f) {
    Assign(std::forward<F>(f));
  }
  Delegate(Delegate&& o) noexcept { MoveFrom(o); }
  Delegate& operator=(Delegate&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  Delegate(const Delegate&) = delete;
  Delegate& operator=(const Delegate&) = delete;
  ~Delegate() { Reset(); }

  explicit operator bool() const { return invoke_ != nullptr; }
  R operator()(A... args) { return invoke_(buf_, std::forward<A>(args)...); }
  // Builds the callable in place (no temporary to move from).
  template <class F>
  void Emplace(F&& f) {
    Reset();
    Assign(std::forward<F>(f));
  }
  void Reset() {
    if (manage_) manage_(Op::Destroy, buf_, nullptr);
    invoke_ = nullptr;
    manage_ = nullptr;
    heap_ = false;
  }
  // True when the callable did not fit inline (tests and benchmarks look at this).
  bool onHeap() const { return heap_; }

 private:
  enum class Op { MoveTo, Destroy };
  template <class Fn>
  static constexpr bool kInline =
      sizeof(Fn) <= kInlineSize &&
      alignof(Fn) <= alignof(void*) && std::is_nothrow_move_constructible_v<Fn>;

  template <class F>
  void Assign(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (kInline<Fn>) {
      ::new (static_cast<void*>(buf_)) Fn(std::forward<F>(f));
      invoke_ = &InvokeInline<Fn>;
      if constexpr (!std::is_trivially_copyable_v<Fn> || !std::is_trivially_destructible_v<Fn>) {
        manage_ = &ManageInline<Fn>;
      }
    } else {
      Fn* p = new Fn(std::forward<F>(f));
      std::memcpy(buf_, &p, sizeof p);
      invoke_ = &InvokeHeap<Fn>;
      manage_ = &ManageHeap<Fn>;
      heap_ = true;
    }
  }
  template <class Fn>
  static R InvokeInline(void* b, A... args) {
    return (*std::launder(static_cast<Fn*>(b)))(std::forward<A>(args)...);
  }
  template <class Fn>
  static R InvokeHeap(void* b, A... args) {
    Fn* p;
    std::memcpy(&p, b, sizeof p);
    return (*p)(std::forward<A>(args)...);
  }
  template <class Fn>
  static void ManageInline(Op op, void* self, void* dst) {
    Fn* f = std::launder(static_cast<Fn*>(self));
    if (op == Op::MoveTo) ::new (dst) Fn(std::move(*f));
    f->~Fn();
  }
  template <class Fn>
  static void ManageHeap(Op op, void* self, void* dst) {
    if (op == Op::MoveTo) {
      std::memcpy(dst, self, sizeof(Fn*));
      return;
    }
    Fn* p;
    std::memcpy(&p, self, sizeof p);
    delete p;
  }
  void MoveFrom(Delegate& o) {
    if (!o.invoke_) return;
    if (o.manage_) {
      o.manage_(Op::MoveTo, o.buf_, buf_);
    } else {
      std::memcpy(buf_, o.buf_, kInlineSize);
    }
    invoke_ = o.invoke_;
    manage_ = o.manage_;
    heap_ = o.heap_;
    o.invoke_ = nullptr;
    o.manage_ = nullptr;
    o.heap_ = false;
  }

  alignas(void*) unsigned char buf_[kInlineSize];
  R (*invoke_)(void*, A...) = nullptr;
  void (*manage_)(Op, void*, void*) = nullptr;
  bool heap_ = false;
};

struct TweenId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

using Callback = Delegate<void()>;
// Values travel between a tween and its target as up to four floats.
using Getter = Delegate<void(float*)>;
using Setter = Delegate<void(const float*)>;

enum class ValueKind : uint8_t { Float, Int, Vector2, Vector3, Color, Quaternion };

template <class V>
struct ValueTraits;
template <>
struct ValueTraits<float> {
  static constexpr ValueKind kind = ValueKind::Float;
  static void Pack(float v, float* o) { o[0] = v; }
  static float Unpack(const float* i) { return i[0]; }
};
template <>
struct ValueTraits<int> {
  static constexpr ValueKind kind = ValueKind::Int;
  static void Pack(int v, float* o) { o[0] = static_cast<float>(v); }
  static int Unpack(const float* i) { return static_cast<int>(i[0]); }  // already rounded
};
template <>
struct ValueTraits<Vector2> {
  static constexpr ValueKind kind = ValueKind::Vector2;
  static void Pack(Vector2 v, float* o) {
    o[0] = v.x;
    o[1] = v.y;
  }
  static Vector2 Unpack(const float* i) { return {i[0], i[1]}; }
};
template <>
struct ValueTraits<Vector3> {
  static constexpr ValueKind kind = ValueKind::Vector3;
  static void Pack(Vector3 v, float* o) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
  }
  static Vector3 Unpack(const float* i) { return {i[0], i[1], i[2]}; }
};
template <>
struct ValueTraits<Color> {
  static constexpr ValueKind kind = ValueKind::Color;
  static void Pack(Color v, float* o) {
    o[0] = v.r;
    o[1] = v.g;
    o[2] = v.b;
    o[3] = v.a;
  }
  static Color Unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
template <>
struct ValueTraits<Quaternion> {
  static constexpr ValueKind kind = ValueKind::Quaternion;
  static void Pack(Quaternion v, float* o) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
    o[3] = v.w;
  }
  static Quaternion Unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};

template <class G>
using ValueOf = std::decay_t<std::invoke_result_t<G&>>;

template <class V, class G>
auto GetterFn(G g) {
  return [g = std::move(g)](float* out) mutable { ValueTraits<V>::Pack(static_cast<V>(g()), out); };
}
template <class V, class S>
auto SetterFn(S s) {
  return [s = std::move(s)](const float* in) mutable { s(ValueTraits<V>::Unpack(in)); };
}
template <class V, class G>
Getter MakeGetter(G g) {
  return Getter(GetterFn<V>(std::move(g)));
}
template <class V, class S>
Setter MakeSetter(S s) {
  return Setter(SetterFn<V>(std::move(s)));
}

// A fresh value tween whose getter and setter the caller builds in place through *get and *set.
// Both stay null (and the tween is null) when no TweenManager exists.
Tween NewValueTween(ValueKind kind, const float* end, float duration, const float* start,
                    Getter** get, Setter** set);

// Tween factories behind the templates and shortcuts. All return a null Tween (with a log line)
// when no TweenManager exists.
Tween MakeValueTween(ValueKind kind, Getter&& get, Setter&& set, const float* end, float duration,
                     const float* start);
// Rotation through euler angles; the getter and setter carry a Quaternion.
Tween MakeRotateTween(Getter&& get, Setter&& set, Vector3 endEuler, float duration,
                      RotateMode mode);
// Turns `subject` (the target) to look at `towards`, the shortest way; computed when it starts.
Tween MakeLookAtTween(Getter&& get, Setter&& set, const Transform* subject, Vector3 towards,
                      Vector3 up, float duration);
// Position arcs: `numJumps` hops of height `power` on the way to `end`. Getter/setter: Vector3.
Tween MakeJumpTween(Getter&& get, Setter&& set, Vector3 end, float power, int numJumps,
                    float duration);
// Shakes and punches; getter/setter carry a Vector3. With `viewOf`, the offsets are turned by
// that transform's local rotation when the shake starts (camera shakes stay in the view plane).
Tween MakeShakeTween(Getter&& get, Setter&& set, float duration, Vector3 strength, int vibrato,
                     float randomness, bool ignoreZAxis, bool vectorBased, bool fadeOut,
                     const Transform* viewOf);
Tween MakePunchTween(Getter&& get, Setter&& set, Vector3 direction, float duration, int vibrato,
                     float elasticity);
// A tween with no value: just time (delayed calls).
Tween MakeIntervalTween(float duration);
// A float tween that reads and writes `*target` directly (the fast float storage).
Tween MakeFloatTween(float* target, float end, float duration);
// A float tween that owns its float (read with Tween::FloatValue).
Tween MakeOwnedFloatTween(float from, float to, float duration);

enum class TweenEvent : uint8_t { Start, Update, StepComplete, Complete, Kill };

// The handle operations shared by Tween and Sequence; setters return the handle for chaining.
template <class Self>
class TweenOps {
 public:
  Self& SetEase(Ease ease);
  Self& SetEase(Ease ease, float overshoot);
  Self& SetEase(Ease ease, float amplitude, float period);
  // 0 means 1; below -1 means -1 (forever). Before the tween is nested in a sequence.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  Self& SetDelay(float seconds);
  // The end value is an offset from the start value. Before the tween starts.
  Self& SetRelative(bool relative = true);
  Self& SetUpdate(bool independentOfTimeScale);
  Self& SetUpdate(UpdateType type, bool independentOfTimeScale = false);
  Self& SetTarget(const Object* target);
  Self& SetAutoKill(bool autoKill = true);
  // Rounds written values to whole numbers.
  Self& SetOptions(bool snapping);

  template <class F>
  Self& OnStart(F&& fn) {
    return SetCallback(TweenEvent::Start, Callback(std::forward<F>(fn)));
  }
  template <class F>
  Self& OnUpdate(F&& fn) {
    return SetCallback(TweenEvent::Update, Callback(std::forward<F>(fn)));
  }
  template <class F>
  Self& OnStepComplete(F&& fn) {
    return SetCallback(TweenEvent::StepComplete, Callback(std::forward<F>(fn)));
  }
  template <class F>
  Self& OnComplete(F&& fn) {
    return SetCallback(TweenEvent::Complete, Callback(std::forward<F>(fn)));
  }
  template <class F>
  Self& OnKill(F&& fn) {
    return SetCallback(TweenEvent::Kill, Callback(std::forward<F>(fn)));
  }

  void Kill(bool complete = false);
  void Complete(bool withCallbacks = false);
  // Jumps to `time` seconds (loops included, delay excluded) and plays on if asked.
  void Goto(float time, bool andPlay = false);
  Self& Pause();
  Self& Play();
  Self& TogglePause();
  void Restart(bool includeDelay = true);
  void Rewind(bool includeDelay = true);

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // Seconds without the delay; infinity for -1 loops when loops are included.
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;
  float ElapsedPercentage(bool includeLoops = true) const;
  int CompletedLoops() const;
  int Loops() const;
  float Delay() const;

  explicit operator bool() const { return IsActive(); }
  TweenId id() const { return id_; }

 protected:
  TweenOps() = default;
  explicit TweenOps(TweenId id) : id_(id) {}
  Self& SetCallback(TweenEvent which, Callback fn);
  Self& self() { return static_cast<Self&>(*this); }

  TweenId id_;
};

}  // namespace detail

class Tween : public detail::TweenOps<Tween> {
 public:
  Tween() = default;
  explicit Tween(detail::TweenId id) : TweenOps(id) {}
  bool operator==(const Tween& o) const { return id_ == o.id_; }
  // The current float of a tween that owns it (DOVirtual::Float without a callback); 0 for any
  // other tween and once the tween is inactive.
  float FloatValue() const;
};

class Sequence : public detail::TweenOps<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(detail::TweenId id) : TweenOps(id) {}
  bool operator==(const Sequence& o) const { return id_ == o.id_; }
  operator Tween() const { return Tween(id_); }

  // Adds `t` at the end (Append), at time 0 pushing everything later (Prepend), at the start of
  // the last added item (Join), or at `atPosition` seconds (Insert). A tween's delay is added to
  // its place. Only a fresh root tween can be added; anything else logs and is ignored.
  Sequence& Append(Tween t);
  Sequence& Prepend(Tween t);
  Sequence& Join(Tween t);
  Sequence& Insert(float atPosition, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  template <class F>
  Sequence& AppendCallback(F&& fn) {
    return AddCallback(-1.0f, detail::Callback(std::forward<F>(fn)));
  }
  template <class F>
  Sequence& PrependCallback(F&& fn) {
    return AddCallback(-2.0f, detail::Callback(std::forward<F>(fn)));
  }
  template <class F>
  Sequence& InsertCallback(float atPosition, F&& fn) {
    return AddCallback(atPosition < 0.0f ? 0.0f : atPosition,
                       detail::Callback(std::forward<F>(fn)));
  }

 private:
  enum class Place { End, Start, Join, At };
  Sequence& Add(Place place, float at, Tween t);
  Sequence& AddCallback(float at, detail::Callback fn);  // -1 = at the end, -2 = prepend
};

extern template class detail::TweenOps<Tween>;
extern template class detail::TweenOps<Sequence>;

// Owns and runs the tweens. See the contract above.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();  // kills every tween silently
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  static TweenManager* Current();

  // Advances the root tweens of `type` created before this call.
  void Update(float scaledDt, float unscaledDt, UpdateType type = UpdateType::Normal);

  // Each returns the number of root tweens (and sequences) it acted on.
  int KillAll(bool complete = false);
  int Kill(const Object* target, bool complete = false);
  int Complete(const Object* target, bool withCallbacks = false);
  int Pause(const Object* target);
  int Play(const Object* target);
  int PauseAll();
  int PlayAll();
  bool IsTweening(const Object* target, bool alsoCheckIfPlaying = false) const;

  int activeCount() const;  // live root tweens and sequences, playing or not
  int playingCount() const;
  size_t poolSize() const;  // slots allocated so far (the peak number of live tweens)

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  TweenManager* previous_ = nullptr;
};

// The generic core, with the familiar names.
struct DOTween {
  // Tweens whatever the getter/setter pair reads and writes: float, int, Vector2, Vector3,
  // Color or Quaternion (slerped). The value type is the getter's return type.
  template <class G, class S>
  static Tween To(G getter, S setter, detail::ValueOf<G> endValue, float duration) {
    using V = detail::ValueOf<G>;
    float end[4] = {0, 0, 0, 0};
    detail::ValueTraits<V>::Pack(endValue, end);
    detail::Getter* get = nullptr;
    detail::Setter* set = nullptr;
    Tween t =
        detail::NewValueTween(detail::ValueTraits<V>::kind, end, duration, nullptr, &get, &set);
    if (get) {
      get->Emplace(detail::GetterFn<V>(std::move(getter)));
      set->Emplace(detail::SetterFn<V>(std::move(setter)));
    }
    return t;
  }
  // Tweens a plain float in place. `*target` must outlive the tween (kill it first). Such
  // tweens, with no SetTarget, no OnUpdate, Normal update and a Linear, InQuad or OutQuad ease,
  // run in a tight loop over contiguous arrays while they are inside a loop.
  static Tween To(float* target, float endValue, float duration) {
    return detail::MakeFloatTween(target, endValue, duration);
  }
  // Shakes a Vector3 around its start value. `vectorBased` uses `strength` per axis; otherwise
  // strength.x is the magnitude. `ignoreZAxis` keeps the shake in the XY plane.
  template <class G, class S>
  static Tween Shake(G getter, S setter, float duration, Vector3 strength, int vibrato = 10,
                     float randomness = 90.0f, bool ignoreZAxis = false, bool vectorBased = true,
                     bool fadeOut = true) {
    return detail::MakeShakeTween(detail::MakeGetter<Vector3>(std::move(getter)),
                                  detail::MakeSetter<Vector3>(std::move(setter)), duration,
                                  strength, vibrato, randomness, ignoreZAxis, vectorBased, fadeOut,
                                  nullptr);
  }
  template <class G, class S>
  static Tween Punch(G getter, S setter, Vector3 direction, float duration, int vibrato = 10,
                     float elasticity = 1.0f) {
    return detail::MakePunchTween(detail::MakeGetter<Vector3>(std::move(getter)),
                                  detail::MakeSetter<Vector3>(std::move(setter)), direction,
                                  duration, vibrato, elasticity);
  }
  static ::eng::Sequence Sequence();

  static int KillAll(bool complete = false);
  static int Kill(const Object* target, bool complete = false);
  static int Complete(const Object* target, bool withCallbacks = false);
  static int Pause(const Object* target);
  static int Play(const Object* target);
  static int PauseAll();
  static int PlayAll();
  static bool IsTweening(const Object* target, bool alsoCheckIfPlaying = false);
  static int TotalActiveTweens();
  static int TotalPlayingTweens();
};

// Value tweens that need no target.
struct DOVirtual {
  template <class F>
  static Tween Float(float from, float to, float duration, F onValue) {
    detail::Getter* get = nullptr;
    detail::Setter* set = nullptr;
    Tween t = detail::NewValueTween(detail::ValueKind::Float, &to, duration, &from, &get, &set);
    if (set) set->Emplace([f = std::move(onValue)](const float* v) mutable { f(v[0]); });
    return t;
  }
  // A float that the tween owns, from `from` to `to`, read with FloatValue() (no callback).
  // Kept in the fast float storage like a tween on a plain float.
  static Tween Float(float from, float to, float duration) {
    return detail::MakeOwnedFloatTween(from, to, duration);
  }
  template <class F>
  static Tween Int(int from, int to, float duration, F onValue) {
    float a = static_cast<float>(from), b = static_cast<float>(to);
    detail::Getter* get = nullptr;
    detail::Setter* set = nullptr;
    Tween t = detail::NewValueTween(detail::ValueKind::Int, &b, duration, &a, &get, &set);
    if (set)
      set->Emplace([f = std::move(onValue)](const float* v) mutable { f(static_cast<int>(v[0])); });
    return t;
  }
  // Calls `fn` after `delay` seconds; unscaled time by default, as in the usual library.
  template <class F>
  static Tween DelayedCall(float delay, F fn, bool ignoreTimeScale = true) {
    return detail::MakeIntervalTween(delay)
        .SetUpdate(ignoreTimeScale)
        .OnStepComplete(std::move(fn));
  }
  static float EasedValue(float from, float to, float lifetimePercentage, Ease ease,
                          float overshoot = kDefaultOvershoot) {
    return from + (to - from) * EvaluateEase(ease, lifetimePercentage, overshoot);
  }
};

// ---------------------------------------------------------------------------------------------
// Transform shortcuts. Each sets the transform as the target; a null transform logs and returns
// a null Tween. Shakes and punches work in local space, as in the usual library.

Tween DOMove(Transform* t, Vector3 end, float duration, bool snapping = false);
Tween DOMoveX(Transform* t, float end, float duration, bool snapping = false);
Tween DOMoveY(Transform* t, float end, float duration, bool snapping = false);
Tween DOMoveZ(Transform* t, float end, float duration, bool snapping = false);
Tween DOLocalMove(Transform* t, Vector3 end, float duration, bool snapping = false);
Tween DOLocalMoveX(Transform* t, float end, float duration, bool snapping = false);
Tween DOLocalMoveY(Transform* t, float end, float duration, bool snapping = false);
Tween DOLocalMoveZ(Transform* t, float end, float duration, bool snapping = false);

Tween DORotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* t, Quaternion end, float duration);
Tween DOLocalRotate(Transform* t, Vector3 endEuler, float duration,
                    RotateMode mode = RotateMode::Fast);
Tween DOLocalRotateQuaternion(Transform* t, Quaternion end, float duration);
Tween DOLookAt(Transform* t, Vector3 towards, float duration, Vector3 up = Vector3::up());

Tween DOScale(Transform* t, Vector3 end, float duration);
Tween DOScale(Transform* t, float end, float duration);
Tween DOScaleX(Transform* t, float end, float duration);
Tween DOScaleY(Transform* t, float end, float duration);
Tween DOScaleZ(Transform* t, float end, float duration);

// The jump's timeline uses the tween's ease (OutQuad unless set), as in the usual library.
Tween DOJump(Transform* t, Vector3 end, float power, int numJumps, float duration,
             bool snapping = false);
Tween DOLocalJump(Transform* t, Vector3 end, float power, int numJumps, float duration,
                  bool snapping = false);

Tween DOShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                      float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                      float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);
// A camera's position shake: in the camera's view plane (the float form) and turned by its local
// rotation. Pass the camera's transform.
Tween DOCameraShakePosition(Transform* cameraTransform, float duration, float strength = 3.0f,
                            int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
Tween DOCameraShakePosition(Transform* cameraTransform, float duration, Vector3 strength,
                            int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

Tween DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f, bool snapping = false);
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                   float elasticity = 1.0f);
Tween DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);

// Target-wide control, as the per-object extension methods of the usual library.
int DOKill(const Object* target, bool complete = false);
int DOComplete(const Object* target, bool withCallbacks = false);
int DOPause(const Object* target);
int DOPlay(const Object* target);

}  // namespace eng
