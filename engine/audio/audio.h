// engine/audio: AudioSource, the AudioBackend interface it plays through, and the real sound
// output, an AudioBackend on SDL2_mixer.
//
// Contract
// - AudioSource sends sound to the process-wide backend (Audio::SetBackend; the default
//   NullAudioBackend plays nothing). Every play, whatever the backend, is recorded in
//   Audio::Recorded() (bounded). A source plays only while active and enabled; disabling it
//   stops it. isPlaying() stays true until the clip's length has passed (forever when looping),
//   counted in unscaled time x pitch, paused by AudioListener::pause. One-shots count too.
// - MixerAudioBackend::Create() opens the audio device: it initialises SDL's audio subsystem
//   (reference counted, so it works with or without an earlier SDL_Init) and then the mixer.
//   SDL_mixer itself is opened with dlopen by the first Create(), so runs that never open the
//   device do not load it. When a step fails (SDL_mixer missing, no sound card, a bad
//   SDL_AUDIODRIVER, an unknown device name) it logs ONE
//   warning "audio: no audio device (...); continuing muted" and returns a NullAudioBackend, so
//   the game runs on, silent. CI sets SDL_AUDIODRIVER=dummy, which opens and plays into nothing.
// - Only one mixer backend lives at a time (the mixer is process-wide). Create() while one is
//   alive logs an error and returns a NullAudioBackend: drop the old one first
//   (Audio::SetBackend(nullptr)).
// - Play sends the clip's own samples to a mixer channel: the clip is converted once to the
//   device's format (SDL_AudioCVT) and the result cached per clip; the backend never reads files.
//   The cache knows a clip by its address, checked against its name, sample buffer, format and a
//   sample fingerprint, so a clip rebuilt in the same place is converted again. It keeps at most
//   kMaxCachedClips, dropping the least recently played one that is not playing.
//   Voice ids are > 0 and never reused for a while (32-bit counter); Play returns 0 for a clip
//   it cannot play (empty, or a format SDL cannot convert), with one warning per clip name.
// - One-shots overlap. When every channel is busy the backend adds channels (up to
//   kMaxChannels), then reuses the channel of the oldest one-shot (of the oldest loop only when
//   nothing but loops is playing). Play never fails for lack of channels.
// - Stop, SetVolume and SetPaused take a voice id; an id whose sound has ended or was replaced
//   is ignored. Volumes are 0..1 (clamped). SetPausedAll pauses every voice, on top of each
//   voice's own pause; sounds started during a pause-all start paused. Pitch is not applied
//   (AudioBackend does not carry it).
// - Destroying the backend halts every voice, frees the cached chunks, closes the mixer and
//   releases SDL's audio subsystem. Destroy it before SDL_Quit().
// - Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/resources/resources.h"

struct Mix_Chunk;

namespace eng {

// ---------------------------------------------------------------------------------------------
// Audio.

// Where sound goes. Voice ids are > 0; Play returns 0 when it cannot play.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual int Play(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int /*voice*/, float /*volume*/) {}
  virtual void SetPaused(int /*voice*/, bool /*paused*/) {}
  virtual void SetMasterVolume(float /*volume*/) {}
  virtual void SetPausedAll(bool /*paused*/) {}
  virtual const char* name() const = 0;
};

// Plays nothing; hands out voice ids. The default, and the headless choice.
class NullAudioBackend : public AudioBackend {
 public:
  int Play(const AudioClip& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  const char* name() const override { return "null"; }
  int activeVoices() const { return static_cast<int>(voices_.size()); }

 private:
  int next_ = 1;
  std::vector<int> voices_;
};

struct AudioPlayRecord {
  std::string clip;     // clip name
  float volume = 1.0f;  // as sent to the backend (0 when muted)
  float pitch = 1.0f;
  bool loop = false;
  bool oneShot = false;
  double time = 0.0;    // game time of the play
  std::string source;   // name of the object that played it
  int voice = 0;
};

class Audio {
 public:
  static constexpr size_t kRecordLimit = 512;
  // Replaces the backend; null restores the NullAudioBackend. Stops nothing: voices of the old
  // backend end with it.
  static void SetBackend(std::unique_ptr<AudioBackend> backend);
  static AudioBackend& backend();

