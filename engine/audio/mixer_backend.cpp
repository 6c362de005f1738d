// MixerAudioBackend: voices on SDL2_mixer channels, chunks converted from the clips' samples.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// The mixer is process-wide, so only one backend may drive it.
bool& MixerOpen() {
  // Set by Create() once the device is open and cleared as the last step of the destructor, so a
  // failed Create() leaves the way free for another try.
  static bool open = false;
  return open;
}

// Maps 0..1 to SDL_mixer's 0..128 and clamps outside it: 0.5 gives 64, 1.5 gives 128.
int ToMixVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // also catches NaN
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// A cheap check that a cached chunk still belongs to the clip at the same address: a clip freed
// and another made in its place would match on address and size, rarely on content too.
uint32_t Fingerprint(const AudioClip& clip) {
  uint32_t h = 2166136261u;
  const size_t n = clip.samples.size();
  // Reads at most 63 samples however long the clip is: 44100 samples give a step of 1378 and 33
  // reads, while a clip under 64 samples is read whole.
  const size_t step = std::max<size_t>(1, n / 32);
  for (size_t i = 0; i < n; i += step) {
    h ^= static_cast<uint16_t>(clip.samples[i]);
    h *= 16777619u;
  }
  return h;
}

// SDL_mixer's entry points, opened with dlopen by the first Create(): a run that never opens
// the audio device (headless, tests) does not load the mixer and the codec libraries it
// brings along, none of which the game uses (it plays its own decoded samples).
struct MixLib {
  bool ok = false;  // the library opened and every entry point below was found
  std::string error;
  // decltype takes the signature from the SDL_mixer header without calling the function, so no
  // link to the library is needed. Mix_GetError has no entry here because it is a macro for
  // SDL_GetError.
  decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_MasterVolume) MasterVolume = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_Quit) Quit = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
  decltype(&Mix_GetChunk) GetChunk = nullptr;
  decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_Paused) Paused = nullptr;
};

MixLib LoadMixLib() {
  MixLib m;
  void* lib = nullptr;
  for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}) {
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols out of global lookup. The handle is not closed, as the function
    // pointers must stay valid for the rest of the process.
    lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib) break;
  }
  if (!lib) {
    const char* why = dlerror();
    m.error = std::string("cannot open SDL_mixer: ") + (why ? why : "not found");
    return m;
  }
  // Looks up one symbol and casts it to the type of the field it fills. The first missing name is
  // kept as the error, and a single one is enough to leave ok false.
  auto get = [&](auto& fn, const char* symbol) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
    if (!fn && m.error.empty()) m.error = std::string("SDL_mixer lacks ") + symbol;
  };
  get(m.OpenAudioDevice, "Mix_OpenAudioDevice");
  get(m.QuerySpec, "Mix_QuerySpec");
  get(m.AllocateChannels, "Mix_AllocateChannels");
  get(m.Volume, "Mix_Volume");
  get(m.MasterVolume, "Mix_MasterVolume");
  get(m.HaltChannel, "Mix_HaltChannel");
  get(m.CloseAudio, "Mix_CloseAudio");
  get(m.Quit, "Mix_Quit");
  get(m.FreeChunk, "Mix_FreeChunk");
  get(m.Playing, "Mix_Playing");
  get(m.GetChunk, "Mix_GetChunk");
  get(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
  get(m.PlayChannel, "Mix_PlayChannel");
  get(m.Pause, "Mix_Pause");
  get(m.Resume, "Mix_Resume");
  get(m.Paused, "Mix_Paused");
  m.ok = m.error.empty();
  return m;
}

// Opened once per process, on the thread that first creates a backend (the game thread).
const MixLib& Mix() {
  // The result is kept, failure included: once loading has failed, later Create() calls report the
  // same error without trying again.
  static const MixLib lib = LoadMixLib();
  return lib;
}

std::unique_ptr<AudioBackend> Muted(const std::string& why) {
  Log::Warn("audio: no audio device (" + why + "); continuing muted");
  return std::make_unique<NullAudioBackend>();
}

}  // namespace

