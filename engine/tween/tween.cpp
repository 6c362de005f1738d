// The tween manager: pooled slots, playback of tweeners and sequences, handles.
//
// Every tween lives in a slot of fixed-size pages, so a Slot& stays valid while callbacks create
// more tweens. A killed slot gets generation 0 at once (its handles go stale) but returns to the
// free list only when no tween code is running (`busy` back to 0), because the code that fired a
// callback may still be looking at it. Root tweens are kept in `active` in creation order; killed
// roots leave a hole (0) that is compacted away when nothing is iterating.
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/tween/tween.h"

namespace eng {

namespace detail {
namespace {

enum class Kind : uint8_t { Interval, Value, Rotate, LookAt, Path, Jump, Sequence };
enum class Mode : uint8_t { Update, Goto, GotoWithCallbacks };

constexpr uint32_t kPageBits = 8;
constexpr uint32_t kPageSize = 1u << kPageBits;
constexpr int kMaxLoopsPerStep = 64;  // sequence loops played through in one update, at most

// A slot is laid out hot-first: the state a running value tween needs every frame (HotState,
// start/change and the setter) fills the first two cache lines. HotState and ColdState are reset
// with one small assignment each when a slot is reused; the rest is written before it is read.
struct HotState {
  uint32_t generation = 0;  // 0 while free or killed
  bool alive = false;
  bool playing = true;
  bool started = false;     // start values taken
  bool playedOnce = false;  // OnStart fired
  bool delayDone = true;
  bool complete = false;
  bool independent = false;
  bool nested = false;
  bool hasTarget = false;
  bool hasOnUpdate = false;
  bool snapping = false;
  bool fastOk = false;       // FastStep may run it; cleared by anything that changes the case
  bool fastInverse = false;  // FastStep: this loop runs backwards (yoyo)
  Kind kind = Kind::Interval;
  ValueKind value = ValueKind::Float;
  uint8_t dims = 1;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  UpdateType updateType = UpdateType::Normal;
  float position = 0.0f;  // inside the current loop, [0, duration)
  float duration = 0.0f;
  float invDuration = 0.0f;
  int completedLoops = 0;  // loops finished; == loops once complete
  float fastInc = 0.0f;    // FastStep: incremental loops to add, as a float
  uint32_t lane = 0;       // in the float lanes: 1 + index, with the group on top; else 0
  Handle target;
};

struct ValueState {
  float start[4];
  float change[4];
  Setter set;
};

struct ColdState {
  int loops = 1;          // -1 = forever
  int incrementBase = 0;  // extra incremental loops from an incremental parent sequence
  float delay = 0.0f;
  float elapsedDelay = 0.0f;
  float amplitude = kDefaultOvershoot;
  float period = 0.0f;
  float lastInsert = 0.0f;  // sequences: where Join inserts
  uint32_t parent = 0;      // the sequence this tween is nested in
  uint32_t activePos = 0;   // index in `active` while a root
  uint32_t nextFree = 0;    // while free: the next free slot (0 ends the list)
  bool autoKill = true;
  bool relative = false;
  bool hasStart = false;    // start value given at creation (virtual tweens)
  bool passFresh = false;   // sequences: the next forward span starts a pass (time 0 included)
  bool viewRotate = false;  // camera shakes: offsets turned by the subject's local rotation
  RotateMode rotateMode = RotateMode::Fast;
  Ease pathEase = Ease::Linear;
  uint8_t callbacksSet = 0;  // bit per TweenEvent that was ever assigned, so Free resets only those
  float* direct = nullptr;   // float tweens on a plain float: the float, read and written here
  bool owned = false;        // the float is ownedValue (read by handle)
  float ownedValue = 0.0f;
};

struct SeqItem {
  float start = 0.0f;
  float end = 0.0f;
  uint32_t slot = 0;      // nested tween, or 0 for a callback
  uint32_t callback = 0;  // index into seqCallbacks
};

struct alignas(64) Slot : HotState, ValueState, ColdState {
  float end[4];
  float aux[4];                        // jump: power, jumps; look-at: up
  const Transform* subject = nullptr;  // look-at and camera shake; only read while target lives
  Getter get;
  Callback onStart, onUpdate, onStepComplete, onComplete, onKill;
  // Containers keep their capacity across reuse.
  std::vector<Vector3> points;  // shakes and punches: offsets, then absolute points
  std::vector<float> durations;
  std::vector<SeqItem> items;  // sorted by start
  std::vector<Callback> seqCallbacks;
};

// The lanes' step. Each lane moves its position by the delta of its group and computes from + (a + b * u) * u, written through its pointer
// (Owned: into `val`, contiguous). A lane whose step leaves its loop (or does not move) keeps its
// old position and is listed in `leavers`; the general step then runs it in the same Update and
// writes its right value over the one written here. Returns how many left. Four lanes at a time
// in vector registers.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

inline F4 Load4(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The last u a lane may reach: below 1 by more than the rounding of position * inverse, so a
// step that reaches the end of the loop always leaves (one that leaves a little early is run by
// the general step, with the same result).
constexpr float kLaneEnd = 1.0f - 1.0f / (1 << 21);

// Four lanes, interleaved so a step reads and writes one stream. Unused lanes of the last block
// hold pos 1 and inv 0: they never leave and write 0 (to `val`, or through a pointer to a sink).
struct LaneBlock {
  float pos[4], inv[4], from[4], a[4], b[4], val[4];
};

// Nonzero when any of the four is set.
inline int AnySet(I4 m) {
#if defined(__SSE2__)
  F4 f;
  std::memcpy(&f, &m, sizeof f);
  return __builtin_ia32_movmskps(f);
#else
  return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}

template <bool Owned>
[[gnu::noinline]] size_t LaneKernel(size_t blocks, LaneBlock* __restrict lb,
                                    float* const* __restrict out, float dt,
                                    uint32_t* __restrict leavers) {
  size_t count = 0;
  const F4 d = {dt, dt, dt, dt};
  const F4 end = {kLaneEnd, kLaneEnd, kLaneEnd, kLaneEnd};
  for (size_t blk = 0; blk < blocks; ++blk) {
    LaneBlock& L = lb[blk];
    const F4 p = Load4(L.pos) + d;
    const F4 u = p * Load4(L.inv);
    const F4 v = Load4(L.from) + (Load4(L.a) + Load4(L.b) * u) * u;
    const I4 leaves = u >= end;
    if (AnySet(leaves)) [[unlikely]] {
      // These keep their position; the others step as usual.
      for (int j = 0; j < 4; ++j) {
        if (leaves[j]) {
          leavers[count++] = static_cast<uint32_t>(blk * 4 + j);
        } else {
          L.pos[j] = p[j];
        }
      }
    } else {
      std::memcpy(L.pos, &p, sizeof p);
    }
    if constexpr (Owned) {
      std::memcpy(L.val, &v, sizeof v);
    } else {
      float* const* o = out + blk * 4;
      for (int j = 0; j < 4; ++j) *o[j] = v[j];
    }
  }
  return count;
}

// Generations are unique across managers, so a handle from an old manager never matches.
constinit uint32_t g_generation = 0;

uint32_t NextGeneration() {
  if (++g_generation == 0) ++g_generation;
  return g_generation;
}

constinit TweenManager* g_current = nullptr;

float Round(float v) {
  return std::nearbyint(v);
}

}  // namespace
}  // namespace detail

using detail::Kind;
using detail::Mode;
using detail::Slot;

// Float tweens of the common shape (a plain float target, no target object, no per-step
// callback, a polynomial ease, Normal update) run here as structure of arrays while they are
// inside a loop: value = from + (a + b * u) * u at u = position / duration. Their slots leave
// `active` meanwhile. Any handle call (except read-only queries), a loop end, or a manager-wide
// call moves a tween back to `active` (ejects it); it comes back at the end of its next general
// step. Groups split tweens on a caller's float (written through `out`) from tweens that own
// their float (kept in `val`, copied to the slot when the tween leaves), and scaled from
// unscaled time, so each group steps with one delta. The arrays keep their capacity, so entering
// and leaving does not allocate once they have grown to their peak.
struct FloatLanes {
  std::vector<detail::LaneBlock> blocks;
  std::vector<float*> out;                // per lane, whole blocks (unused lanes: &sink)
  std::vector<uint32_t> slot;
  std::vector<uint32_t> leavers;  // scratch for one step: the lanes that leave
  float sink = 0.0f;
  size_t size() const { return slot.size(); }
  float& Field(float (detail::LaneBlock::*f)[4], size_t k) { return (blocks[k >> 2].*f)[k & 3]; }
  // Lane k becomes unused.
  void Clear(size_t k) {
    detail::LaneBlock& b = blocks[k >> 2];
    const size_t j = k & 3;
    b.pos[j] = 1.0f;
    b.inv[j] = b.from[j] = b.a[j] = b.b[j] = b.val[j] = 0.0f;
    out[k] = &sink;
  }
};
// Lane groups: bit 0, the tween owns its float; bit 1, it runs on unscaled time. Slot::lane keeps
// the group in its top two bits.
constexpr int kLaneGroups = 4;
constexpr uint32_t kLaneGroupShift = 30;
constexpr uint32_t kLaneIndexMask = (1u << kLaneGroupShift) - 1;

struct TweenManager::Impl {
  std::vector<std::unique_ptr<Slot[]>> pages;
  FloatLanes lanes[kLaneGroups];
  uint32_t used = 1;  // slot 0 is never handed out
  uint32_t freeHead = 0;  // the free slots, linked through nextFree; 0 when none
  Slot* freeHeadSlot = nullptr;  // At(freeHead), kept so taking a slot waits on no lookup
  std::vector<uint32_t> deferred;
  std::vector<uint32_t> active;
  uint32_t holes = 0;
  int roots = 0;
  int busy = 0;

