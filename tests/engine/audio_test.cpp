#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What a clip must sound like, checked on its samples.
enum class Shape {
  Rising,   // collecting chirps and upward sweeps: the dominant pitch climbs
  Thud,     // hits: energy mostly below 300 Hz and in the first 30% of the clip
  Falling,  // deaths, shots, the minus gate: the dominant pitch drops
  Click,    // buttons and taps: very short, front-loaded
  Loop,     // backgrounds: quiet and seamless
  Other,    // no shape check (swooshes, roars, reloads)
};

struct ClipCase {
  const char* name;
  Shape shape;
};

// Every clip the sound managers name, plus the background loops.
const std::vector<ClipCase>& Clips() {
  static const std::vector<ClipCase> clips = {
      // Runner sound manager.
      {"FruitCollect", Shape::Rising},
      {"DiamondCollect", Shape::Rising},
      {"Evolve", Shape::Rising},
      {"Kill", Shape::Thud},
      {"WallHit", Shape::Thud},
      {"EnemyHitPlayer", Shape::Thud},
      {"SuperLaser", Shape::Falling},
      {"BatBlade", Shape::Other},
      {"SizeUp", Shape::Rising},
      {"Webshoot", Shape::Falling},
      {"PlusGlass", Shape::Rising},
      {"MinusGate", Shape::Falling},
      {"Gungate", Shape::Other},
      {"GunShot", Shape::Falling},
      {"Attack", Shape::Other},
      {"ButtonSFX", Shape::Click},
      {"GateOpenSFX", Shape::Rising},
      {"HitByEnemySFX", Shape::Thud},
      {"Jump", Shape::Rising},
      {"ObsticleHit", Shape::Thud},
      {"pgBoardBtnSFX", Shape::Click},
      {"shopBtnSFX", Shape::Click},
      // Transform runner.
      {"Tap", Shape::Click},
      {"Booost", Shape::Rising},
      {"EOL", Shape::Falling},
      {"Death", Shape::Falling},
      {"Stone", Shape::Thud},
      {"ClimbSound", Shape::Rising},
      {"FinalPortal", Shape::Rising},
      // Defence.
      {"Deploy1", Shape::Rising},
      {"Deploy2", Shape::Rising},
      {"Deploy3", Shape::Rising},
      {"DefenseKill", Shape::Thud},
      {"TowerHit1", Shape::Thud},
      {"TowerHit2", Shape::Thud},
      {"TowerDestroy", Shape::Thud},
      {"Gate", Shape::Rising},
      // Swap.
      {"Colleactable1", Shape::Rising},
      {"Colleactable2", Shape::Rising},
      {"TankHit", Shape::Thud},
      {"End", Shape::Other},
      {"DragonFire", Shape::Other},
      {"Gem", Shape::Rising},
      {"Punch", Shape::Thud},
      {"LavaDead", Shape::Falling},
      {"SpikeDead", Shape::Falling},
      // Backgrounds.
      {"BackgroundRunner", Shape::Loop},
      {"BackgroundTransform", Shape::Loop},
      {"BackgroundDefense", Shape::Loop},
      {"BackgroundSwap", Shape::Loop},
  };
  return clips;
}

std::vector<double> Samples(const AudioClip& clip) {
  std::vector<double> x(clip.samples.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = clip.samples[i] / 32768.0;
  return x;
}

// |sum of x[i] * w[i] * e^(-2 pi i hz t)|^2 over x[begin, end), with the phasor advanced by
// multiplication rather than a sin and cos per sample.
double Power(const std::vector<double>& x, const std::vector<double>& window, size_t begin,
             double hz, int rate) {
  const std::complex<double> step = std::polar(1.0, -2.0 * kPi * hz / rate);
  std::complex<double> z = 1.0, sum = 0.0;
  for (size_t i = 0; i < window.size(); ++i, z *= step) sum += x[begin + i] * window[i] * z;
  return std::norm(sum);
}

// The strongest frequency (10 Hz steps, 50 Hz to 6 kHz) of x[begin, end), Hann-windowed.
double DominantHz(const std::vector<double>& x, size_t begin, size_t end, int rate) {
  std::vector<double> window(end - begin);
  for (size_t i = 0; i < window.size(); ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (window.size() - 1));
  }
  double best = -1.0, bestHz = 0.0;
  for (double hz = 50.0; hz < 6000.0; hz += 10.0) {
    const double p = Power(x, window, begin, hz, rate);
    if (p > best) {
      best = p;
      bestHz = hz;
    }
  }
  return bestHz;
}