std::unique_ptr<AudioBackend> MixerAudioBackend::Create(const MixerOptions& options) {
  if (MixerOpen()) {
    Log::Error("audio: the mixer is already open by another backend; this one stays muted");
    return std::make_unique<NullAudioBackend>();
  }
  // Checked before SDL is touched, so there is nothing to undo on this path.
  if (!Mix().ok) return Muted(Mix().error);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return Muted(std::string("SDL audio init: ") + SDL_GetError());
  }
  const char* device = options.device.empty() ? nullptr : options.device.c_str();
  // The device may change rate and channel count but not the 16-bit format, so SDL converts if the
  // hardware differs. What was really opened is read back by QuerySpec below, and clips are
  // converted to that.
  if (Mix().OpenAudioDevice(options.frequency > 0 ? options.frequency : MIX_DEFAULT_FREQUENCY,
                          AUDIO_S16SYS, 2, options.bufferFrames > 0 ? options.bufferFrames : 1024,
                          device,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
      0) {
    // Copied before SDL_QuitSubSystem, which may change SDL's error text. That call balances the
    // SDL_InitSubSystem above; on success the destructor does it.
    std::string why = std::string("mixer open: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Muted(why);
  }
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  Mix().QuerySpec(&b->frequency_, &b->format_, &b->outChannels_);
  // 0 becomes 1 and 100 becomes 64. At least one channel is needed, since FreeChannel grows by
  // doubling and otherwise has to find a victim.
  const int channels = std::clamp(options.channels, 1, kMaxChannels);
  b->channels_.resize(static_cast<size_t>(Mix().AllocateChannels(channels)));
  Mix().Volume(-1, MIX_MAX_VOLUME);
  Mix().MasterVolume(MIX_MAX_VOLUME);
  const char* driver = SDL_GetCurrentAudioDriver();
  b->driver_ = driver ? driver : "";
  MixerOpen() = true;
  Log::Info("audio: sdl_mixer on '" + b->driver_ + "', " + std::to_string(b->frequency_) +
            " Hz, " + std::to_string(b->outChannels_) + " output channels, " +
            std::to_string(b->channels_.size()) + " voices");
  return b;
}

MixerAudioBackend::~MixerAudioBackend() {
  // Order matters: the mixer's audio thread reads the cached bytes, so voices stop and chunks are
  // freed before the cache drops them, and the mixer closes before SDL's audio subsystem is
  // released.
  Mix().HaltChannel(-1);
  for (auto& [clip, cached] : cache_) FreeCached(cached);
  cache_.clear();
  Mix().CloseAudio();
  Mix().Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  MixerOpen() = false;
}

// ---------------------------------------------------------------------------------------------
// Chunks.

void MixerAudioBackend::WarnOnce(const std::string& clipName, const std::string& why) {
  // Remembers at most 256 names to bound the set; after that, clips with new names fail without a
  // warning.
  if (warned_.size() < 256 && warned_.insert(clipName).second) {
    Log::Warn("audio: cannot play clip '" + clipName + "': " + why);
  }
}

void MixerAudioBackend::FreeCached(Cached& c) {
  // Mix_FreeChunk halts any channel still playing the chunk; it does not free `pcm`
  // (Mix_QuickLoad_RAW chunks do not own their bytes).
  if (c.chunk) Mix().FreeChunk(c.chunk);
  c.chunk = nullptr;
}

void MixerAudioBackend::EvictIfFull() {
  // Runs before an insert, so at 128 entries one goes and the new clip brings the count back to
  // 128.
  while (cache_.size() >= kMaxCachedClips) {
    // The least recently used clip that no channel is playing; if all are busy, the least
    // recently used one (freeing it stops its channels).
    auto victim = cache_.end();
    auto oldest = cache_.end();
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
      if (oldest == cache_.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
      bool busy = false;
      for (size_t ch = 0; ch < channels_.size() && !busy; ++ch) {
        // The Playing test is needed because Mix_GetChunk still returns the last chunk of a
        // channel that has finished, which would make an idle clip look busy.
        busy = Mix().Playing(static_cast<int>(ch)) &&
               Mix().GetChunk(static_cast<int>(ch)) == it->second.chunk;
      }
      if (!busy && (victim == cache_.end() || it->second.lastUsed < victim->second.lastUsed)) {
        victim = it;
      }
    }
    if (victim == cache_.end()) victim = oldest;
    FreeCached(victim->second);
    cache_.erase(victim);
  }
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip) {
  // Computed on cache hits too, since it is part of the test that the entry still matches the
  // clip.
  const uint32_t fingerprint = Fingerprint(clip);
  auto it = cache_.find(&clip);
  if (it != cache_.end()) {
    Cached& c = it->second;
    if (c.name == clip.name && c.data == clip.samples.data() &&
        c.sampleCount == clip.samples.size() && c.channels == clip.channels &&
        c.frequency == clip.frequency && c.fingerprint == fingerprint) {
      c.lastUsed = ++clock_;
      return c.chunk;
    }
    FreeCached(c);  // another clip now lives at this address
    cache_.erase(it);
  }

  // Also keeps the Uint8 cast below from wrapping: 256 channels would turn into 0.
  if (clip.channels < 1 || clip.channels > 8) {
    WarnOnce(clip.name, std::to_string(clip.channels) + " channels (1 to 8 supported)");
    return nullptr;
  }
  if (clip.frequency <= 0) {
    WarnOnce(clip.name, "sample rate " + std::to_string(clip.frequency));
    return nullptr;
  }
  const size_t samples = static_cast<size_t>(clip.frames()) * static_cast<size_t>(clip.channels);
  if (samples == 0) {
    WarnOnce(clip.name, "no samples");
    return nullptr;
  }

  SDL_AudioCVT cvt;
  // Returns a negative value on error, 0 when the clip already has the device's format and 1 when
  // it must be converted.
  const int needed = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels),
                                       clip.frequency, format_, static_cast<Uint8>(outChannels_),
                                       frequency_);
  if (needed < 0) {
    WarnOnce(clip.name, std::string("no conversion to the device format: ") + SDL_GetError());
    return nullptr;
  }
  const size_t bytes = samples * sizeof(int16_t);
  // SDL converts in place, so the buffer must hold the largest intermediate size: 1000 bytes with
  // a len_mult of 4 need 4000. The copy below reads frames() x channels samples, which must not
  // exceed what the clip holds.
  std::vector<uint8_t> pcm(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(pcm.data(), clip.samples.data(), bytes);
  if (needed == 1) {
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      WarnOnce(clip.name, std::string("conversion failed: ") + SDL_GetError());
      return nullptr;
    }
    // len_cvt is the size really produced; the spare room after it must not be played.
    pcm.resize(static_cast<size_t>(cvt.len_cvt));
  } else {
    pcm.resize(bytes);
  }
  if (pcm.empty()) {
    WarnOnce(clip.name, "too short for the device");
    return nullptr;
  }

  // Comes after the conversion, so a clip that fails pushes nothing out, and before the insert, so
  // the new entry cannot be the victim.
  EvictIfFull();
  Cached& c = cache_[&clip];
  c.name = clip.name;
  c.data = clip.samples.data();
  c.sampleCount = clip.samples.size();
  c.channels = clip.channels;
  c.frequency = clip.frequency;
  c.fingerprint = fingerprint;
  c.pcm = std::move(pcm);
  // The chunk points into c.pcm without copying, so it is made after the move, and c.pcm must not
  // be resized while the chunk lives.
  c.chunk = Mix().QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
  c.lastUsed = ++clock_;
  if (!c.chunk) {
    WarnOnce(clip.name, std::string("mixer: ") + Mix_GetError());
    // Without this, the next play would hit the cache and get a null chunk with no new attempt.
    cache_.erase(&clip);
    return nullptr;
  }
  return c.chunk;
}