  struct Busy {
    explicit Busy(Impl& i) : impl(i) { ++impl.busy; }
    ~Busy() {
      if (--impl.busy == 0) impl.Settle();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Impl& impl;
  };

  ~Impl() {
    // Silent teardown: no callbacks run.
    for (uint32_t i = 1; i < used; ++i) {
      Slot& s = At(i);
      s.alive = false;
      s.generation = 0;
    }
  }

  Slot& At(uint32_t i) { return pages[i >> detail::kPageBits][i & (detail::kPageSize - 1)]; }
  const Slot& At(uint32_t i) const {
    return pages[i >> detail::kPageBits][i & (detail::kPageSize - 1)];
  }

  Slot* Find(detail::TweenId id) {
    if (id.index == 0 || id.index >= used || id.generation == 0) return nullptr;
    Slot& s = At(id.index);
    if (s.generation != id.generation) return nullptr;
    if (s.lane != 0) Eject(id.index);
    return &s;
  }
  // Find for read-only queries: a tween in the lanes stays there, its position copied out.
  Slot* Peek(detail::TweenId id) {
    if (id.index == 0 || id.index >= used || id.generation == 0) return nullptr;
    Slot& s = At(id.index);
    if (s.generation != id.generation) return nullptr;
    if (s.lane != 0) {
      const detail::LaneBlock& b = LanesOf(s).blocks[LaneIndex(s) >> 2];
      const size_t j = LaneIndex(s) & 3;
      s.position = b.pos[j];
      if (s.owned) s.ownedValue = b.val[j];
    }
    return &s;
  }

  // A started float tween stepping inside its loop, with nothing the lanes cannot express.
  static bool LaneEligible(const Slot& s) {
    return s.fastOk && s.direct != nullptr && s.value == detail::ValueKind::Float &&
           !s.hasTarget && s.updateType == UpdateType::Normal && !s.fastInverse &&
           (s.ease == Ease::OutQuad || s.ease == Ease::Linear || s.ease == Ease::InQuad);
  }
  static size_t LaneIndex(const Slot& s) { return (s.lane & kLaneIndexMask) - 1; }
  static uint32_t GroupOf(const Slot& s) {
    return (s.owned ? 1u : 0u) | (s.independent ? 2u : 0u);
  }
  FloatLanes& LanesOf(const Slot& s) { return lanes[s.lane >> kLaneGroupShift]; }
  const FloatLanes& LanesOf(const Slot& s) const { return lanes[s.lane >> kLaneGroupShift]; }

  void EnterLane(uint32_t i) {
    Slot& s = At(i);
    const float change = s.change[0];
    float a = change, b = 0.0f;  // Linear
    if (s.ease == Ease::OutQuad) {
      a = 2.0f * change;
      b = -change;
    } else if (s.ease == Ease::InQuad) {
      a = 0.0f;
      b = change;
    }
    const uint32_t group = GroupOf(s);
    FloatLanes& l = lanes[group];
    const size_t k = l.size();
    if ((k & 3) == 0) {
      l.blocks.emplace_back();
      for (int j = 0; j < 4; ++j) l.out.push_back(nullptr);
      for (size_t j = k; j < k + 4; ++j) l.Clear(j);
    }
    detail::LaneBlock& lb = l.blocks[k >> 2];
    const size_t j = k & 3;
    lb.pos[j] = s.position;
    lb.inv[j] = s.invDuration;
    lb.from[j] = s.start[0] + change * s.fastInc;
    lb.a[j] = a;
    lb.b[j] = b;
    lb.val[j] = s.owned ? s.ownedValue : 0.0f;
    l.out[k] = s.owned ? &l.sink : s.direct;
    l.slot.push_back(i);
    s.lane = static_cast<uint32_t>(l.size()) | (group << kLaneGroupShift);
    active[s.activePos] = 0;  // still a root: `roots` is unchanged
    ++holes;
  }
  // Back to `active` (at its end), with its position and value; it keeps fastOk.
  void Eject(uint32_t i) {
    using detail::LaneBlock;
    Slot& s = At(i);
    FloatLanes& l = LanesOf(s);
    const size_t k = LaneIndex(s), last = l.size() - 1;
    s.position = l.Field(&LaneBlock::pos, k);
    if (s.owned) s.ownedValue = l.Field(&LaneBlock::val, k);
    s.lane = 0;
    if (k != last) {
      for (auto f : {&LaneBlock::pos, &LaneBlock::inv, &LaneBlock::from, &LaneBlock::a,
                     &LaneBlock::b, &LaneBlock::val}) {
        l.Field(f, k) = l.Field(f, last);
      }
      l.out[k] = l.out[last];
      l.slot[k] = l.slot[last];
      Slot& moved = At(l.slot[k]);
      moved.lane = static_cast<uint32_t>(k + 1) | (moved.lane & ~kLaneIndexMask);
    }
    l.Clear(last);
    l.slot.pop_back();
    if ((last & 3) == 0) {  // the last block is empty now
      l.blocks.pop_back();
      l.out.resize(l.out.size() - 4);
    }
    s.activePos = static_cast<uint32_t>(active.size());
    active.push_back(i);
  }
  void EjectAll() {
    for (FloatLanes& l : lanes) {
      while (l.size() > 0) Eject(l.slot.back());
    }
  }
  size_t laneCount() const {
    size_t n = 0;
    for (const FloatLanes& l : lanes) n += l.size();
    return n;
  }
  // One step of every lane; the lanes that leave go back to `active`, at its end, where the
  // general step runs them in this same Update.
  void StepLanes(float scaledDt, float unscaledDt) {
    if (laneCount() == 0) return;
    if (!std::isfinite(scaledDt) || !std::isfinite(unscaledDt)) {
      EjectAll();  // the general step copes with endless deltas
      return;
    }
    for (int g = 0; g < kLaneGroups; ++g) {
      FloatLanes& l = lanes[g];
      const size_t n = l.size();
      if (n == 0) continue;
      if (l.leavers.size() < l.out.size()) l.leavers.resize(l.out.size());
      auto kernel = (g & 1) == 0 ? &detail::LaneKernel<false> : &detail::LaneKernel<true>;
      const size_t count = kernel(l.blocks.size(), l.blocks.data(), l.out.data(),
                                  (g & 2) != 0 ? unscaledDt : scaledDt, l.leavers.data());
      // Highest lane first, so the swaps of Eject never move a lane still to eject.
      for (size_t c = count; c-- > 0;) Eject(l.slot[l.leavers[c]]);
    }
  }

  // Inlined: making and killing a tween is a handful of stores, so calls would be a large part.
  [[gnu::always_inline]] uint32_t Alloc(Kind kind, float duration) {
    uint32_t i;
    Slot* taken = freeHeadSlot;
    if (freeHead != 0) {
      i = freeHead;
      freeHead = taken->nextFree;
      freeHeadSlot = freeHead != 0 ? &At(freeHead) : nullptr;
    } else {
      if ((used >> detail::kPageBits) >= pages.size()) {
        pages.push_back(std::make_unique<Slot[]>(detail::kPageSize));
      }
      i = used++;
      taken = &At(i);
    }
    Slot& s = *taken;
    static_cast<detail::HotState&>(s) = detail::HotState{};
    static_cast<detail::ColdState&>(s) = detail::ColdState{};
    s.generation = detail::NextGeneration();
    s.alive = true;
    s.kind = kind;
    s.duration = duration > 0.0f && std::isfinite(duration) ? duration : 0.0f;
    if (kind == Kind::Sequence) s.ease = Ease::Linear;
    s.activePos = static_cast<uint32_t>(active.size());
    active.push_back(i);
    ++roots;
    return i;
  }

  [[gnu::always_inline]] void RemoveRoot(Slot& s) {
    active[s.activePos] = 0;
    ++holes;
    --roots;
    if (busy == 0) Trim();
  }
  // Drops trailing holes; compacts when holes pile up. Only while nothing iterates `active`.
  [[gnu::always_inline]] void Trim() {
    while (!active.empty() && active.back() == 0) {
      active.pop_back();
      --holes;
    }
    if (holes > 32 && holes * 2 > active.size()) Compact();
  }
  void Compact() {
    size_t w = 0;
    for (size_t r = 0; r < active.size(); ++r) {
      uint32_t i = active[r];
      if (i == 0) continue;
      At(i).activePos = static_cast<uint32_t>(w);
      active[w++] = i;
    }
    active.resize(w);
    holes = 0;
  }
  void Settle() {
    for (size_t k = 0; k < deferred.size(); ++k) Free(deferred[k]);
    deferred.clear();
    Trim();
  }
  [[gnu::always_inline]] void Free(uint32_t i) {
    Slot& s = At(i);
    if (s.direct && s.callbacksSet == 0 && s.kind == Kind::Value) {  // the common float tween
      s.nextFree = freeHead;
      freeHead = i;
      freeHeadSlot = &s;
      return;
    }
    if (!s.direct) {  // tweens on a float have neither
      s.set.Reset();
      s.get.Reset();
    }
    if (s.callbacksSet != 0) {
      s.onStart.Reset();
      s.onUpdate.Reset();
      s.onStepComplete.Reset();
      s.onComplete.Reset();
      s.onKill.Reset();
    }
    if (s.kind == Kind::Path) {
      s.points.clear();
      s.durations.clear();
    } else if (s.kind == Kind::Sequence) {
      s.items.clear();
      s.seqCallbacks.clear();
    }
    s.nextFree = freeHead;
    freeHead = i;
    freeHeadSlot = &s;
  }