// Share of the clip's energy below `hz`, from the exact DFT bins (Parseval).
double EnergyBelow(const std::vector<double>& x, double hz, int rate) {
  const size_t n = x.size();
  const std::vector<double> flat(n, 1.0);
  double total = 0.0;
  for (double v : x) total += v * v;
  const int bins = static_cast<int>(hz * n / rate);
  double low = 0.0;
  for (int k = 0; k <= bins; ++k) {
    low += (k == 0 ? 1.0 : 2.0) * Power(x, flat, 0, static_cast<double>(k) * rate / n, rate);
  }
  return low / n / total;
}

// Share of the clip's energy in its first `fraction` of samples.
double EnergyIn(const std::vector<double>& x, double fraction) {
  double total = 0.0, early = 0.0;
  const size_t cut = static_cast<size_t>(x.size() * fraction);
  for (size_t i = 0; i < x.size(); ++i) {
    total += x[i] * x[i];
    if (i < cut) early += x[i] * x[i];
  }
  return early / total;
}

double PeakDb(const std::vector<double>& x) {
  double m = 0.0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return 20.0 * std::log10(m);
}

class SoundAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(std::string(GS_SOURCE_DIR) + "/assets"); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The committed clips.

TEST_F(SoundAssetsTest, EveryNamedClipLoadsSmallAndMono) {
  const int warningsBefore = Log::Count(LogLevel::Warning);
  for (const ClipCase& c : Clips()) {
    SCOPED_TRACE(c.name);
    auto clip = Resources::Load<AudioClip>(std::string("sounds/") + c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->frequency, 22050);
    EXPECT_GE(clip->length, 0.05f);
    if (c.shape == Shape::Loop) {
      // Background music: a tune of 30 to 40 s before it repeats.
      EXPECT_GE(clip->length, 30.0f);
      EXPECT_LE(clip->length, 40.0f);
    } else {
      EXPECT_LE(clip->length, 1.0f);
    }
  }
  EXPECT_EQ(Log::Count(LogLevel::Warning), warningsBefore);
  // Nothing else lies in the folder: every file there is one of the named clips.
  EXPECT_EQ(Resources::LoadAll<AudioClip>("sounds").size(), Clips().size());
}

TEST_F(SoundAssetsTest, ClipsAreLevelledAndStartAndEndWithoutAClick) {
  for (const ClipCase& c : Clips()) {
    SCOPED_TRACE(c.name);
    auto clip = Resources::Load<AudioClip>(std::string("sounds/") + c.name);
    ASSERT_NE(clip, nullptr);
    const std::vector<double> x = Samples(*clip);
    if (c.shape == Shape::Loop) {
      // Quiet, and the step from the last sample back to the first is no bigger than the
      // largest step inside the loop, so it repeats without a seam.
      EXPECT_LT(PeakDb(x), -9.0);
      double maxStep = 0.0;
      for (size_t i = 1; i < x.size(); ++i) maxStep = std::max(maxStep, std::fabs(x[i] - x[i - 1]));
      EXPECT_LE(std::fabs(x.front() - x.back()), maxStep);
    } else {
      EXPECT_NEAR(PeakDb(x), -3.0, 0.5);
      EXPECT_LT(std::fabs(x.front()), 0.01);
      EXPECT_LT(std::fabs(x.back()), 0.01);
    }
  }
}

