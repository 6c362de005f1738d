/*
 * Drives the animator, particle, audio and video components through a real Engine and checks the
 * state they expose after a known number of fixed-length frames. Most tests share one fixture,
 * which owns the engine, makes one-component objects and steps time; the seed test builds engines
 * of its own. Audio's backend, its play record and the listener settings are static, so the
 * fixture resets them around each test. Where a test must see what reaches the audio device, it
 * installs a counting backend whose results lie in a struct the test keeps.
 */
#include "engine/anim/anim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

constexpr double kDt = 0.0625;  // exact in binary, so frame times add up exactly

// Counts what reaches the backend beyond what Audio records.
class CountingBackend : public NullAudioBackend {
 public:
  // Kept apart from the backend because Audio takes ownership of the backend, while the test still
  // needs to read the numbers.
  struct Counts {
    int plays = 0;
    std::vector<int> stopped;
    std::vector<std::pair<int, float>> volumes;
    std::vector<std::pair<int, bool>> pauses;
    // Starts at a value no test sets as a volume, so an untouched master shows.
    float master = -1.0f;
  };
  // The pointer is borrowed, and each override writes through it, so the struct must be alive
  // whenever the backend is called.
  explicit CountingBackend(Counts* c) : c_(c) {}
  // Counts the call, then lets the null backend do the work, since the voice id it returns is what
  // later Stop and SetVolume calls refer to.
  int Play(const AudioClip& clip, float volume, bool loop) override {
    ++c_->plays;
    return NullAudioBackend::Play(clip, volume, loop);
  }
  void Stop(int voice) override {
    c_->stopped.push_back(voice);
    NullAudioBackend::Stop(voice);
  }
  // This override and the two below only record; they do not call the base class.
  void SetVolume(int voice, float volume) override { c_->volumes.push_back({voice, volume}); }
  void SetPaused(int voice, bool paused) override { c_->pauses.push_back({voice, paused}); }
  void SetMasterVolume(float v) override { c_->master = v; }

 private:
  Counts* c_;
};

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::SetBackend(nullptr);
    // Tests compare the exact number of recorded plays, so plays left by an earlier test must go.
    Audio::ClearRecorded();
  }
  void TearDown() override {
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
    Audio::SetBackend(nullptr);
  }
  // With the default step, 4 frames are 0.25 s and 16 are 1 s. The expected times in the tests are
  // built on this.
  void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  template <class T>
  T* Make(const std::string& name) {
    // Each call makes a new active object, so its component has already woken when the caller sets
    // fields. Tests that need settings in place earlier use BuildTree.
    return GameObject::Create(name)->AddComponent<T>();
  }
  Engine engine;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Animator.