  bool TargetDead(const Slot& s) const {
    return s.hasTarget && eng::detail::Registry().Get(s.target) == nullptr;
  }
  uint32_t RootOf(uint32_t i) {
    while (At(i).parent != 0) i = At(i).parent;
    return i;
  }

  // Kills the tween and everything nested in it. Always call inside a Busy scope.
  void Kill(uint32_t i, bool fireOnKill) {
    Slot& s = At(i);
    if (!s.alive) return;
    if (s.lane != 0) Eject(i);
    s.alive = false;
    s.generation = 0;
    s.playing = false;
    s.fastOk = false;
    if (!s.nested) RemoveRoot(s);
    if (fireOnKill && s.onKill) {
      try {
        s.onKill();
      } catch (const std::exception& e) {
        Log::Error(std::string("tween OnKill callback threw: ") + e.what());
      } catch (...) {
        Log::Error("tween OnKill callback threw");
      }
    }
    for (const detail::SeqItem& it : s.items) {
      if (it.slot != 0) Kill(it.slot, fireOnKill);
    }
    deferred.push_back(i);
  }

  // Kill for the plain case (a root with no OnKill and no nested tweens, while no tween code
  // runs): nothing can observe the slot, so it goes back to the pool at once.
  [[gnu::always_inline]] bool KillPlain(uint32_t i) {
    Slot& s = At(i);
    if (busy != 0 || s.nested || s.onKill || !s.items.empty()) return false;
    if (s.lane != 0) Eject(i);
    s.alive = false;
    s.generation = 0;
    s.playing = false;
    s.fastOk = false;
    RemoveRoot(s);
    Free(i);
    return true;
  }

  // KillPlain by handle, without Resolve: false when the handle is stale or the tween is not
  // plain (the caller then takes the general path).
  bool KillPlainId(detail::TweenId id) {
    if (id.index == 0 || id.index >= used || id.generation == 0) return false;
    if (At(id.index).generation != id.generation) return false;
    return KillPlain(id.index);
  }

  void Fail(uint32_t i, const char* what, const char* detail) {
    Log::Error(std::string("tween ") + what + " threw: " + detail + "; the tween is killed");
    Kill(RootOf(i), false);
  }

  // Runs one of the slot's callbacks. False when the tween is gone afterwards.
  bool Fire(uint32_t i, detail::Callback Slot::*which) {
    Slot& s = At(i);
    // Moved out while it runs, so a callback that replaces itself does not destroy itself.
    detail::Callback fn = std::move(s.*which);
    try {
      fn();
    } catch (const std::exception& e) {
      Fail(i, "callback", e.what());
    } catch (...) {
      Fail(i, "callback", "unknown exception");
    }
    if (!s.alive) return false;
    if (!(s.*which)) s.*which = std::move(fn);
    return true;
  }
  bool FireSequenceCallback(uint32_t i, uint32_t cb) {
    try {
      At(i).seqCallbacks[cb]();
    } catch (const std::exception& e) {
      Fail(i, "sequence callback", e.what());
    } catch (...) {
      Fail(i, "sequence callback", "unknown exception");
    }
    return At(i).alive;
  }
  bool Write(uint32_t i, const float* v) {
    Slot& s = At(i);
    if (s.direct) {
      *s.direct = v[0];
      return true;
    }
    if (!s.set) return true;
    try {
      s.set(v);
    } catch (const std::exception& e) {
      Fail(i, "setter", e.what());
    } catch (...) {
      Fail(i, "setter", "unknown exception");
    }
    return s.alive;
  }

  // The common case, kept inline: a started value tween (no rotation, quaternion or int)
  // stepping inside its current loop, with no per-step callback. It computes exactly what
  // GotoState + Apply would. False sends the step down the general path.
  bool FastStep(uint32_t i, Slot& s, float scaledDt, float unscaledDt) {
    if (!s.fastOk) return false;
    if (s.hasTarget && TargetDead(s)) return false;
    const float p = s.position + (s.independent ? unscaledDt : scaledDt);  // deltas are >= 0
    if (!(p > 0.0f && p < s.duration)) return false;
    s.position = p;
    float u = p * s.invDuration;
    if (s.fastInverse) u = 1.0f - u;
    float e;
    if (s.ease == Ease::OutQuad) {
      e = -u * (u - 2.0f);
    } else if (s.ease == Ease::Linear) {
      e = u;
    } else {
      e = EvaluateEase(s.ease, u, s.amplitude, s.period);
    }
    // All four lanes (unused ones are zero), so the compiler can do them at once.
    const float f = s.fastInc + e;
    float out[4];
    for (int k = 0; k < 4; ++k) out[k] = s.start[k] + s.change[k] * f;
    Write(i, out);
    return true;
  }
  static bool FastEligible(const Slot& s) {
    return s.alive && !s.nested && s.kind == Kind::Value && s.started && s.playedOnce &&
           s.playing && s.delayDone && !s.hasOnUpdate && !s.snapping &&
           s.value != detail::ValueKind::Quaternion && s.value != detail::ValueKind::Int;
  }

  bool Startup(uint32_t i);
  void Apply(uint32_t i);
  bool GotoState(uint32_t i, int toLoops, float toPos, Mode mode);
  bool GotoChild(uint32_t i, float time, Mode mode);
  bool ApplySequence(uint32_t i, int prevLoops, float prevPos, Mode mode);
  bool EnterLoop(uint32_t i, int loop);
  bool RunLeg(uint32_t i, int loop, float from, float to, Mode mode);
  bool ForwardSpan(uint32_t i, float from, float to, Mode mode);
  bool BackwardSpan(uint32_t i, float from, float to, Mode mode);
  bool RewindChildren(uint32_t i);
  float Timeline(const Slot& s, int loop, float pos) const;