TEST_F(SoundAssetsTest, ClipsSoundLikeWhatTheyAreFor) {
  for (const ClipCase& c : Clips()) {
    SCOPED_TRACE(c.name);
    auto clip = Resources::Load<AudioClip>(std::string("sounds/") + c.name);
    ASSERT_NE(clip, nullptr);
    const std::vector<double> x = Samples(*clip);
    const size_t third = x.size() / 3;
    switch (c.shape) {
      case Shape::Rising:
      case Shape::Falling: {
        const double first = DominantHz(x, 0, third, clip->frequency);
        const double last = DominantHz(x, x.size() - third, x.size(), clip->frequency);
        if (c.shape == Shape::Rising) {
          EXPECT_GT(last, first * 1.2) << first << " Hz -> " << last << " Hz";
        } else {
          EXPECT_LT(last, first / 1.15) << first << " Hz -> " << last << " Hz";
        }
        break;
      }
      case Shape::Thud:
        EXPECT_GT(EnergyBelow(x, 300.0, clip->frequency), 0.6);
        EXPECT_GT(EnergyIn(x, 0.3), 0.6);
        break;
      case Shape::Click:
        EXPECT_LE(clip->length, 0.12f);
        EXPECT_GT(EnergyIn(x, 0.5), 0.8);
        EXPECT_LT(EnergyBelow(x, 300.0, clip->frequency), 0.1);
        break;
      case Shape::Loop: {
        // A tune, not a held chord: the loudness of 50 ms windows swings with the beat (the
        // loudest windows are well above the typical one).
        const size_t window = static_cast<size_t>(clip->frequency / 20);
        std::vector<double> rms;
        for (size_t i = 0; i + window <= x.size(); i += window) {
          double sum = 0.0;
          for (size_t k = i; k < i + window; ++k) sum += x[k] * x[k];
          rms.push_back(std::sqrt(sum / static_cast<double>(window)));
        }
        ASSERT_FALSE(rms.empty());
        std::vector<double> sorted = rms;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_GT(sorted[sorted.size() * 95 / 100], 1.4 * sorted[sorted.size() / 2]);
        break;
      }
      case Shape::Other:
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The mixer backend, on SDL's dummy driver (plays into nothing, at the real rate).

namespace {

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ScopedAudioDriver : public ScopedEnv {
 public:
  explicit ScopedAudioDriver(const char* driver) : ScopedEnv("SDL_AUDIODRIVER", driver) {}
};

int LogLines() {
  return Log::Count(LogLevel::Debug) + Log::Count(LogLevel::Info) +
         Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error);
}

// A clip of `frames` frames of a quiet tone.
std::shared_ptr<AudioClip> Tone(const std::string& name, int frames, int channels = 1,
                                int frequency = 22050) {
  auto clip = AudioClip::Create(name, frames, channels, frequency);
  for (size_t i = 0; i < clip->samples.size(); ++i) {
    clip->samples[i] = static_cast<int16_t>(3000.0 * std::sin(0.05 * static_cast<double>(i)));
  }
  return clip;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = MixerAudioBackend::Create();
    mixer = dynamic_cast<MixerAudioBackend*>(backend_.get());
    ASSERT_NE(mixer, nullptr) << "the dummy driver should open";
  }
  void TearDown() override {
    AudioListener::pause = false;
    Audio::SetBackend(nullptr);  // in case a test handed the mixer over
    Audio::ClearRecorded();
  }
  ScopedAudioDriver driver{"dummy"};
  std::unique_ptr<AudioBackend> backend_;
  MixerAudioBackend* mixer = nullptr;
};

}  // namespace

TEST_F(MixerTest, OpensPlaysAOneShotAndALoopStopsThemAndCloses) {
  EXPECT_STREQ(mixer->name(), "sdl_mixer");
  EXPECT_EQ(mixer->driver(), "dummy");
  EXPECT_GT(mixer->deviceFrequency(), 0);
  EXPECT_GE(mixer->deviceChannels(), 1);
  EXPECT_EQ(mixer->channelCount(), 16);

  auto evolve = Tone("Evolve", 22050);    // 1 s
  auto music = Tone("Background", 4410);  // 0.2 s, looped
  // Pausing everything first keeps the one-shot from ending on its own while we look at it.
  mixer->SetPausedAll(true);
  const int shot = mixer->Play(*evolve, 1.0f, false);
  const int loop = mixer->Play(*music, 0.3f, true);
  ASSERT_GT(shot, 0);
  ASSERT_GT(loop, 0);
  EXPECT_NE(shot, loop);
  EXPECT_TRUE(mixer->IsPlaying(shot));
  EXPECT_TRUE(mixer->IsPaused(shot));
  EXPECT_EQ(mixer->playingVoices(), 2);

  mixer->SetPausedAll(false);
  EXPECT_FALSE(mixer->IsPaused(loop));
  EXPECT_TRUE(mixer->IsPlaying(loop));  // a loop plays until stopped
  mixer->Stop(shot);
  mixer->Stop(loop);
  EXPECT_FALSE(mixer->IsPlaying(shot));
  EXPECT_FALSE(mixer->IsPlaying(loop));
  EXPECT_EQ(mixer->playingVoices(), 0);
  // Stopping again, or stopping ids that never played, does nothing.
  mixer->Stop(loop);
  mixer->Stop(0);
  mixer->Stop(12345);
  mixer->SetVolume(loop, 0.5f);
  mixer->SetPaused(loop, true);
  EXPECT_FALSE(mixer->IsPaused(loop));

  // A stopped voice's channel is taken again before the mixer grows.
  for (int i = 0; i < 16; ++i) EXPECT_GT(mixer->Play(*music, 0.1f, true), 0);
  EXPECT_EQ(mixer->channelCount(), 16);

  // Closing and opening again works: the device and SDL's audio subsystem were released.
  backend_.reset();
  backend_ = MixerAudioBackend::Create();
  EXPECT_STREQ(backend_->name(), "sdl_mixer");
  EXPECT_GT(backend_->Play(*evolve, 1.0f, false), 0);
}

TEST_F(MixerTest, ManyOverlappingOneShotsNeverFailAndLoopsSurviveTheCrowd) {
  auto hit = Tone("Kill", 22050);
  auto music = Tone("Background", 2205);
  mixer->SetPausedAll(true);  // nothing ends by itself during the test
  const int loop = mixer->Play(*music, 0.3f, true);
  std::set<int> voices;
  for (int i = 0; i < 20; ++i) {
    const int v = mixer->Play(*hit, 1.0f, false);
    EXPECT_GT(v, 0);
    voices.insert(v);
  }
  EXPECT_EQ(voices.size(), 20u);
  EXPECT_EQ(mixer->playingVoices(), 21);
  EXPECT_EQ(mixer->channelCount(), 32);  // grew to fit them all

  // Far past the channel limit: the oldest one-shots make room, the loop keeps playing.
  std::vector<int> all(voices.begin(), voices.end());
  for (int i = 0; i < 100; ++i) {
    const int v = mixer->Play(*hit, 1.0f, false);
    ASSERT_GT(v, 0);
    all.push_back(v);
  }
  EXPECT_EQ(mixer->channelCount(), MixerAudioBackend::kMaxChannels);
  EXPECT_EQ(mixer->playingVoices(), MixerAudioBackend::kMaxChannels);
  EXPECT_TRUE(mixer->IsPlaying(loop));
  EXPECT_FALSE(mixer->IsPlaying(all.front()));
  EXPECT_TRUE(mixer->IsPlaying(all.back()));
  EXPECT_EQ(mixer->cachedClips(), 2u);  // one converted chunk per clip, however often played
}

TEST_F(MixerTest, OwnPauseOutlastsPauseAll) {
  auto clip = Tone("Evolve", 22050);
  mixer->SetPausedAll(true);
  const int a = mixer->Play(*clip, 1.0f, true);
  const int b = mixer->Play(*clip, 1.0f, true);
  EXPECT_TRUE(mixer->IsPaused(a));  // started during a pause-all
  mixer->SetPaused(a, true);
  mixer->SetPausedAll(false);
  EXPECT_TRUE(mixer->IsPaused(a));  // its own pause still holds
  EXPECT_FALSE(mixer->IsPaused(b));
  mixer->SetPaused(a, false);
  EXPECT_FALSE(mixer->IsPaused(a));
}

TEST_F(MixerTest, ClipsInOtherFormatsPlayAndBadClipsWarnOnce) {
  // Stereo at 44.1 kHz and mono at 8 kHz are converted to the device format.
  EXPECT_GT(mixer->Play(*Tone("Stereo", 4410, 2, 44100), 1.0f, false), 0);
  EXPECT_GT(mixer->Play(*Tone("Low", 800, 1, 8000), 1.0f, false), 0);
  // The committed clips play as they are.
  Resources::SetRoot(std::string(GS_SOURCE_DIR) + "/assets");
  auto fruit = Resources::Load<AudioClip>("sounds/FruitCollect");
  ASSERT_NE(fruit, nullptr);
  EXPECT_GT(mixer->Play(*fruit, 1.0f, false), 0);

  struct Bad {
    const char* why;
    std::shared_ptr<AudioClip> clip;
  };
  auto noChannels = Tone("NoChannels", 100);
  noChannels->channels = 0;
  auto noRate = Tone("NoRate", 100);
  noRate->frequency = 0;
  const std::vector<Bad> bad = {
      {"empty", AudioClip::Create("Empty", 0)},
      {"zero channels", noChannels},
      {"zero rate", noRate},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.why);
    const int before = Log::Count(LogLevel::Warning);
    EXPECT_EQ(mixer->Play(*b.clip, 1.0f, false), 0);
    EXPECT_EQ(mixer->Play(*b.clip, 1.0f, true), 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning), before + 1);
  }
}