TEST_F(AnimTest, AnimatorTriggersSetStateAndAreRecorded) {
  auto* anim = Make<Animator>("Model");
  // A trigger normally enters the state of its own name, as "Walk" does below; this mapping sends
  // "isDied" to "Death" instead.
  anim->SetStateForTrigger("isDied", "Death");
  anim->SetStateLength("idle01", 2.0f);

  anim->SetTrigger("Walk");
  EXPECT_EQ(anim->currentState(), "Walk");
  EXPECT_EQ(anim->lastTrigger(), "Walk");
  EXPECT_TRUE(anim->IsTriggerSet("Walk"));
  Frames(2);
  EXPECT_FALSE(anim->IsTriggerSet("Walk")) << "consumed by the next update";
  EXPECT_FLOAT_EQ(anim->stateTime(), 2 * kDt);

  anim->speed = 1.3f;
  Frames(1);
  // Speed scales only the time that passes after it is set: 0.125 + 1.3 x 0.0625 = 0.20625 s.
  EXPECT_FLOAT_EQ(anim->stateTime(), 2 * kDt + 1.3 * kDt);

  anim->SetTrigger("isDied");
  EXPECT_EQ(anim->currentState(), "Death");
  EXPECT_EQ(anim->stateTime(), 0.0f);
  anim->SetTrigger("Attack");
  anim->ResetTrigger("Attack");
  EXPECT_FALSE(anim->IsTriggerSet("Attack"));

  anim->Play("idle01", -1, 0.5f);
  EXPECT_EQ(anim->currentState(), "idle01");
  // Play takes a normalized start, so 0.5 of the 2 s length set above is 1 s.
  EXPECT_FLOAT_EQ(anim->stateTime(), 1.0f);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);

  anim->SetBool("run", true);
  anim->SetFloat("speed", 0.25f);
  anim->SetInteger("form", 3);
  EXPECT_TRUE(anim->GetBool("run"));
  EXPECT_FALSE(anim->GetBool("never"));
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 0.25f);
  EXPECT_EQ(anim->GetInteger("form"), 3);

  const auto& h = anim->history();
  // Three triggers, one reset, one Play and three parameter writes make eight. The state mapping,
  // the length and the speed leave no entry.
  ASSERT_EQ(h.size(), 8u);
  EXPECT_EQ(h[0].kind, AnimatorCallKind::Trigger);
  EXPECT_EQ(h[0].name, "Walk");
  EXPECT_DOUBLE_EQ(h[0].time, 0.0);
  EXPECT_EQ(h[1].name, "isDied");
  // Two frames and then one more ran before this trigger, so the stamp is 0.1875 s.
  EXPECT_DOUBLE_EQ(h[1].time, 3 * kDt) << "stamped with game time";
  EXPECT_EQ(h[3].kind, AnimatorCallKind::ResetTrigger);
  EXPECT_EQ(h[4].kind, AnimatorCallKind::Play);
  EXPECT_FLOAT_EQ(h[4].value, 0.5f);
  EXPECT_EQ(h[7].kind, AnimatorCallKind::Integer);
  // Every kind of call shares one float value field, so the integer 3 reads back as 3.0.
  EXPECT_FLOAT_EQ(h[7].value, 3.0f);
}

TEST_F(AnimTest, DisabledAnimatorTakesCallsButStandsStill) {
  auto* anim = Make<Animator>("Model");
  anim->SetEnabled(false);
  anim->SetTrigger("Hit");
  anim->CrossFade("Fire", 0.2f);
  EXPECT_EQ(anim->currentState(), "Fire");
  // CrossFade changes the state but is no trigger, so the last trigger is still "Hit".
  EXPECT_EQ(anim->lastTrigger(), "Hit");
  Frames(3);
  EXPECT_EQ(anim->stateTime(), 0.0f);
  ASSERT_EQ(anim->history().size(), 2u);
  EXPECT_FLOAT_EQ(anim->history()[1].value, 0.2f);
  anim->SetEnabled(true);
  Frames(1);
  // Only the frame after enabling counts; the three frames spent disabled are not made up.
  EXPECT_FLOAT_EQ(anim->stateTime(), kDt);
}

TEST_F(AnimTest, AnimatorHistoryIsBoundedAndKeepsTheNewest) {
  auto* anim = Make<Animator>("Model");
  for (int i = 0; i < 1000; ++i) anim->SetInteger("n", i);
  // Only the log is trimmed, from its old end. The parameter itself still holds the last value
  // written.
  EXPECT_LE(anim->history().size(), Animator::kHistoryLimit);
  EXPECT_FLOAT_EQ(anim->history().back().value, 999.0f);
  EXPECT_EQ(anim->GetInteger("n"), 999);
}

// ---------------------------------------------------------------------------------------------
// ParticleSystem.