  void Step(uint32_t i, float scaledDt, float unscaledDt);
  void Finish(uint32_t i);
  void CompleteRoot(uint32_t i, bool withCallbacks);
  void GotoRoot(uint32_t i, float time, bool andPlay);
  void RewindRoot(uint32_t i, bool includeDelay);
};

// ---------------------------------------------------------------------------------------------
// Tweeners: start values and evaluation.

bool TweenManager::Impl::Startup(uint32_t i) {
  Slot& s = At(i);
  s.started = true;
  s.invDuration = s.duration > 0.0f ? 1.0f / s.duration : 0.0f;
  if (s.kind == Kind::Sequence) {
    s.passFresh = true;
    return true;
  }
  if (s.kind == Kind::Interval) return true;
  float cur[4] = {0, 0, 0, 0};
  if (s.hasStart) {
    for (int k = 0; k < 4; ++k) cur[k] = s.start[k];
  } else if (s.direct) {
    cur[0] = *s.direct;
  } else if (s.get) {
    try {
      s.get(cur);
    } catch (const std::exception& e) {
      Fail(i, "getter", e.what());
      return false;
    } catch (...) {
      Fail(i, "getter", "unknown exception");
      return false;
    }
  }
  switch (s.kind) {
    case Kind::Value:
      if (s.value == detail::ValueKind::Quaternion) {
        for (int k = 0; k < 4; ++k) s.start[k] = cur[k];
        if (s.relative) {
          Quaternion q = detail::ValueTraits<Quaternion>::Unpack(s.start) *
                         detail::ValueTraits<Quaternion>::Unpack(s.end);
          detail::ValueTraits<Quaternion>::Pack(q, s.end);
        }
        break;
      }
      for (int k = 0; k < s.dims; ++k) {
        s.start[k] = cur[k];
        if (s.relative) s.end[k] += cur[k];
        s.change[k] = s.end[k] - s.start[k];
      }
      break;
    case Kind::LookAt: {
      Vector3 towards = detail::ValueTraits<Vector3>::Unpack(s.end) - s.subject->position();
      Vector3 up = detail::ValueTraits<Vector3>::Unpack(s.aux);
      detail::ValueTraits<Vector3>::Pack(Quaternion::LookRotation(towards, up).eulerAngles(),
                                         s.end);
      s.relative = false;
      s.rotateMode = RotateMode::Fast;
      [[fallthrough]];
    }
    case Kind::Rotate: {
      Vector3 from = detail::ValueTraits<Quaternion>::Unpack(cur).eulerAngles();
      detail::ValueTraits<Vector3>::Pack(from, s.start);
      for (int k = 0; k < 3; ++k) {
        float e = s.end[k];
        if (s.rotateMode == RotateMode::Fast && !s.relative) {
          // Each angle the shortest way round.
          float d = std::fmod(e, 360.0f) - s.start[k];
          d = std::fmod(d, 360.0f);
          if (d > 180.0f) d -= 360.0f;
          if (d < -180.0f) d += 360.0f;
          s.change[k] = d;
        } else if (s.rotateMode == RotateMode::FastBeyond360 && !s.relative) {
          s.change[k] = e - s.start[k];
        } else {
          s.change[k] = e;  // relative, or added about the axes
        }
      }
      break;
    }
    case Kind::Path: {
      Vector3 from = detail::ValueTraits<Vector3>::Unpack(cur);
      detail::ValueTraits<Vector3>::Pack(from, s.start);
      Quaternion turn = s.viewRotate ? s.subject->localRotation() : Quaternion::identity();
      for (Vector3& p : s.points) p = from + turn * p;
      break;
    }
    case Kind::Jump:
      for (int k = 0; k < 3; ++k) {
        s.start[k] = cur[k];
        if (s.relative) s.end[k] += cur[k];
        s.change[k] = s.end[k] - s.start[k];
      }
      break;
    case Kind::Interval:
    case Kind::Sequence:
      break;
  }
  return true;
}

void TweenManager::Impl::Apply(uint32_t i) {
  Slot& s = At(i);
  int loop = s.completedLoops;
  float pos = s.position;
  if (pos <= 0.0f && loop > 0) {  // on a boundary: the end of the loop just finished
    --loop;
    pos = s.duration;
  }
  const bool inverse = s.loopType == LoopType::Yoyo && (loop & 1) != 0;
  float u = 1.0f;
  if (s.duration > 0.0f) {
    if (pos < s.duration) u = pos * s.invDuration;  // the same product as FastStep
    if (inverse) u = 1.0f - u;
  }
  const float inc =
      static_cast<float>((s.loopType == LoopType::Incremental ? loop : 0) + s.incrementBase);
  float out[4];
  switch (s.kind) {
    case Kind::Interval:
    case Kind::Sequence:
      return;
    case Kind::Value: {
      float e = s.duration > 0.0f ? EvaluateEase(s.ease, u, s.amplitude, s.period) : 1.0f;
      if (s.value == detail::ValueKind::Quaternion) {
        Quaternion q =
            Quaternion::SlerpUnclamped(detail::ValueTraits<Quaternion>::Unpack(s.start),
                                       detail::ValueTraits<Quaternion>::Unpack(s.end), e);
        detail::ValueTraits<Quaternion>::Pack(q, out);
        break;
      }
      for (int k = 0; k < s.dims; ++k) out[k] = s.start[k] + s.change[k] * (inc + e);
      if (s.value == detail::ValueKind::Int) {
        out[0] = detail::Round(out[0]);
      } else if (s.snapping) {
        for (int k = 0; k < s.dims; ++k) out[k] = detail::Round(out[k]);
      }
      break;
    }
    case Kind::Rotate:
    case Kind::LookAt: {
      float e = s.duration > 0.0f ? EvaluateEase(s.ease, u, s.amplitude, s.period) : 1.0f;
      Vector3 start = detail::ValueTraits<Vector3>::Unpack(s.start);
      Vector3 change = detail::ValueTraits<Vector3>::Unpack(s.change);
      Quaternion q;
      if (s.rotateMode == RotateMode::WorldAxisAdd) {
        q = Quaternion::Euler(change * e) * Quaternion::Euler(start);
      } else if (s.rotateMode == RotateMode::LocalAxisAdd) {
        q = Quaternion::Euler(start) * Quaternion::Euler(change * e);
      } else {
        q = Quaternion::Euler(start + change * (inc + e));
      }
      detail::ValueTraits<Quaternion>::Pack(q, out);
      break;
    }
    case Kind::Path: {
      // Find the segment the time falls in; each segment eases on its own.
      const size_t n = s.points.size();
      size_t seg = n - 1;
      float e = 1.0f;
      if (s.duration > 0.0f && u < 1.0f) {
        const float time = u * s.duration;
        float acc = 0.0f;
        for (size_t k = 0; k < n; ++k) {
          if (time <= acc + s.durations[k] || k + 1 == n) {
            seg = k;
            float d = s.durations[k];
            e = d > 0.0f ? EvaluateEase(s.pathEase, Mathf::Clamp01((time - acc) / d)) : 1.0f;
            break;
          }
          acc += s.durations[k];
        }
      }
      Vector3 from = seg == 0 ? detail::ValueTraits<Vector3>::Unpack(s.start) : s.points[seg - 1];
      Vector3 v = Vector3::LerpUnclamped(from, s.points[seg], e);
      if (s.snapping) v = {detail::Round(v.x), detail::Round(v.y), detail::Round(v.z)};
      detail::ValueTraits<Vector3>::Pack(v, out);
      break;
    }
    case Kind::Jump: {
      float t = s.duration > 0.0f ? EvaluateEase(s.ease, u, s.amplitude, s.period) : 1.0f;
      int legs = 2 * static_cast<int>(s.aux[1]);
      float x = Mathf::Clamp01(t) * static_cast<float>(legs);
      int leg = std::min(static_cast<int>(x), legs - 1);
      float q = x - static_cast<float>(leg);
      // Up legs ease out; down legs play the same curve backwards.
      float h = EvaluateEase(Ease::OutQuad, (leg & 1) ? 1.0f - q : q);
      out[0] = s.start[0] + s.change[0] * (inc + t);
      out[1] = s.start[1] + s.change[1] * inc + s.aux[0] * h +
               s.change[1] * EvaluateEase(Ease::OutQuad, t);
      out[2] = s.start[2] + s.change[2] * (inc + t);
      if (s.snapping) {
        for (int k = 0; k < 3; ++k) out[k] = detail::Round(out[k]);
      }
      break;
    }
  }
  Write(i, out);
}

// Moves a tween to (toLoops, toPos) and fires its callbacks. False when it is gone afterwards.
bool TweenManager::Impl::GotoState(uint32_t i, int toLoops, float toPos, Mode mode) {
  Slot& s = At(i);
  if (s.nested && TargetDead(s)) {
    // A nested tween whose target died keeps time with its sequence but does nothing.
    s.completedLoops = toLoops;
    s.position = toPos;
    s.complete = s.loops >= 0 && toLoops >= s.loops;
    return true;
  }
  if (!s.started && !Startup(i)) return false;
  if (!s.playedOnce && mode == Mode::Update) {
    s.playedOnce = true;
    if (s.onStart && !Fire(i, &Slot::onStart)) return false;
  }
  const int prevLoops = s.completedLoops;
  const float prevPos = s.position;
  const bool wasComplete = s.complete;
  s.completedLoops = toLoops;
  s.position = toPos;
  s.complete = s.loops >= 0 && toLoops >= s.loops;
  const int steps = mode == Mode::Update && toLoops > prevLoops ? toLoops - prevLoops : 0;
  if (s.kind == Kind::Sequence) {
    if (!ApplySequence(i, prevLoops, prevPos, mode)) return false;
  } else {
    Apply(i);
    if (!s.alive) return false;
  }
  if (s.onUpdate && !Fire(i, &Slot::onUpdate)) return false;
  for (int k = 0; k < steps && s.onStepComplete; ++k) {
    if (!Fire(i, &Slot::onStepComplete)) return false;
  }
  if (s.complete && !wasComplete && s.onComplete && !Fire(i, &Slot::onComplete)) return false;
  return s.alive;
}

bool TweenManager::Impl::GotoChild(uint32_t i, float time, Mode mode) {
  Slot& c = At(i);
  int loops = c.loops < 1 ? 1 : c.loops;
  int k = loops;
  float p = 0.0f;
  if (c.duration > 0.0f && time < c.duration * static_cast<float>(loops)) {
    float n = std::floor(std::max(0.0f, time) / c.duration);
    k = static_cast<int>(n);
    p = std::max(0.0f, time - n * c.duration);
    if (p >= c.duration) {
      p = 0.0f;
      ++k;
    }
    if (k >= loops) {
      k = loops;
      p = 0.0f;
    }
  }
  return GotoState(i, k, p, mode);
}

// ---------------------------------------------------------------------------------------------
// Sequences.

float TweenManager::Impl::Timeline(const Slot& s, int loop, float pos) const {
  const float d = s.duration;
  float t = pos;
  if (d > 0.0f && s.ease != Ease::Linear)
    t = d * EvaluateEase(s.ease, pos / d, s.amplitude, s.period);
  if (s.loopType == LoopType::Yoyo && (loop & 1) != 0) t = d - t;
  return t;
}

bool TweenManager::Impl::ApplySequence(uint32_t i, int prevLoops, float prevPos, Mode mode) {
  Slot& s = At(i);
  const int toLoops = s.completedLoops;
  const float toPos = s.position;
  if (toLoops < prevLoops || (toLoops == prevLoops && toPos < prevPos)) {
    // Backwards in time (Goto, Rewind): rewind everything, then play forward to the new time.
    for (detail::SeqItem& it : s.items) {
      if (it.slot != 0) At(it.slot).incrementBase = 0;
    }
    if (!RewindChildren(i)) return false;
    s.passFresh = true;
    prevLoops = 0;
    prevPos = 0.0f;
  }
  int k = prevLoops;
  float p = prevPos;
  if (toLoops - k > detail::kMaxLoopsPerStep) {
    k = toLoops - 1;  // far too many loops in one step: play only the last ones
    p = 0.0f;
  }
  while (k < toLoops) {
    if (p <= 0.0f && k > 0 && !EnterLoop(i, k)) return false;
    if (!RunLeg(i, k, p, s.duration, mode)) return false;
    ++k;
    p = 0.0f;
  }
  if (toPos > p || (s.passFresh && toPos == p && !(s.loops >= 0 && k >= s.loops))) {
    if (p <= 0.0f && k > 0 && !EnterLoop(i, k)) return false;
    if (!RunLeg(i, k, p, toPos, mode)) return false;
  }
  return s.alive;
}

bool TweenManager::Impl::EnterLoop(uint32_t i, int loop) {
  Slot& s = At(i);
  if (s.loopType == LoopType::Yoyo) return true;  // the next leg simply runs the other way
  if (s.loopType == LoopType::Incremental) {
    for (detail::SeqItem& it : s.items) {
      if (it.slot == 0) continue;
      Slot& c = At(it.slot);
      int per = c.loopType == LoopType::Incremental ? std::max(1, c.loops) : 1;
      c.incrementBase = loop * per;
    }
  }
  if (!RewindChildren(i)) return false;
  s.passFresh = true;
  return true;
}

bool TweenManager::Impl::RunLeg(uint32_t i, int loop, float from, float to, Mode mode) {
  Slot& s = At(i);
  float a = Timeline(s, loop, from);
  float b = Timeline(s, loop, to);
  if (b > a || (b == a && !(s.loopType == LoopType::Yoyo && (loop & 1) != 0))) {
    return ForwardSpan(i, a, b, mode);
  }
  return BackwardSpan(i, a, b, mode);
}

bool TweenManager::Impl::ForwardSpan(uint32_t i, float from, float to, Mode mode) {
  Slot& s = At(i);
  const bool fresh = s.passFresh;
  // A zero-length jump (Goto or Rewind to 0) keeps the pass fresh, so time 0 still fires later.
  if (mode == Mode::Update || to > from) s.passFresh = false;
  const bool callbacks = mode != Mode::Goto;
  for (size_t n = 0; n < s.items.size(); ++n) {
    const detail::SeqItem it = s.items[n];
    if (it.start > to) break;
    if (it.slot == 0) {
      if (callbacks && (it.start > from || (fresh && it.start >= from)) &&
          !FireSequenceCallback(i, it.callback)) {
        return false;
      }
      continue;
    }
    if (it.end < from || (it.end == from && !fresh)) continue;
    GotoChild(it.slot, to - it.start, mode);
    if (!s.alive) return false;
  }
  return true;
}

bool TweenManager::Impl::BackwardSpan(uint32_t i, float from, float to, Mode mode) {
  Slot& s = At(i);
  s.passFresh = false;
  const bool callbacks = mode != Mode::Goto;
  for (size_t n = s.items.size(); n-- > 0;) {
    const detail::SeqItem it = s.items[n];
    if (it.slot == 0) {
      if (callbacks && it.start < from && it.start >= to && !FireSequenceCallback(i, it.callback)) {
        return false;
      }
      continue;
    }
    if (it.end < to || it.start > from || !At(it.slot).started) continue;
    GotoChild(it.slot, std::max(0.0f, to - it.start), mode);
    if (!s.alive) return false;
  }
  return true;
}

// Puts every started child back at its start, last first, without sequence callbacks.
bool TweenManager::Impl::RewindChildren(uint32_t i) {
  Slot& s = At(i);
  for (size_t n = s.items.size(); n-- > 0;) {
    const detail::SeqItem it = s.items[n];
    if (it.slot == 0 || !At(it.slot).started) continue;
    GotoState(it.slot, 0, 0.0f, Mode::Goto);
    if (!s.alive) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Root playback.

void TweenManager::Impl::Step(uint32_t i, float scaledDt, float unscaledDt) {
  Slot& s = At(i);
  if (TargetDead(s)) {
    Kill(i, false);
    return;
  }
  if (!s.playing) return;
  float dt = s.independent ? unscaledDt : scaledDt;
  if (!(dt > 0.0f)) dt = 0.0f;
  if (!s.delayDone) {
    s.elapsedDelay += dt;
    if (s.elapsedDelay < s.delay) return;
    dt = s.elapsedDelay - s.delay;
    s.elapsedDelay = s.delay;
    s.delayDone = true;
  }
  int k = s.completedLoops;
  float p = s.position;
  if (s.duration <= 0.0f) {
    k = s.loops < 0 ? k + 1 : s.loops;
    p = 0.0f;
  } else {
    p += dt;
    if (p >= s.duration) {
      float n = std::floor(p / s.duration);
      p -= n * s.duration;
      if (p >= s.duration) {
        p -= s.duration;
        n += 1.0f;
      }
      if (p < 0.0f) p = 0.0f;
      float room = static_cast<float>(std::numeric_limits<int>::max() - k);
      k += static_cast<int>(std::min(n, room));
    }
    if (s.loops >= 0 && k >= s.loops) {
      k = s.loops;
      p = 0.0f;
    }
  }
  if (!GotoState(i, k, p, Mode::Update)) return;
  Finish(i);
  s.fastOk = FastEligible(s);
  if (s.fastOk) {
    // What Apply derives from the loop count, fixed until the loop ends (FastStep never ends one).
    s.fastInverse = s.loopType == LoopType::Yoyo && (s.completedLoops & 1) != 0;
    s.fastInc = static_cast<float>((s.loopType == LoopType::Incremental ? s.completedLoops : 0) +
                                   s.incrementBase);
    if (LaneEligible(s)) EnterLane(i);
  }
}

// After a root moved: a complete tween stops, and dies when it auto-kills.
void TweenManager::Impl::Finish(uint32_t i) {
  Slot& s = At(i);
  if (!s.alive || !s.complete) return;
  s.playing = false;
  s.fastOk = false;
  if (s.autoKill) Kill(i, true);
}

void TweenManager::Impl::CompleteRoot(uint32_t i, bool withCallbacks) {
  Slot& s = At(i);
  if (s.loops < 0) return;
  if (TargetDead(s)) {
    Kill(i, false);
    return;
  }
  if (!s.complete) {
    s.delayDone = true;
    s.elapsedDelay = s.delay;
    if (!GotoState(i, s.loops, 0.0f, withCallbacks ? Mode::GotoWithCallbacks : Mode::Goto)) {
      return;
    }
  }
  Finish(i);
}

void TweenManager::Impl::GotoRoot(uint32_t i, float time, bool andPlay) {
  Slot& s = At(i);
  if (TargetDead(s)) {
    Kill(i, false);
    return;
  }
  if (!(time > 0.0f)) time = 0.0f;
  s.delayDone = true;
  s.elapsedDelay = s.delay;
  int k;
  float p = 0.0f;
  if (s.duration <= 0.0f) {
    k = s.loops < 0 ? 1 : s.loops;
  } else {
    float n = std::floor(time / s.duration);
    p = time - n * s.duration;
    if (p >= s.duration) {
      p = 0.0f;
      n += 1.0f;
    }
    k = static_cast<int>(std::min(n, static_cast<float>(std::numeric_limits<int>::max() / 2)));
    if (s.loops >= 0 && k >= s.loops) {
      k = s.loops;
      p = 0.0f;
    }
  }
  s.playing = andPlay;
  s.fastOk = false;
  if (!GotoState(i, k, p, Mode::Goto)) return;
  Finish(i);
}

void TweenManager::Impl::RewindRoot(uint32_t i, bool includeDelay) {
  Slot& s = At(i);
  if (TargetDead(s)) {
    Kill(i, false);
    return;
  }
  s.playing = false;
  s.fastOk = false;
  if (includeDelay && s.delay > 0.0f) {
    s.elapsedDelay = 0.0f;
    s.delayDone = false;
  }
  if (s.position > 0.0f || s.completedLoops > 0 || !s.started) GotoState(i, 0, 0.0f, Mode::Goto);
}

// ---------------------------------------------------------------------------------------------
// TweenManager.

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()), previous_(detail::g_current) {
  detail::g_current = this;
}

TweenManager::~TweenManager() {
  // Unlink from the chain of live managers, wherever this one sits in it.
  if (detail::g_current == this) {
    detail::g_current = previous_;
    return;
  }
  for (TweenManager* m = detail::g_current; m; m = m->previous_) {
    if (m->previous_ == this) {
      m->previous_ = previous_;
      break;
    }
  }
}

TweenManager* TweenManager::Current() {
  return detail::g_current;
}

void TweenManager::Update(float scaledDt, float unscaledDt, UpdateType type) {
  Impl& m = *impl_;
  if (!(scaledDt > 0.0f)) scaledDt = 0.0f;  // also catches NaN
  if (!(unscaledDt > 0.0f)) unscaledDt = 0.0f;
  {
    Impl::Busy busy(m);
    if (type == UpdateType::Normal) m.StepLanes(scaledDt, unscaledDt);
    const size_t n = m.active.size();
    for (size_t pos = 0; pos < n; ++pos) {
      uint32_t i = m.active[pos];
      if (i == 0) continue;
      Slot& s = m.At(i);
      if (s.updateType != type) continue;
      if (!m.FastStep(i, s, scaledDt, unscaledDt)) m.Step(i, scaledDt, unscaledDt);
    }
  }
  if (m.busy == 0 && m.holes > 0) m.Compact();
}

namespace {

// Runs fn(slotIndex) over a snapshot of the live roots that match; returns how many matched.
template <class Match, class Fn>
int ForRoots(TweenManager::Impl& m, Match match, Fn fn) {
  TweenManager::Impl::Busy busy(m);
  m.EjectAll();  // so the snapshot below sees every root
  int count = 0;
  const size_t n = m.active.size();
  for (size_t pos = 0; pos < n; ++pos) {
    uint32_t i = m.active[pos];
    if (i == 0) continue;
    Slot& s = m.At(i);
    if (!s.alive || !match(s)) continue;
    ++count;
    fn(i);
  }
  return count;
}

auto ByTarget(const Object* target) {
  Handle h = target ? target->handle() : Handle{};
  return [h](const Slot& s) { return h && s.hasTarget && s.target == h; };
}
auto Everything() {
  return [](const Slot&) { return true; };
}

}  // namespace

int TweenManager::KillAll(bool complete) {
  Impl& m = *impl_;
  return ForRoots(m, Everything(), [&](uint32_t i) {
    if (complete) m.CompleteRoot(i, false);
    m.Kill(i, true);
  });
}

int TweenManager::Kill(const Object* target, bool complete) {
  Impl& m = *impl_;
  return ForRoots(m, ByTarget(target), [&](uint32_t i) {
    if (complete) m.CompleteRoot(i, false);
    m.Kill(i, true);
  });
}

int TweenManager::Complete(const Object* target, bool withCallbacks) {
  Impl& m = *impl_;
  return ForRoots(m, ByTarget(target), [&](uint32_t i) { m.CompleteRoot(i, withCallbacks); });
}

int TweenManager::Pause(const Object* target) {
  Impl& m = *impl_;
  return ForRoots(m, ByTarget(target), [&](uint32_t i) {
    m.At(i).playing = false;
    m.At(i).fastOk = false;
  });
}

int TweenManager::Play(const Object* target) {
  Impl& m = *impl_;
  return ForRoots(m, ByTarget(target), [&](uint32_t i) {
    if (!m.At(i).complete) m.At(i).playing = true;
  });
}

int TweenManager::PauseAll() {
  Impl& m = *impl_;
  return ForRoots(m, Everything(), [&](uint32_t i) {
    m.At(i).playing = false;
    m.At(i).fastOk = false;
  });
}

int TweenManager::PlayAll() {
  Impl& m = *impl_;
  return ForRoots(m, Everything(), [&](uint32_t i) {
    if (!m.At(i).complete) m.At(i).playing = true;
  });
}

bool TweenManager::IsTweening(const Object* target, bool alsoCheckIfPlaying) const {
  if (!target) return false;
  Handle h = target->handle();
  for (uint32_t i : impl_->active) {
    if (i == 0) continue;
    const Slot& s = impl_->At(i);
    if (s.alive && s.hasTarget && s.target == h && (!alsoCheckIfPlaying || s.playing)) return true;
  }
  return false;
}

int TweenManager::activeCount() const {
  return impl_->roots;
}

int TweenManager::playingCount() const {
  int n = static_cast<int>(impl_->laneCount());  // every tween in the lanes is playing
  for (uint32_t i : impl_->active) {
    if (i != 0 && impl_->At(i).alive && impl_->At(i).playing) ++n;
  }
  return n;
}

size_t TweenManager::poolSize() const {
  return impl_->used - 1;
}

// ---------------------------------------------------------------------------------------------
// Factories.

namespace detail {
namespace {

TweenManager::Impl* Manager() {
  TweenManager* m = TweenManager::Current();
  if (!m) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Error("a tween was created with no TweenManager; it does nothing");
    }
    return nullptr;
  }
  return &m->impl();
}

Tween HandleOf(TweenManager::Impl& m, uint32_t i) {
  return Tween(TweenId{i, m.At(i).generation});
}

}  // namespace

Tween NewValueTween(ValueKind kind, const float* end, float duration, const float* start,
                    Getter** get, Setter** set) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  uint32_t i = m->Alloc(Kind::Value, duration);
  Slot& s = m->At(i);
  s.value = kind;
  switch (kind) {
    case ValueKind::Float:
    case ValueKind::Int:
      s.dims = 1;
      break;
    case ValueKind::Vector2:
      s.dims = 2;
      break;
    case ValueKind::Vector3:
      s.dims = 3;
      break;
    case ValueKind::Color:
    case ValueKind::Quaternion:
      s.dims = 4;
      break;
  }
  for (int k = 0; k < 4; ++k) {
    s.end[k] = k < s.dims ? end[k] : 0.0f;
    s.start[k] = 0.0f;
    s.change[k] = 0.0f;
  }
  if (start) {
    s.hasStart = true;
    for (int k = 0; k < s.dims; ++k) s.start[k] = start[k];
  }
  *get = &s.get;
  *set = &s.set;
  return HandleOf(*m, i);
}

Tween MakeFloatTween(float* target, float end, float duration) {
  if (!target) {
    Log::Error("DOTween::To: null float target; no tween made");
    return {};
  }
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  const uint32_t i = m->Alloc(Kind::Value, duration);
  Slot& s = m->At(i);
  s.value = ValueKind::Float;
  s.dims = 1;
  for (int k = 0; k < 4; ++k) {
    s.end[k] = 0.0f;
    s.start[k] = 0.0f;
    s.change[k] = 0.0f;
  }
  s.end[0] = end;
  // No getter or setter: the general step reads and writes `direct` itself.
  s.direct = target;
  return Tween(TweenId{i, s.generation});
}

Tween MakeOwnedFloatTween(float from, float to, float duration) {
  Getter* g = nullptr;
  Setter* st = nullptr;
  Tween t = NewValueTween(ValueKind::Float, &to, duration, &from, &g, &st);
  if (!g) return t;
  Slot& s = TweenManager::Current()->impl().At(t.id().index);
  s.owned = true;
  s.ownedValue = from;
  s.direct = &s.ownedValue;  // slots never move
  return t;
}

Tween MakeValueTween(ValueKind kind, Getter&& get, Setter&& set, const float* end, float duration,
                     const float* start) {
  Getter* g = nullptr;
  Setter* st = nullptr;
  Tween t = NewValueTween(kind, end, duration, start, &g, &st);
  if (g) {
    *g = std::move(get);
    *st = std::move(set);
  }
  return t;
}

Tween MakeRotateTween(Getter&& get, Setter&& set, Vector3 endEuler, float duration,
                      RotateMode mode) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  uint32_t i = m->Alloc(Kind::Rotate, duration);
  Slot& s = m->At(i);
  ValueTraits<Vector3>::Pack(endEuler, s.end);
  s.rotateMode = mode;
  s.get = std::move(get);
  s.set = std::move(set);
  return HandleOf(*m, i);
}

Tween MakeLookAtTween(Getter&& get, Setter&& set, const Transform* subject, Vector3 towards,
                      Vector3 up, float duration) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  uint32_t i = m->Alloc(Kind::LookAt, duration);
  Slot& s = m->At(i);
  ValueTraits<Vector3>::Pack(towards, s.end);
  ValueTraits<Vector3>::Pack(up, s.aux);
  s.subject = subject;
  s.hasTarget = true;
  s.target = subject->handle();
  s.get = std::move(get);
  s.set = std::move(set);
  return HandleOf(*m, i);
}