TEST_F(MixerTest, AClipRebuiltInPlaceIsConvertedAgain) {
  // The same AudioClip object with new samples (a reload into the same place) must not play
  // the old chunk: the cache notices and converts again, keeping one entry for the clip.
  AudioClip clip = *Tone("Reloaded", 2205);
  mixer->SetPausedAll(true);
  EXPECT_GT(mixer->Play(clip, 1.0f, false), 0);
  const size_t shortBytes = mixer->cachedBytes();
  clip.samples.assign(4410, 1000);
  clip.length = 0.2f;
  const int v = mixer->Play(clip, 1.0f, false);
  EXPECT_GT(v, 0);
  EXPECT_TRUE(mixer->IsPlaying(v));
  EXPECT_EQ(mixer->cachedClips(), 1u);
  EXPECT_EQ(mixer->cachedBytes(), shortBytes * 2);
}

TEST_F(MixerTest, ASecondBackendStaysMutedWhileTheFirstPlays) {
  const int errors = Log::Count(LogLevel::Error);
  auto second = MixerAudioBackend::Create();
  EXPECT_STREQ(second->name(), "null");
  EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
  second.reset();
  EXPECT_GT(mixer->Play(*Tone("Still", 2205), 1.0f, true), 0);
}

TEST_F(MixerTest, AudioSourcesDriveTheMixerThroughTheEngine) {
  Engine engine;
  Audio::SetBackend(std::move(backend_));
  auto* source = GameObject::Create("SoundManager")->AddComponent<AudioSource>();
  source->clip = Tone("BackgroundRunner", 22050);
  source->loop = true;
  source->Play();
  const int voice = Audio::Recorded().back().voice;
  ASSERT_GT(voice, 0);
  EXPECT_TRUE(mixer->IsPlaying(voice));

  AudioListener::pause = true;
  engine.Frame(0.02);
  EXPECT_TRUE(mixer->IsPaused(voice));
  AudioListener::pause = false;
  engine.Frame(0.02);
  EXPECT_FALSE(mixer->IsPaused(voice));

  source->SetEnabled(false);  // disabling a source stops it
  EXPECT_FALSE(mixer->IsPlaying(voice));
}