  // Plays through the backend and records the play.
  static int Play(const AudioClip& clip, float volume, bool loop, float pitch, bool oneShot,
                  std::string_view source);
  static void Stop(int voice);
  // Once per frame: passes AudioListener's volume and pause on to the backend when they change.
  static void Update();

  static const std::deque<AudioPlayRecord>& Recorded();
  static void ClearRecorded();
};

struct AudioListener {
  static inline float volume = 1.0f;  // master volume
  static inline bool pause = false;   // pauses every source
};

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);
  // Plays `clip` after `delaySeconds` of unscaled time.
  void PlayDelayed(float delaySeconds);

  bool isPlaying() const;
  float time() const { return time_; }
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct OneShot {
    int voice = 0;
    float remaining = 0.0f;
    float volumeScale = 1.0f;
  };
  float EffectiveVolume(float scale) const;
  void StartMain();
  void StopVoices();

  int voice_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
  float delay_ = -1.0f;         // >= 0 while a delayed play waits
  float sentVolume_ = -1.0f;    // the main voice's volume as last sent
  std::vector<OneShot> oneShots_;
};

// ---------------------------------------------------------------------------------------------
// The SDL2_mixer backend.

struct MixerOptions {
  int frequency = 44100;        // device rate asked for (the device may pick another)
  int channels = 16;            // mixer channels to start with
  int bufferFrames = 1024;      // device buffer, in frames
  std::string device;           // SDL output device name; empty = the default device
};

class MixerAudioBackend : public AudioBackend {
 public:
  static constexpr int kMaxChannels = 64;
  static constexpr size_t kMaxCachedClips = 128;

  // The mixer backend, or a NullAudioBackend after one warning when the device cannot open.
  static std::unique_ptr<AudioBackend> Create(const MixerOptions& options = {});

  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  int Play(const AudioClip& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  void SetPaused(int voice, bool paused) override;
  void SetMasterVolume(float volume) override;
  void SetPausedAll(bool paused) override;
  const char* name() const override { return "sdl_mixer"; }

  // What the device and the mixer are doing, for tests and the debug overlay.
  bool IsPlaying(int voice) const;  // true while paused, false once it ended or was stopped
  bool IsPaused(int voice) const;
  int playingVoices() const;
  int channelCount() const { return static_cast<int>(channels_.size()); }
  size_t cachedClips() const { return cache_.size(); }
  size_t cachedBytes() const;  // converted sample bytes held by the cache
  int deviceFrequency() const { return frequency_; }
  int deviceChannels() const { return outChannels_; }
  const std::string& driver() const { return driver_; }

 private:
  struct Channel {
    int voice = 0;         // the voice last started here (0 = none)
    bool loop = false;
    bool paused = false;   // the voice's own pause
    uint64_t started = 0;  // play order, to find the oldest one-shot
  };
  // A clip converted to the device format. `pcm` owns the bytes the chunk points at.
  struct Cached {
    std::string name;
    const int16_t* data = nullptr;
    size_t sampleCount = 0;
    int channels = 0;
    int frequency = 0;
    uint32_t fingerprint = 0;
    std::vector<uint8_t> pcm;
    Mix_Chunk* chunk = nullptr;
    uint64_t lastUsed = 0;
  };

  MixerAudioBackend() = default;
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  void FreeCached(Cached& c);
  void EvictIfFull();
  int FreeChannel();         // a channel to play on, growing or stealing as needed
  int ChannelOf(int voice) const;  // -1 when the voice is not playing any more
  void ApplyPause(int channel);
  void WarnOnce(const std::string& clipName, const std::string& why);

  std::vector<Channel> channels_;
  std::map<const AudioClip*, Cached> cache_;
  std::set<std::string> warned_;
  int nextVoice_ = 1;
  uint64_t clock_ = 0;
  bool pausedAll_ = false;
  int frequency_ = 0;
  int outChannels_ = 0;
  uint16_t format_ = 0;
  std::string driver_;
};

}  // namespace eng