Tween MakeJumpTween(Getter&& get, Setter&& set, Vector3 end, float power, int numJumps,
                    float duration) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  uint32_t i = m->Alloc(Kind::Jump, duration);
  Slot& s = m->At(i);
  ValueTraits<Vector3>::Pack(end, s.end);
  s.aux[0] = power;
  s.aux[1] = static_cast<float>(numJumps < 1 ? 1 : numJumps);
  s.get = std::move(get);
  s.set = std::move(set);
  return HandleOf(*m, i);
}

namespace {

Slot* NewPath(TweenManager::Impl& m, uint32_t& i, Getter& get, Setter& set, float duration,
              int count, bool fadeOut) {
  i = m.Alloc(Kind::Path, duration);
  Slot& s = m.At(i);
  s.get = std::move(get);
  s.set = std::move(set);
  s.points.resize(static_cast<size_t>(count));
  s.durations.resize(static_cast<size_t>(count));
  // Segment lengths: equal, or growing with fade-out; scaled to fill the duration.
  float sum = 0.0f;
  for (int k = 0; k < count; ++k) {
    float perc = static_cast<float>(k + 1) / static_cast<float>(count);
    float d = fadeOut ? s.duration * perc : s.duration / static_cast<float>(count);
    s.durations[static_cast<size_t>(k)] = d;
    sum += d;
  }
  float scale = sum > 0.0f ? s.duration / sum : 0.0f;
  for (float& d : s.durations) d *= scale;
  return &s;
}

Vector3 FromAngle(float degrees, float magnitude) {
  float r = degrees * Mathf::Deg2Rad;
  return {std::cos(r) * magnitude, std::sin(r) * magnitude, 0.0f};
}

}  // namespace