TEST(MixerOutputTest, TheClipsSamplesReachTheDevice) {
  // SDL's disk driver writes what the device would play to a file, at the real rate: a looping
  // 441 Hz tone at half scale must come out as a 441 Hz tone at half scale in both channels.
  TempDir dir("gs-audio");
  const std::string file = dir.file("out.raw");
  ScopedAudioDriver driver("disk");
  ScopedEnv out("SDL_DISKAUDIOFILE", file);
  auto backend = MixerAudioBackend::Create();
  auto* mixer = dynamic_cast<MixerAudioBackend*>(backend.get());
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->deviceChannels(), 2);
  const int rate = mixer->deviceFrequency();

  auto tone = AudioClip::Create("Tone", 2000, 1, 22050);  // 441 Hz: 40 whole cycles
  for (size_t i = 0; i < tone->samples.size(); ++i) {
    tone->samples[i] = static_cast<int16_t>(16384.0 * std::sin(2.0 * kPi * 441.0 * i / 22050));
  }
  ASSERT_GT(backend->Play(*tone, 1.0f, true), 0);
  // Wait for half a second of output. The deadline only guards against a hang.
  const auto frameBytes = static_cast<std::uintmax_t>(2 * sizeof(int16_t));
  const std::uintmax_t want = frameBytes * static_cast<std::uintmax_t>(rate / 2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  while (std::filesystem::file_size(file, ec) < want || ec) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the disk driver wrote nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  backend.reset();

  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> pcm(static_cast<size_t>(std::filesystem::file_size(file)) / 2);
  in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  std::vector<double> left, right;
  bool started = false;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    started = started || pcm[i] != 0;  // the device may run a little before the first play
    if (!started) continue;
    left.push_back(pcm[i] / 32768.0);
    right.push_back(pcm[i + 1] / 32768.0);
  }
  ASSERT_GT(left.size(), static_cast<size_t>(rate / 4));
  left.resize(static_cast<size_t>(rate / 4));
  right.resize(left.size());
  EXPECT_EQ(left, right);  // mono is spread to both channels
  EXPECT_NEAR(PeakDb(left), 20.0 * std::log10(0.5), 0.5);
  EXPECT_NEAR(DominantHz(left, 0, left.size(), rate), 441.0, 10.0);
}