TEST_F(AnimTest, NonLoopingParticlesStopEmittingAfterDurationThenStop) {
  ParticleSystem* ps = nullptr;
  // The fields are set inside BuildTree so that the start on awake already uses them: the burst of
  // 3 is there before any frame has run.
  BuildTree([&] {
    ps = Make<ParticleSystem>("HitFX");
    ps->loop = false;
    ps->duration = 0.5f;
    ps->startLifetime = 0.25f;
    ps->emissionRate = 32.0f;  // 2 per frame
    ps->burstCount = 3;
  });
  EXPECT_TRUE(ps->isPlaying()) << "playOnAwake";
  EXPECT_EQ(ps->particleCount(), 3);
  Frames(7);  // 0.4375 s
  EXPECT_TRUE(ps->isEmitting());
  Frames(1);  // 0.5 s: the cycle is over
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "its particles are still alive";
  EXPECT_GT(ps->particleCount(), 0);
  // Emission ended at 0.5 s and a particle lives 0.25 s, so four frames, up to 0.75 s, outlast the
  // last one.
  Frames(4);  // past the last particle's lifetime
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->particleCount(), 0);

  // Playing again starts a new cycle with its burst.
  ps->Play();
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(AnimTest, LoopingParticlesKeepCyclingUntilStopped) {
  auto* ps = Make<ParticleSystem>("Loop");  // plays on awake, loops by default
  ps->duration = 0.25f;
  ps->startLifetime = 0.2f;
  ps->burstCount = 1;
  ps->emissionRate = 0.0f;
  // Forty frames are 2.5 s, or ten cycles of 0.25 s. With a rate of 0 and a life of 0.2 s, shorter
  // than a cycle, particles can be alive here only if the burst repeats.
  Frames(40);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_GT(ps->particleCount(), 0) << "one burst per cycle";
  ps->Pause();
  const auto before = ps->particles();
  Frames(3);
  ASSERT_EQ(ps->particles().size(), before.size());
  EXPECT_EQ(ps->particles()[0].age, before[0].age) << "paused particles stand still";
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  // Ten frames are 0.625 s, well past the 0.2 s lifetime, so particles left over at Stop have
  // died.
  Frames(10);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(AnimTest, ParticlePlayOnAwakeOffAndChildren) {
  ParticleSystem *parent = nullptr, *child = nullptr;
  BuildTree([&] {
    GameObject* root = GameObject::Create("EndParticle");
    parent = root->AddComponent<ParticleSystem>();
    parent->playOnAwake = false;
    child = GameObject::Create("Sparks", root->transform())->AddComponent<ParticleSystem>();
    child->playOnAwake = false;
  });
  EXPECT_FALSE(parent->isPlaying());
  parent->Play();
  EXPECT_TRUE(child->isPlaying()) << "Play reaches the systems below";
  parent->Stop(true, true);
  // The child is started on its own here; if the parent's Play(false) and Stop(false) ignored
  // their argument, Stop would reach it and the check below would fail.
  child->Play();
  parent->Play(false);
  parent->Stop(false);
  EXPECT_TRUE(child->isPlaying());

  child->gameObject()->SetActive(false);
  EXPECT_FALSE(child->isPlaying());
  // Deactivating the object removes the live particles at once, with no frame run in between.
  EXPECT_EQ(child->particleCount(), 0);
}

TEST(ParticleDeterminism, SameSeedSameParticles) {
  auto run = [] {
    // The first engine is destroyed when the lambda returns, so the second run starts afresh from
    // the same seed.
    Engine engine(EngineConfig{.seed = 42});
    auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->gravityModifier = 1.0f;
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);
    std::vector<float> xs;
    for (const Particle& p : ps->particles()) xs.push_back(p.position.x + p.position.y);
    return xs;
  };
  const auto a = run();
  const auto b = run();
  // Two empty lists would compare equal, so the run must first be shown to have made particles.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

// ---------------------------------------------------------------------------------------------
// Audio.

TEST_F(AnimTest, PlayOneShotReachesTheBackendAndIsRecorded) {
  CountingBackend::Counts counts;
  Audio::SetBackend(std::make_unique<CountingBackend>(&counts));
  auto* src = Make<AudioSource>("SoundManager");
  src->volume = 0.5f;
  auto kill = AudioClip::Create("Kill", 22050);  // 0.5 s
  src->PlayOneShot(kill, 0.8f);
  src->PlayOneShot(kill);  // overlapping plays are allowed
  EXPECT_EQ(counts.plays, 2);
  ASSERT_EQ(Audio::Recorded().size(), 2u);
  const AudioPlayRecord& r = Audio::Recorded().front();
  EXPECT_EQ(r.clip, "Kill");
  // The source's volume times the call's scale: 0.5 x 0.8 = 0.4.
  EXPECT_FLOAT_EQ(r.volume, 0.4f);
  EXPECT_TRUE(r.oneShot);
  EXPECT_FALSE(r.loop);
  EXPECT_EQ(r.source, "SoundManager");
  EXPECT_GT(r.voice, 0);
  EXPECT_TRUE(src->isPlaying());

  src->mute = true;
  Frames(1);
  // Exactly one volume change per live voice; the change goes out during the frame, not when the
  // field is set.
  ASSERT_EQ(counts.volumes.size(), 2u) << "mute reaches both voices";
  EXPECT_EQ(counts.volumes[0].second, 0.0f);
  src->PlayOneShot(kill);
  // A muted source still plays and is recorded at volume 0, unlike the disabled sources in the
  // next test, which leave no record.
  EXPECT_EQ(Audio::Recorded().back().volume, 0.0f);
}

TEST_F(AnimTest, SilentSourcesPlayNothing) {
  auto clip = AudioClip::Create("Jump", 4410);
  auto* disabled = Make<AudioSource>("Disabled");
  disabled->clip = clip;
  disabled->SetEnabled(false);
  auto* hidden = Make<AudioSource>("Hidden");
  hidden->clip = clip;
  hidden->gameObject()->SetActive(false);
  for (AudioSource* s : {disabled, hidden}) {
    s->Play();
    s->PlayOneShot(clip);
    s->PlayDelayed(0.1f);
    EXPECT_FALSE(s->isPlaying()) << s->name();
  }
  auto* noClip = Make<AudioSource>("NoClip");
  noClip->Play();
  noClip->PlayOneShot(nullptr);
  // Four frames are 0.25 s, past the 0.1 s delay, so a delayed play that was wrongly queued would
  // show up by now.
  Frames(4);
  EXPECT_TRUE(Audio::Recorded().empty());
}

TEST_F(AnimTest, IsPlayingLastsTheClipLengthInUnscaledTime) {
  auto* src = Make<AudioSource>("Egg");
  src->clip = AudioClip::Create("Egg", 11025);  // 0.25 s at 44.1 kHz
  Time::timeScale = 0.2f;  // slow motion does not stretch sound
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  Frames(3);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 3 * kDt);
  // The fourth frame reaches 0.25 s, the clip's length. In scaled time only 0.05 s would have
  // passed and the source would still be playing.
  Frames(1);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  Frames(20);
  EXPECT_TRUE(src->isPlaying());
  // Twenty frames are 1.25 s, five lengths of the clip, so the time must have wrapped.
  EXPECT_LT(src->time(), 0.25f);
  EXPECT_TRUE(Audio::Recorded().back().loop);

  AudioListener::pause = true;
  const float t = src->time();
  Frames(2);
  EXPECT_EQ(src->time(), t) << "the listener's pause stops the clock";
  AudioListener::pause = false;
}