Tween MakeShakeTween(Getter&& get, Setter&& set, float duration, Vector3 strength, int vibrato,
                     float randomness, bool ignoreZAxis, bool vectorBased, bool fadeOut,
                     const Transform* viewOf) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  float magnitude = vectorBased ? strength.magnitude() : strength.x;
  int count = static_cast<int>(static_cast<float>(vibrato) * std::max(0.0f, duration));
  count = std::clamp(count, 2, 10000);
  float decrease = magnitude / static_cast<float>(count);
  uint32_t i = 0;
  Slot* s = NewPath(*m, i, get, set, duration, count, fadeOut);
  s->pathEase = Ease::Linear;
  float angle = Random::Range(0.0f, 360.0f);
  for (int k = 0; k < count; ++k) {
    Vector3& to = s->points[static_cast<size_t>(k)];
    if (k == count - 1) {
      to = Vector3::zero();  // ends where it started
      break;
    }
    if (k > 0) angle = angle - 180.0f + Random::Range(-randomness, randomness);
    Quaternion turn = Quaternion::AngleAxis(Random::Range(-randomness, randomness), Vector3::up());
    if (vectorBased) {
      Vector3 v = turn * FromAngle(angle, magnitude);
      to = {Vector3::ClampMagnitude(v, strength.x).x, Vector3::ClampMagnitude(v, strength.y).y,
            Vector3::ClampMagnitude(v, strength.z).z};
      if (fadeOut) magnitude -= decrease;
      strength = Vector3::ClampMagnitude(strength, magnitude);
    } else {
      to = ignoreZAxis ? FromAngle(angle, magnitude) : turn * FromAngle(angle, magnitude);
      if (fadeOut) magnitude -= decrease;
    }
  }
  if (viewOf) {
    s->viewRotate = true;
    s->subject = viewOf;
    s->hasTarget = true;
    s->target = viewOf->handle();
  }
  return HandleOf(*m, i);
}