// ---------------------------------------------------------------------------------------------
// No device: muted, with exactly one log line.

TEST(MixerMutedTest, NoDeviceGivesAWorkingMutedBackendAndOneLogLine) {
  struct Case {
    const char* what;
    const char* driver;
    const char* device;
  };
  const std::vector<Case> cases = {
      {"SDL's audio init fails", "nonexistent", ""},
      {"SDL starts but the mixer cannot open the device", "dummy", "no such device"},
  };
  auto clip = Tone("FruitCollect", 2205);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedAudioDriver driver(c.driver);
    const int lines = LogLines();
    const int warnings = Log::Count(LogLevel::Warning);
    MixerOptions options;
    options.device = c.device;
    std::unique_ptr<AudioBackend> backend = MixerAudioBackend::Create(options);
    EXPECT_STREQ(backend->name(), "null");
    EXPECT_EQ(LogLines(), lines + 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + 1);
    // It works: voices are handed out and stopping them is fine.
    const int v = backend->Play(*clip, 1.0f, false);
    EXPECT_GT(v, 0);
    backend->Stop(v);
  }
  // A failed attempt leaves nothing behind: the next one opens.
  ScopedAudioDriver driver("dummy");
  auto backend = MixerAudioBackend::Create();
  EXPECT_STREQ(backend->name(), "sdl_mixer");
}