TEST_F(AnimTest, DisablingASourceStopsItsVoices) {
  CountingBackend::Counts counts;
  Audio::SetBackend(std::make_unique<CountingBackend>(&counts));
  auto* src = Make<AudioSource>("Fight");
  src->clip = AudioClip::Create("Music", 44100 * 10);
  src->playOnAwake = true;
  src->gameObject()->SetActive(false);
  // Make had already woken the source before playOnAwake was set, so the object is switched off
  // and on to trigger the play.
  src->gameObject()->SetActive(true);  // plays on enable
  ASSERT_TRUE(src->isPlaying());
  const int voice = Audio::Recorded().back().voice;
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());
  // Comparing the whole list checks both that the right voice was stopped and that it was stopped
  // once.
  EXPECT_EQ(counts.stopped, std::vector<int>{voice});

  AudioListener::volume = 0.3f;
  Audio::Update();
  EXPECT_FLOAT_EQ(counts.master, 0.3f);
}

TEST_F(AnimTest, PlayDelayedWaitsThenPlays) {
  auto* src = Make<AudioSource>("DelayPlay");
  src->clip = AudioClip::Create("Boost", 44100);
  src->PlayDelayed(0.2f);
  // Three frames are 0.1875 s, just short of the 0.2 s delay; the fourth passes it.
  Frames(3);
  EXPECT_TRUE(Audio::Recorded().empty());
  Frames(1);
  ASSERT_EQ(Audio::Recorded().size(), 1u);
  EXPECT_TRUE(src->isPlaying());
}