Tween MakePunchTween(Getter&& get, Setter&& set, Vector3 direction, float duration, int vibrato,
                     float elasticity) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  elasticity = Mathf::Clamp01(elasticity);
  float strength = direction.magnitude();
  int count = static_cast<int>(static_cast<float>(vibrato) * std::max(0.0f, duration));
  count = std::clamp(count, 2, 10000);
  float decay = strength / static_cast<float>(count);
  uint32_t i = 0;
  Slot* s = NewPath(*m, i, get, set, duration, count, true);
  s->pathEase = Ease::OutQuad;
  for (int k = 0; k < count; ++k) {
    Vector3& to = s->points[static_cast<size_t>(k)];
    if (k == count - 1) {
      to = Vector3::zero();
    } else if (k == 0) {
      to = direction;
    } else if (k % 2 != 0) {
      to = -Vector3::ClampMagnitude(direction, strength * elasticity);
    } else {
      to = Vector3::ClampMagnitude(direction, strength);
    }
    strength -= decay;
  }
  return HandleOf(*m, i);
}

Tween MakeIntervalTween(float duration) {
  TweenManager::Impl* m = Manager();
  if (!m) return {};
  return HandleOf(*m, m->Alloc(Kind::Interval, duration));
}

}  // namespace detail

Sequence DOTween::Sequence() {
  TweenManager::Impl* m = detail::Manager();
  if (!m) return {};
  uint32_t i = m->Alloc(Kind::Sequence, 0.0f);
  return ::eng::Sequence(detail::TweenId{i, m->At(i).generation});
}

int DOTween::KillAll(bool complete) {
  TweenManager* m = TweenManager::Current();
  return m ? m->KillAll(complete) : 0;
}
int DOTween::Kill(const Object* target, bool complete) {
  TweenManager* m = TweenManager::Current();
  return m ? m->Kill(target, complete) : 0;
}
int DOTween::Complete(const Object* target, bool withCallbacks) {
  TweenManager* m = TweenManager::Current();
  return m ? m->Complete(target, withCallbacks) : 0;
}
int DOTween::Pause(const Object* target) {
  TweenManager* m = TweenManager::Current();
  return m ? m->Pause(target) : 0;
}
int DOTween::Play(const Object* target) {
  TweenManager* m = TweenManager::Current();
  return m ? m->Play(target) : 0;
}
int DOTween::PauseAll() {
  TweenManager* m = TweenManager::Current();
  return m ? m->PauseAll() : 0;
}
int DOTween::PlayAll() {
  TweenManager* m = TweenManager::Current();
  return m ? m->PlayAll() : 0;
}
bool DOTween::IsTweening(const Object* target, bool alsoCheckIfPlaying) {
  TweenManager* m = TweenManager::Current();
  return m && m->IsTweening(target, alsoCheckIfPlaying);
}
int DOTween::TotalActiveTweens() {
  TweenManager* m = TweenManager::Current();
  return m ? m->activeCount() : 0;
}
int DOTween::TotalPlayingTweens() {
  TweenManager* m = TweenManager::Current();
  return m ? m->playingCount() : 0;
}

int DOKill(const Object* target, bool complete) {
  return DOTween::Kill(target, complete);
}
int DOComplete(const Object* target, bool withCallbacks) {
  return DOTween::Complete(target, withCallbacks);
}
int DOPause(const Object* target) {
  return DOTween::Pause(target);
}
int DOPlay(const Object* target) {
  return DOTween::Play(target);
}

// ---------------------------------------------------------------------------------------------
// Handles.