// ---------------------------------------------------------------------------------------------
// Voices.

int MixerAudioBackend::ChannelOf(int voice) const {
  // A channel without a voice holds 0, so looking up 0 would match it.
  if (voice <= 0) return -1;
  for (size_t ch = 0; ch < channels_.size(); ++ch) {
    if (channels_[ch].voice == voice) {
      // A sound that ends on its own leaves its id in the channel, so the mixer has to confirm it
      // is still playing.
      return Mix().Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    }
  }
  return -1;
}

int MixerAudioBackend::FreeChannel() {
  for (size_t ch = 0; ch < channels_.size(); ++ch) {
    if (!Mix().Playing(static_cast<int>(ch))) return static_cast<int>(ch);
  }
  const int have = static_cast<int>(channels_.size());
  if (have < kMaxChannels) {
    // Doubles up to the limit: 16, 32, 64. If the mixer grants no more than it had, the code falls
    // through to taking over a busy channel.
    const int want = std::min(kMaxChannels, have * 2);
    const int got = Mix().AllocateChannels(want);
    if (got > have) {
      channels_.resize(static_cast<size_t>(got));
      for (int ch = have; ch < got; ++ch) Mix().Volume(ch, MIX_MAX_VOLUME);
      return have;
    }
  }
  // Every channel is busy: take the oldest one-shot's channel, or the oldest loop's if only
  // loops are playing.
  int victim = 0;
  // The first pass skips loops. With a loop started at 3 and one-shots at 7 and 9, it picks 7; the
  // second pass counts loops too and runs only if the first found nothing.
  for (int pass = 0; pass < 2; ++pass) {
    victim = -1;
    for (int ch = 0; ch < have; ++ch) {
      const Channel& c = channels_[static_cast<size_t>(ch)];
      if (pass == 0 && c.loop) continue;
      if (victim < 0 || c.started < channels_[static_cast<size_t>(victim)].started) victim = ch;
    }
    if (victim >= 0) break;
  }
  Mix().HaltChannel(victim);
  return victim;
}

