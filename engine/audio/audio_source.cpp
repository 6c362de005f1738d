/*
 * Starts, times and stops the sounds of each source and sends them to one process-wide backend,
 * recording the plays on the way. Audio::Play first syncs the listener's volume and pause, then
 * starts a voice and hands its id back to the source, which uses it for later volume, pause and
 * stop calls. The backend is not asked whether a voice has ended: AudioSource::Update counts clip
 * time itself and forgets voices that have run out, so it must run once per frame.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Backends and the process-wide audio state.

int NullAudioBackend::Play(const AudioClip& /*clip*/, float /*volume*/, bool /*loop*/) {
  int id = next_++;
  if (next_ <= 0) next_ = 1;
  if (voices_.capacity() == 0) voices_.reserve(1025);  // at its bound at once, then steady
  voices_.push_back(id);
  // Sounds that run out are not stopped by their source, so past 1024 ids the oldest is dropped.
  // The push comes first, hence the 1025 reserved above.
  if (voices_.size() > 1024) voices_.erase(voices_.begin());
  return id;
}

void NullAudioBackend::Stop(int voice) {
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

namespace {

struct AudioState {
  std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
  AudioPlayLog recorded{Audio::kRecordLimit};
  // -1 lies outside both 0..1 and the 0/1 pause flag, so the first Update sends both values.
  float sentMaster = -1.0f;
  int sentPause = -1;
};

AudioState& State() {
  static AudioState state;
  return state;
}

}  // namespace

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  AudioState& s = State();
  s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  // A new backend has not heard the earlier volume and pause calls; the reset makes the next
  // Update send them again.
  s.sentMaster = -1.0f;
  s.sentPause = -1;
}

AudioBackend& Audio::backend() { return *State().backend; }

void Audio::Update() {
  AudioState& s = State();
  const float master = Mathf::Clamp01(AudioListener::volume);
  if (master != s.sentMaster) {
    s.backend->SetMasterVolume(master);
    s.sentMaster = master;
  }
  const int pause = AudioListener::pause ? 1 : 0;
  if (pause != s.sentPause) {
    s.backend->SetPausedAll(pause != 0);
    s.sentPause = pause;
  }
}

int Audio::Play(const AudioClip& clip, float volume, bool loop, float pitch, bool oneShot,
                std::string_view source) {
  // Brings the backend up to date first, so a master volume changed since the last frame already
  // applies as this sound starts.
  Update();
  AudioState& s = State();
  volume = std::max(0.0f, volume);
  const int voice = s.backend->Play(clip, volume, loop);
  if (voice > 0 && AudioListener::pause) s.backend->SetPaused(voice, true);
  AudioPlayRecord& r = s.recorded.Next();
  r.clip = clip.name;  // assigned over the slot's old strings, reusing their buffers
  r.volume = volume;
  r.pitch = pitch;
  r.loop = loop;
  r.oneShot = oneShot;
  r.time = Time::timeAsDouble;
  r.source.assign(source);
  r.voice = voice;
  return voice;
}

void Audio::Stop(int voice) {
  if (voice > 0) State().backend->Stop(voice);
}

const AudioPlayLog& Audio::Recorded() { return State().recorded; }

void Audio::ClearRecorded() { State().recorded.clear(); }

// ---------------------------------------------------------------------------------------------
// AudioSource.

float AudioSource::EffectiveVolume(float scale) const {
  return mute ? 0.0f : std::max(0.0f, volume) * std::max(0.0f, scale);
}

void AudioSource::StartMain() {
  if (playing_) Audio::Stop(voice_);
  delay_ = -1.0f;
  sentVolume_ = EffectiveVolume(1.0f);
  voice_ = Audio::Play(*clip, sentVolume_, loop, pitch, false, name());
  // Set even when the backend returned 0: a clip that could not be sounded still runs its length
  // in isPlaying().
  playing_ = true;
  paused_ = false;
  time_ = 0.0f;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip) return;
  StartMain();
}