namespace detail {
namespace {

struct Resolved {
  TweenManager::Impl* m = nullptr;
  Slot* s = nullptr;
  uint32_t index = 0;
  explicit operator bool() const { return s != nullptr; }
};

Resolved Resolve(TweenId id) {
  TweenManager* tm = TweenManager::Current();
  if (!tm) return {};
  Slot* s = tm->impl().Find(id);
  if (!s) return {};
  return {&tm->impl(), s, id.index};
}
// For queries that change nothing: leaves a tween in the float lanes.
Resolved Peek(TweenId id) {
  TweenManager* tm = TweenManager::Current();
  if (!tm) return {};
  Slot* s = tm->impl().Peek(id);
  if (!s) return {};
  return {&tm->impl(), s, id.index};
}

// Control calls on nested tweens are refused: the sequence drives them.
bool Controllable(const Resolved& r, const char* what) {
  if (!r) return false;
  if (r.s->nested) {
    Log::Warn(std::string("tween ") + what + " ignored: the tween is nested in a sequence");
    return false;
  }
  return true;
}

}  // namespace

template <class Self>
Self& TweenOps<Self>::SetEase(Ease ease) {
  if (Resolved r = Resolve(id_)) r.s->ease = ease == Ease::Unset ? Ease::OutQuad : ease;
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetEase(Ease ease, float overshoot) {
  if (Resolved r = Resolve(id_)) {
    r.s->ease = ease == Ease::Unset ? Ease::OutQuad : ease;
    r.s->amplitude = overshoot;
  }
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetEase(Ease ease, float amplitude, float period) {
  if (Resolved r = Resolve(id_)) {
    r.s->ease = ease == Ease::Unset ? Ease::OutQuad : ease;
    r.s->amplitude = amplitude;
    r.s->period = period;
  }
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetLoops(int loops, LoopType type) {
  Resolved r = Resolve(id_);
  if (!r) return self();
  if (r.s->nested) {
    Log::Warn("SetLoops ignored: the tween is already nested in a sequence");
    return self();
  }
  if (loops < -1) loops = -1;
  if (loops == 0) loops = 1;
  r.s->loops = loops;
  r.s->loopType = type;
  r.s->fastOk = false;
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetDelay(float seconds) {
  Resolved r = Resolve(id_);
  if (!r) return self();
  if (r.s->nested) {
    Log::Warn("SetDelay ignored: the tween is already nested in a sequence");
    return self();
  }
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) seconds = 0.0f;
  r.s->delay = seconds;
  r.s->elapsedDelay = 0.0f;
  r.s->delayDone = seconds <= 0.0f;
  r.s->fastOk = false;
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetRelative(bool relative) {
  if (Resolved r = Resolve(id_); r && !r.s->started) r.s->relative = relative;
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetUpdate(bool independentOfTimeScale) {
  if (Resolved r = Resolve(id_)) r.s->independent = independentOfTimeScale;
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetUpdate(UpdateType type, bool independentOfTimeScale) {
  if (Resolved r = Resolve(id_)) {
    r.s->updateType = type;
    r.s->independent = independentOfTimeScale;
  }
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetTarget(const Object* target) {
  if (Resolved r = Resolve(id_)) {
    r.s->hasTarget = target != nullptr;
    r.s->target = target ? target->handle() : Handle{};
  }
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetAutoKill(bool autoKill) {
  if (Resolved r = Resolve(id_); r && !r.s->nested) r.s->autoKill = autoKill;
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetOptions(bool snapping) {
  if (Resolved r = Resolve(id_)) {
    r.s->snapping = snapping;
    r.s->fastOk = false;
  }
  return self();
}

template <class Self>
Self& TweenOps<Self>::SetCallback(TweenEvent which, Callback fn) {
  Resolved r = Resolve(id_);
  if (!r) return self();
  r.s->callbacksSet = static_cast<uint8_t>(r.s->callbacksSet | (1u << static_cast<int>(which)));
  switch (which) {
    case TweenEvent::Start:
      r.s->onStart = std::move(fn);
      break;
    case TweenEvent::Update:
      r.s->hasOnUpdate = static_cast<bool>(fn);
      r.s->fastOk = false;
      r.s->onUpdate = std::move(fn);
      break;
    case TweenEvent::StepComplete:
      r.s->onStepComplete = std::move(fn);
      break;
    case TweenEvent::Complete:
      r.s->onComplete = std::move(fn);
      break;
    case TweenEvent::Kill:
      r.s->onKill = std::move(fn);
      break;
  }
  return self();
}

template <class Self>
void TweenOps<Self>::Kill(bool complete) {
  if (!complete) {  // the common case first, without the general lookup
    TweenManager* tm = TweenManager::Current();
    if (tm && tm->impl().KillPlainId(id_)) return;
  }
  Resolved r = Resolve(id_);
  if (!Controllable(r, "Kill")) return;
  if (!complete && r.m->KillPlain(r.index)) return;
  TweenManager::Impl::Busy busy(*r.m);
  if (complete) r.m->CompleteRoot(r.index, false);
  r.m->Kill(r.index, true);
}

template <class Self>
void TweenOps<Self>::Complete(bool withCallbacks) {
  Resolved r = Resolve(id_);
  if (!Controllable(r, "Complete")) return;
  TweenManager::Impl::Busy busy(*r.m);
  r.m->CompleteRoot(r.index, withCallbacks);
}

template <class Self>
void TweenOps<Self>::Goto(float time, bool andPlay) {
  Resolved r = Resolve(id_);
  if (!Controllable(r, "Goto")) return;
  TweenManager::Impl::Busy busy(*r.m);
  r.m->GotoRoot(r.index, time, andPlay);
}

template <class Self>
Self& TweenOps<Self>::Pause() {
  Resolved r = Resolve(id_);
  if (Controllable(r, "Pause")) {
    r.s->playing = false;
    r.s->fastOk = false;
  }
  return self();
}

template <class Self>
Self& TweenOps<Self>::Play() {
  Resolved r = Resolve(id_);
  if (Controllable(r, "Play") && !r.s->complete) r.s->playing = true;
  return self();
}

template <class Self>
Self& TweenOps<Self>::TogglePause() {
  Resolved r = Resolve(id_);
  if (Controllable(r, "TogglePause")) {
    r.s->playing = !r.s->playing && !r.s->complete;
    r.s->fastOk = false;
  }
  return self();
}

template <class Self>
void TweenOps<Self>::Restart(bool includeDelay) {
  Resolved r = Resolve(id_);
  if (!Controllable(r, "Restart")) return;
  TweenManager::Impl::Busy busy(*r.m);
  r.m->RewindRoot(r.index, includeDelay);
  if (r.s->alive) r.s->playing = true;
}

template <class Self>
void TweenOps<Self>::Rewind(bool includeDelay) {
  Resolved r = Resolve(id_);
  if (!Controllable(r, "Rewind")) return;
  TweenManager::Impl::Busy busy(*r.m);
  r.m->RewindRoot(r.index, includeDelay);
}

template <class Self>
bool TweenOps<Self>::IsActive() const {
  return static_cast<bool>(Peek(id_));
}

template <class Self>
bool TweenOps<Self>::IsPlaying() const {
  Resolved r = Peek(id_);
  if (!r) return false;
  return r.m->At(r.m->RootOf(r.index)).playing;
}

template <class Self>
bool TweenOps<Self>::IsComplete() const {
  Resolved r = Peek(id_);
  return r && r.s->complete;
}

template <class Self>
float TweenOps<Self>::Duration(bool includeLoops) const {
  Resolved r = Peek(id_);
  if (!r) return 0.0f;
  if (!includeLoops) return r.s->duration;
  if (r.s->loops < 0) return std::numeric_limits<float>::infinity();
  return r.s->duration * static_cast<float>(r.s->loops);
}

template <class Self>
float TweenOps<Self>::Elapsed(bool includeLoops) const {
  Resolved r = Peek(id_);
  if (!r) return 0.0f;
  const Slot& s = *r.s;
  if (includeLoops) return static_cast<float>(s.completedLoops) * s.duration + s.position;
  return s.position <= 0.0f && s.completedLoops > 0 ? s.duration : s.position;
}

template <class Self>
float TweenOps<Self>::ElapsedPercentage(bool includeLoops) const {
  Resolved r = Peek(id_);
  if (!r) return 0.0f;
  const Slot& s = *r.s;
  if (s.duration <= 0.0f) return s.complete ? 1.0f : 0.0f;
  if (includeLoops && s.loops > 0) {
    return (static_cast<float>(s.completedLoops) * s.duration + s.position) /
           (s.duration * static_cast<float>(s.loops));
  }
  float pos = s.position <= 0.0f && s.completedLoops > 0 ? s.duration : s.position;
  return pos / s.duration;
}

template <class Self>
int TweenOps<Self>::CompletedLoops() const {
  Resolved r = Peek(id_);
  return r ? r.s->completedLoops : 0;
}

template <class Self>
int TweenOps<Self>::Loops() const {
  Resolved r = Peek(id_);
  return r ? r.s->loops : 0;
}

template <class Self>
float TweenOps<Self>::Delay() const {
  Resolved r = Peek(id_);
  return r ? r.s->delay : 0.0f;
}

template class TweenOps<Tween>;
template class TweenOps<Sequence>;

}  // namespace detail

float Tween::FloatValue() const {
  detail::Resolved r = detail::Peek(id_);
  return r && r.s->owned ? r.s->ownedValue : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Building sequences.

namespace {

// A sequence that can still take items, or null (with a log line).
detail::Resolved Editable(detail::TweenId id, const char* what) {
  detail::Resolved r = detail::Resolve(id);
  if (!r) return {};
  if (r.s->started || r.s->nested) {
    Log::Warn(std::string("Sequence::") + what +
              " ignored: a sequence cannot change once it has started or been nested");
    return {};
  }
  return r;
}

void InsertSorted(Slot& seq, const detail::SeqItem& item) {
  auto it = seq.items.begin();
  while (it != seq.items.end() && it->start <= item.start) ++it;
  seq.items.insert(it, item);
}

void Shift(Slot& seq, float by) {
  for (detail::SeqItem& it : seq.items) {
    it.start += by;
    it.end += by;
  }
  seq.duration += by;
}

}  // namespace

Sequence& Sequence::Add(Place place, float at, Tween t) {
  detail::Resolved r = Editable(id_, "Append");
  if (!r) return *this;
  TweenManager::Impl& m = *r.m;
  Slot* c = m.Find(t.id());
  if (!c || c == r.s || c->nested || c->started) {
    Log::Warn("Sequence: only a fresh, unnested tween can be added; ignored");
    return *this;
  }
  Slot& seq = *r.s;
  uint32_t ci = t.id().index;
  if (c->loops < 0) {
    Log::Warn("Sequence: a nested tween cannot loop forever; it plays once");
    c->loops = 1;
  }
  const float full = c->delay + c->duration * static_cast<float>(c->loops);
  float pos = 0.0f;
  switch (place) {
    case Place::End:
      pos = seq.duration;
      break;
    case Place::Start:
      Shift(seq, full);
      pos = 0.0f;
      break;
    case Place::Join:
      pos = seq.lastInsert;
      break;
    case Place::At:
      pos = at > 0.0f ? at : 0.0f;
      break;
  }
  pos += c->delay;
  m.RemoveRoot(*c);
  c->nested = true;
  c->parent = r.index;
  c->autoKill = false;
  c->playing = true;
  c->delay = 0.0f;
  c->elapsedDelay = 0.0f;
  c->delayDone = true;
  const float end = pos + c->duration * static_cast<float>(c->loops);
  InsertSorted(seq, {pos, end, ci, 0});
  seq.duration = std::max(seq.duration, end);
  seq.lastInsert = pos;
  return *this;
}

Sequence& Sequence::Append(Tween t) {
  return Add(Place::End, 0.0f, t);
}
Sequence& Sequence::Prepend(Tween t) {
  return Add(Place::Start, 0.0f, t);
}
Sequence& Sequence::Join(Tween t) {
  return Add(Place::Join, 0.0f, t);
}
Sequence& Sequence::Insert(float atPosition, Tween t) {
  return Add(Place::At, atPosition, t);
}

Sequence& Sequence::AppendInterval(float seconds) {
  detail::Resolved r = Editable(id_, "AppendInterval");
  if (!r || !(seconds > 0.0f)) return *this;
  r.s->lastInsert = r.s->duration;
  r.s->duration += seconds;
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  detail::Resolved r = Editable(id_, "PrependInterval");
  if (!r || !(seconds > 0.0f)) return *this;
  Shift(*r.s, seconds);
  r.s->lastInsert = 0.0f;
  return *this;
}

Sequence& Sequence::AddCallback(float at, detail::Callback fn) {
  detail::Resolved r = Editable(id_, "AppendCallback");
  if (!r) return *this;
  Slot& seq = *r.s;
  float pos = at == -1.0f ? seq.duration : (at == -2.0f ? 0.0f : at);
  seq.seqCallbacks.push_back(std::move(fn));
  InsertSorted(seq, {pos, pos, 0, static_cast<uint32_t>(seq.seqCallbacks.size() - 1)});
  seq.duration = std::max(seq.duration, pos);
  seq.lastInsert = pos;
  return *this;
}

}  // namespace eng
