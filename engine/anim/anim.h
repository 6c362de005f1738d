// engine/anim: Animator, ParticleSystem and VideoPlayer. (AudioSource and the audio backend
// interface live in engine/audio/audio.h, which this header includes.)
//
// Contract
// - Animator keeps the parameters and the current state of a model. A trigger makes its state
//   current at once (the state named like the trigger, or the one SetStateForTrigger maps it
//   to) and stays set until the animator's next Update, which consumes it as a transition would.
//   Play and CrossFade switch state at once. Every call is recorded in a bounded history with
//   the game time, for tests and for the renderer's procedural animation. stateTime advances by
//   deltaTime x speed in Update; a disabled animator still takes every call but does not advance.
// - ParticleSystem plays when its object becomes active if playOnAwake (set it before the object
//   wakes: in a builder or BuildTree). It emits `burstCount` particles at the start of every
//   cycle and `emissionRate` per second while emitting; a non-looping system stops emitting after
//   `duration` and stops playing when its last particle has died. Particles live in world space
//   and move with scaled time. Random values come from eng::Random, so runs are repeatable.
// - VideoPlayer plays a VideoClip (or the clip descriptor at `url`). Prepare() makes it prepared
//   at once when the source can be read; prepareCompleted runs at the player's next Update.
//   time advances by deltaTime (GameTime) or unscaledDeltaTime (UnscaledGameTime) x
//   playbackSpeed while playing. At the end loopPointReached runs once; a looping player wraps,
//   another one stops on its last frame. Stop() rewinds and un-prepares. The renderer reads the
//   picture from currentFrame().
// - All of it runs on the main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/resources/resources.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Animator.

enum class AnimatorCallKind { Trigger, ResetTrigger, Bool, Float, Integer, Play, CrossFade };

struct AnimatorCall {
  AnimatorCallKind kind = AnimatorCallKind::Trigger;
  std::string name;
  float value = 0.0f;   // the parameter value, Play's normalized time, CrossFade's duration
  double time = 0.0;    // game time of the call
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// A named animation, as far as code sees it: a name and a length.
struct AnimationClip {
  std::string name;
  float length = 1.0f;
};

// Clip replacements by slot name ("gesture01" -> a clip), applied to an animator.
class AnimatorOverrideController {
 public:
  void Set(const std::string& slot, AnimationClip clip) { slots_[slot] = std::move(clip); }
  const AnimationClip* Get(const std::string& slot) const {
    auto it = slots_.find(slot);
    return it == slots_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, AnimationClip>& slots() const { return slots_; }

 private:
  std::map<std::string, AnimationClip> slots_;
};

class Animator : public Behaviour {
 public:
  static constexpr size_t kHistoryLimit = 256;

  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  std::shared_ptr<AnimatorOverrideController> overrideController;

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;

  // Switches to the state now; stateTime = normalizedTime x the state's length.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  // Switches at once too (blending is the renderer's business); the duration is recorded.
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = 0.0f);

  // Which state a trigger leads to (default: the state named like the trigger).
  void SetStateForTrigger(std::string_view trigger, std::string_view state);
  // A state's length in seconds (default 1), for normalizedTime().
  void SetStateLength(std::string_view state, float seconds);

  const std::string& currentState() const { return state_; }
  float stateTime() const { return stateTime_; }
  float normalizedTime() const;
  const std::vector<AnimatorCall>& history() const { return history_; }
  const std::string& lastTrigger() const { return lastTrigger_; }
  void ClearHistory() { history_.clear(); }

  // Made with room for the first calls and triggers (also on objects not yet active), so the
  // first of them in a frame allocate nothing; the history still grows to its limit when calls
  // keep coming.
  Animator();
  void Update() override;

 private:
  void Record(AnimatorCallKind kind, std::string_view name, float value);
  void EnterState(std::string_view state, float normalizedTime);

  std::string state_;
  float stateTime_ = 0.0f;
  std::string lastTrigger_;
  std::vector<std::string> triggers_;  // set and not consumed yet
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, std::string, std::less<>> triggerStates_;
  std::map<std::string, float, std::less<>> stateLengths_;
  std::vector<AnimatorCall> history_;
};

// ---------------------------------------------------------------------------------------------
// ParticleSystem.

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.1f;
  Color color = Color::white();
};

class ParticleSystem : public Behaviour {
 public:
  bool loop = true;
  float duration = 1.0f;        // seconds per cycle
  bool playOnAwake = true;
  Color startColor = Color::white();
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.2f;
  float emissionRate = 10.0f;   // particles per second while emitting
  int burstCount = 0;           // particles at the start of each cycle
  float gravityModifier = 0.0f; // times 9.81 m/s^2 downwards
  float simulationSpeed = 1.0f;
  int maxParticles = 1000;

  // `withChildren` also reaches the particle systems below this object, as the original does.
  void Play(bool withChildren = true);
  // Makes the particle buffer (maxParticles) now rather than at the first emit, for systems
  // whose first play falls inside a frame that must not allocate.
  void Reserve(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return emitting_ && !paused_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  float time() const { return time_; }  // seconds into the current cycle
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  template <class Fn> void ForSelfAndChildren(bool withChildren, Fn&& fn);
  void Simulate(float dt);

  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float time_ = 0.0f;
  float emitCarry_ = 0.0f;
  std::vector<Particle> particles_;
};

// ---------------------------------------------------------------------------------------------
// VideoPlayer.

class VideoPlayer;

// A list of handlers taking the player, like the original's delegate events.
class VideoPlayerEvent {
 public:
  uint64_t Add(std::function<void(VideoPlayer*)> fn);
  void Remove(uint64_t id);
  void Clear() { handlers_.clear(); }
  size_t count() const { return handlers_.size(); }
  // Runs every handler added before the call; handlers may add or remove during it.
  void Invoke(VideoPlayer* player);

 private:
  struct Handler {
    uint64_t id = 0;
    std::function<void(VideoPlayer*)> fn;
  };
  std::vector<Handler> handlers_;
  uint64_t next_ = 1;
};

enum class VideoTimeUpdateMode { GameTime, UnscaledGameTime };

class VideoPlayer : public Behaviour {
 public:
  std::shared_ptr<VideoClip> clip;
  std::string url;  // a clip folder or descriptor file on disk, used when `clip` is null
  bool playOnAwake = false;
  bool isLooping = false;
  bool skipOnDrop = true;
  float playbackSpeed = 1.0f;
  VideoTimeUpdateMode timeUpdateMode = VideoTimeUpdateMode::GameTime;

  VideoPlayerEvent prepareCompleted;
  VideoPlayerEvent loopPointReached;
  VideoPlayerEvent started;

  void Prepare();
  bool isPrepared() const;
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }

  double time() const { return time_; }
  void SetTime(double seconds);
  int64_t frame() const;
  uint64_t frameCount() const;
  double length() const;
  double frameRate() const;
  // The picture of the current frame (nullptr before prepared or for clips without pictures).
  std::shared_ptr<const Sprite> currentFrame() const;
  const std::vector<uint8_t>* currentFramePixels() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::shared_ptr<VideoClip> Source();

  std::shared_ptr<VideoClip> prepared_;  // the clip Prepare resolved
  std::string preparedUrl_;
  bool prepareEventPending_ = false;
  bool startedEventPending_ = false;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  std::string lastUrlWarned_;
  mutable std::shared_ptr<const Sprite> frameHold_;  // keeps currentFramePixels() valid
};

}  // namespace eng