void AudioSource::PlayDelayed(float delaySeconds) {
  if (!isActiveAndEnabled() || !clip) return;
  if (delaySeconds <= 0.0f) {
    StartMain();
    return;
  }
  delay_ = delaySeconds;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShotClip) return;
  // Primes the comparison in Update when the source was silent. If something is sounding the old
  // value must stay, or a volume change not yet sent to those voices would go unnoticed.
  if (!playing_ && oneShots_.empty()) sentVolume_ = EffectiveVolume(1.0f);
  OneShot shot;
  shot.volumeScale = volumeScale;
  shot.voice = Audio::Play(*oneShotClip, EffectiveVolume(volumeScale), false, pitch, true, name());
  shot.remaining = oneShotClip->length;
  oneShots_.push_back(shot);
}

void AudioSource::StopVoices() {
  if (playing_) Audio::Stop(voice_);
  for (const OneShot& s : oneShots_) Audio::Stop(s.voice);
  oneShots_.clear();
  voice_ = 0;
  playing_ = false;
  paused_ = false;
  delay_ = -1.0f;
  time_ = 0.0f;
}

void AudioSource::Stop() { StopVoices(); }

void AudioSource::Pause() {
  if (paused_ || (!playing_ && oneShots_.empty())) return;
  paused_ = true;
  if (playing_) Audio::backend().SetPaused(voice_, true);
  for (const OneShot& s : oneShots_) Audio::backend().SetPaused(s.voice, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (playing_) Audio::backend().SetPaused(voice_, false);
  for (const OneShot& s : oneShots_) Audio::backend().SetPaused(s.voice, false);
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::SetTime(float seconds) {
  time_ = std::max(0.0f, seconds);
  if (clip && clip->length > 0.0f) time_ = std::min(time_, clip->length);
}

void AudioSource::OnEnable() {
  // Room for a few overlapping one-shots, so playing them in the frame allocates nothing.
  if (oneShots_.capacity() < 32) oneShots_.reserve(32);
  // Runs on every enable, so a source switched off and on again starts its clip anew.
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { StopVoices(); }

void AudioSource::OnDestroy() { StopVoices(); }

void AudioSource::Update() {
  if (paused_ || AudioListener::pause) return;
  const float dt = Time::unscaledDeltaTime;
  // With pitch 2 and dt 0.016 this is 0.032, so a 1 second clip counts as ended after 0.5 seconds.
  // The sign is dropped, and at pitch 0 the clock stands still.
  const float advance = dt * std::fabs(pitch);
  // A clip started by the delay in this frame begins at 0 and must not be advanced by time that
  // passed before it.
  bool started = false;
  if (delay_ >= 0.0f) {
    delay_ -= dt;
    if (delay_ <= 0.0f && clip) {
      StartMain();
      started = true;
    }
  }
  if (playing_ && !started) {
    const float length = clip ? clip->length : 0.0f;
    time_ += advance;
    if (loop && length > 0.0f) {
      time_ = std::fmod(time_, length);
    } else if (time_ >= length) {
      // The voice has ended on its own; it is not stopped, as its id may already be reused.
      playing_ = false;
      voice_ = 0;
      time_ = 0.0f;
    }
  }
  // Volume or mute changed while sounding: pass it on to every voice of this source.
  if ((playing_ || !oneShots_.empty()) && EffectiveVolume(1.0f) != sentVolume_) {
    // Going from 0.5 to 0.25 sends 0.25 to the main voice and 0.2 to a one-shot with scale 0.8.
    sentVolume_ = EffectiveVolume(1.0f);
    if (playing_) Audio::backend().SetVolume(voice_, sentVolume_);
    for (const OneShot& s : oneShots_) {
      Audio::backend().SetVolume(s.voice, EffectiveVolume(s.volumeScale));
    }
  }
  for (OneShot& s : oneShots_) s.remaining -= advance;
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](const OneShot& s) { return s.remaining <= 0.0f; }),
                  oneShots_.end());
}

}  // namespace eng