// ---------------------------------------------------------------------------------------------
// VideoPlayer.

namespace {
// Four frames at 2 per second, with red rising by a quarter: 0, 0.25, 0.5, 0.75. The red value
// tells which frame is showing.
std::shared_ptr<VideoClip> FourFrames() {
  std::vector<std::shared_ptr<Sprite>> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(Sprite::Solid(Color(i / 4.0f, 0, 0, 1)));
  return VideoClip::FromFrames("promo", 2.0, frames);  // 2 s
}
}  // namespace

TEST_F(AnimTest, VideoFrameFollowsTimeAndEndIsReachedOnce) {
  auto* vp = Make<VideoPlayer>("videoPlayerAd");
  vp->clip = FourFrames();
  int prepared = 0, ends = 0;
  vp->prepareCompleted.Add([&](VideoPlayer*) { ++prepared; });
  vp->loopPointReached.Add([&](VideoPlayer* p) {
    ++ends;
    EXPECT_FALSE(p->isPlaying()) << "a player that does not loop has stopped when told";
  });
  EXPECT_FALSE(vp->isPrepared());
  EXPECT_EQ(vp->frame(), -1);
  vp->Prepare();
  EXPECT_TRUE(vp->isPrepared());
  EXPECT_EQ(prepared, 0) << "reported at the next update";
  Frames(1);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(vp->frameCount(), 4u);
  EXPECT_DOUBLE_EQ(vp->length(), 2.0);

  vp->Play();
  struct Row {
    int frames;       // frames to run before checking
    double time;
    int64_t frame;
    bool playing;
    int ends;
  };
  // Frame counts add up from row to row: 1, 8, 16, 31, 32, 42. The picture is the whole part of
  // time x 2, so 1.9375 s gives 3. At 2 s it stays on 3 instead of running to 4, and the last row
  // shows that neither time nor the end count moves again.
  const std::vector<Row> rows = {
      {1, 0.0625, 0, true, 0}, {7, 0.5, 1, true, 0},  {8, 1.0, 2, true, 0},
      {15, 1.9375, 3, true, 0}, {1, 2.0, 3, false, 1}, {10, 2.0, 3, false, 1},
  };
  for (const Row& r : rows) {
    Frames(r.frames);
    EXPECT_DOUBLE_EQ(vp->time(), r.time);
    EXPECT_EQ(vp->frame(), r.frame) << "at " << r.time;
    EXPECT_EQ(vp->isPlaying(), r.playing) << "at " << r.time;
    EXPECT_EQ(ends, r.ends) << "at " << r.time;
  }
  ASSERT_NE(vp->currentFramePixels(), nullptr);
  // Red 0.75 x 255 is 191.25, stored as 191.
  EXPECT_EQ((*vp->currentFramePixels())[0], 191) << "frame 3's red";

  vp->Play();  // from the start again
  Frames(1);
  EXPECT_DOUBLE_EQ(vp->time(), kDt);
  vp->Stop();
  EXPECT_FALSE(vp->isPrepared());
  EXPECT_EQ(vp->time(), 0.0);
  EXPECT_EQ(vp->currentFrame(), nullptr);
}