int MixerAudioBackend::Play(const AudioClip& clip, float volume, bool loop) {
  // Comes before FreeChannel, so a clip that cannot be played does not cut off another sound.
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return 0;
  const int ch = FreeChannel();
  // Set before the start, as the channel still carries the volume of its previous sound.
  Mix().Volume(ch, ToMixVolume(volume));
  if (Mix().PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
    WarnOnce(clip.name, std::string("mixer: ") + Mix_GetError());
    return 0;
  }
  const int voice = nextVoice_++;
  if (nextVoice_ <= 0) nextVoice_ = 1;
  Channel& c = channels_[static_cast<size_t>(ch)];
  c.voice = voice;
  c.loop = loop;
  c.paused = false;
  c.started = ++clock_;
  // Pauses the channel but leaves the voice's own flag false, so SetPausedAll(false) resumes it.
  if (pausedAll_) Mix().Pause(ch);
  return voice;
}

void MixerAudioBackend::Stop(int voice) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix().HaltChannel(ch);
  channels_[static_cast<size_t>(ch)].voice = 0;
}

void MixerAudioBackend::SetVolume(int voice, float volume) {
  const int ch = ChannelOf(voice);
  if (ch >= 0) Mix().Volume(ch, ToMixVolume(volume));
}

void MixerAudioBackend::ApplyPause(int ch) {
  // Either pause is enough to hold the channel. Unpausing one voice during a pause-all clears its
  // flag, and it resumes when the pause-all ends.
  if (channels_[static_cast<size_t>(ch)].paused || pausedAll_) {
    Mix().Pause(ch);
  } else {
    Mix().Resume(ch);
  }
}

void MixerAudioBackend::SetPaused(int voice, bool paused) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  channels_[static_cast<size_t>(ch)].paused = paused;
  ApplyPause(ch);
}

// Applied on top of the channel volumes: master 0.5 and voice 0.5 sound at a quarter.
void MixerAudioBackend::SetMasterVolume(float volume) { Mix().MasterVolume(ToMixVolume(volume)); }

void MixerAudioBackend::SetPausedAll(bool paused) {
  pausedAll_ = paused;
  for (size_t ch = 0; ch < channels_.size(); ++ch) {
    if (channels_[ch].voice > 0 && Mix().Playing(static_cast<int>(ch))) {
      ApplyPause(static_cast<int>(ch));
    }
  }
}

size_t MixerAudioBackend::cachedBytes() const {
  size_t n = 0;
  for (const auto& [clip, cached] : cache_) n += cached.pcm.size();
  return n;
}

bool MixerAudioBackend::IsPlaying(int voice) const { return ChannelOf(voice) >= 0; }

bool MixerAudioBackend::IsPaused(int voice) const {
  const int ch = ChannelOf(voice);
  // True for the voice's own pause and for a pause-all alike, as it asks the mixer and not the
  // flag.
  return ch >= 0 && Mix().Paused(ch) != 0;
}

int MixerAudioBackend::playingVoices() const {
  int n = 0;
  for (size_t ch = 0; ch < channels_.size(); ++ch) {
    // Paused voices count too, because Mix_Playing does not look at pause.
    if (channels_[ch].voice > 0 && Mix().Playing(static_cast<int>(ch))) ++n;
  }
  return n;
}

}  // namespace eng