TEST_F(AnimTest, LoopingVideoWrapsAndReportsEachPass) {
  auto* vp = Make<VideoPlayer>("loop");
  vp->clip = FourFrames();
  vp->isLooping = true;
  int ends = 0;
  vp->loopPointReached.Add([&](VideoPlayer*) { ++ends; });
  vp->Play();  // prepares by itself
  Frames(36);  // 2.25 s
  EXPECT_TRUE(vp->isPlaying());
  EXPECT_EQ(ends, 1);
  // The overshoot is kept when wrapping: 2.25 s less one length of 2 s. The next 32 frames reach
  // 4.25 s in total and cross the end once more.
  EXPECT_DOUBLE_EQ(vp->time(), 0.25);
  EXPECT_EQ(vp->frame(), 0);
  Frames(32);
  EXPECT_EQ(ends, 2);
}

TEST_F(AnimTest, VideoTimeModeAndPlaybackSpeed) {
  auto* game = Make<VideoPlayer>("game");
  auto* real = Make<VideoPlayer>("real");
  game->clip = real->clip = FourFrames();
  real->timeUpdateMode = VideoTimeUpdateMode::UnscaledGameTime;
  real->playbackSpeed = 2.0f;
  game->Play();
  real->Play();
  Time::timeScale = 0.5f;
  Frames(4);
  // Game time is halved by timeScale: 4 x 0.0625 x 0.5 = 0.125. The unscaled player ignores it and
  // runs at double speed: 4 x 0.0625 x 2 = 0.5.
  EXPECT_DOUBLE_EQ(game->time(), 0.125);
  EXPECT_DOUBLE_EQ(real->time(), 0.5);
  game->Pause();
  Frames(2);
  EXPECT_DOUBLE_EQ(game->time(), 0.125);
  EXPECT_TRUE(game->isPaused());
  // Play after Pause goes on from 0.125, whereas Play after the end starts from zero.
  game->Play();
  Frames(1);
  EXPECT_DOUBLE_EQ(game->time(), 0.125 + kDt / 2);
}

TEST_F(AnimTest, VideoFromUrlAndBadUrl) {
  TempDir dir("gs-video");
  std::filesystem::create_directories(dir.file("clip"));
  std::ofstream(dir.file("clip/clip.json")) << R"({"length": 1, "frameRate": 10})";
  auto* vp = Make<VideoPlayer>("url");
  vp->url = dir.file("clip");
  vp->Prepare();
  EXPECT_TRUE(vp->isPrepared());
  // The json names no pictures, so the count comes from length x rate: 1 s x 10.
  EXPECT_EQ(vp->frameCount(), 10u);
  EXPECT_EQ(vp->currentFrame(), nullptr) << "a clip without pictures";

  vp->url = dir.file("missing");
  EXPECT_FALSE(vp->isPrepared()) << "a new source needs preparing";
  // The log's count is shared and running, so the test compares the difference. One warning in
  // total means that Play after the failed Prepare adds none.
  const int before = Log::Count(LogLevel::Warning);
  vp->Prepare();
  vp->Play();
  Frames(1);
  EXPECT_FALSE(vp->isPrepared());
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_EQ(Log::Count(LogLevel::Warning), before + 1);
}

TEST_F(AnimTest, VideoEventHandlersMayRemoveThemselves) {
  auto* vp = Make<VideoPlayer>("v");
  vp->clip = FourFrames();
  int calls = 0;
  uint64_t id = 0;
  // The handler captures id by reference because Add returns it only after the lambda has been
  // made. It runs at the next update, when id is already set.
  id = vp->prepareCompleted.Add([&](VideoPlayer* p) {
    ++calls;
    p->prepareCompleted.Remove(id);
  });
  vp->Prepare();
  Frames(1);
  // Stop drops the preparation, so the second Prepare completes anew and would call the handler
  // again if it were still registered.
  vp->Stop();
  vp->Prepare();
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(vp->prepareCompleted.count(), 0u);
}
