// The runner's sound manager (clips from assets/sounds, one per scene, delayed plays, missing
// clips) and the coin store (balance keys, banking a run, the coin event, the debug key).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/runner/sound_manager.h"
#include "game/runner/storage_manager.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using Gorgostomp::SoundManager;
using Gorgostomp::StorageManager;

// Ties the scene name to its builder, so this has to run before a LoadScene("Managers"). The
// relaunch test calls it again after Relaunch.
void RegisterManagersScene() {
  eng::SceneManager::Register("Managers", gs::content::BuildRunnerSoundAndStorage);
}

// Counts over everything recorded so far, so callers take a count first and compare the
// difference.
size_t PlaysOf(const std::string& clip) {
  size_t n = 0;
  for (const eng::AudioPlayRecord& r : eng::Audio::Recorded()) n += r.clip == clip ? 1 : 0;
  return n;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running, so no test works on a scene that
  // failed to load.
  void SetUp() override {
    RegisterManagersScene();
    ASSERT_TRUE(sim.LoadScene("Managers"));
    sim.Step();
  }
  Sim sim;
};

TEST_F(SoundManagerTest, LoadsEveryClipOfItsSetFromTheSounds) {
  SoundManager* sound = SoundManager::SharedManager();
  ASSERT_NE(sound, nullptr);
  // Pins the size of the slot table. The missing-clip test below builds on the same number: 22
  // clips and one background track make its 23 warnings.
  ASSERT_EQ(SoundManager::ClipSlots().size(), 22u);
  for (const SoundManager::ClipSlot& slot : SoundManager::ClipSlots()) {
    // Each slot holds a pointer to member, so the loop reaches the manager's clip fields through
    // the table. The null check is fatal because the next lines dereference the clip.
    const SoundManager::Clip& clip = sound->*slot.member;
    ASSERT_NE(clip, nullptr) << slot.name;
    EXPECT_EQ(clip->name, slot.name);
    EXPECT_GT(clip->length, 0.0f) << slot.name;
  }
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndSoundsPlayThroughTheFirst) {
  SoundManager* first = SoundManager::SharedManager();
  ASSERT_NE(first, nullptr);
  // The duplicate gets its own AudioSource, then one step in which it has to disappear. Both its
  // object and the shared pointer are checked, so a newcomer that took over the shared role would
  // fail here.
  eng::GameObject* secondGo = eng::GameObject::Create("SecondSound");
  secondGo->AddComponent<eng::AudioSource>();
  secondGo->AddComponent<SoundManager>();
  sim.Step();
  EXPECT_EQ(sim.Find("SecondSound"), nullptr);
  EXPECT_EQ(SoundManager::SharedManager(), first);

  const size_t before = PlaysOf("FruitCollect");
  SoundManager::SharedManager()->PlaySFX(first->FruitCollect);
  SoundManager::SharedManager()->PlaySFX(first->FruitCollect);  // plays overlap
  EXPECT_EQ(PlaysOf("FruitCollect"), before + 2);
  // The source name tells which object played the clip: the first manager's, not "SecondSound".
  EXPECT_EQ(eng::Audio::Recorded().back().source, "SoundManager");
  EXPECT_TRUE(eng::Audio::Recorded().back().oneShot);
  EXPECT_TRUE(first->sfxAuidoSource->isPlaying());
  first->StopSFX();
  EXPECT_FALSE(first->sfxAuidoSource->isPlaying());
}

TEST_F(SoundManagerTest, DelayedPlayComesOneSecondLater) {
  SoundManager* sound = SoundManager::SharedManager();
  const size_t before = PlaysOf("Jump");
  sound->PlaySFXDelayed(sound->Jump);
  // The two waits bracket the one-second delay: nothing may have played at 0.9 s, and exactly one
  // play must be there at 1.1 s.
  sim.RunSeconds(0.9);
  EXPECT_EQ(PlaysOf("Jump"), before);
  sim.RunSeconds(0.2);
  EXPECT_EQ(PlaysOf("Jump"), before + 1);
}

TEST(SoundManagerMissingClips, EachMissingClipWarnsOnceAndPlaysNothing) {
  // The resource root is shared by the whole process, so the old value is kept and put back at the
  // end. The inner block ends the Sim before that happens, so the scene lives entirely under the
  // empty root.
  const std::string root = eng::Resources::root();
  TempDir empty("gs-no-sounds");
  eng::Resources::SetRoot(empty.path());
  {
    Sim sim;
    RegisterManagersScene();
    // Taken before the load, because looking up the clips during the load is what logs the
    // warnings.
    const int warningsBefore = eng::Log::Count(eng::LogLevel::Warning);
    ASSERT_TRUE(sim.LoadScene("Managers"));
    sim.Step();
    SoundManager* sound = SoundManager::SharedManager();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Kill, nullptr);
    // The 22 clips and the background music.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - warningsBefore, 23);

    const size_t plays = eng::Audio::Recorded().size();
    // Kill is null here, so both play paths are given a missing clip. The 1.2 s wait outlasts the
    // one-second delay, so a delayed play would have been recorded by then.
    sound->PlaySFX(sound->Kill);
    sound->PlaySFXDelayed(sound->Kill);
    sim.RunSeconds(1.2);
    EXPECT_EQ(eng::Audio::Recorded().size(), plays);

    // The next scene's manager asks again: no new warnings.
    const int warningsAfter = eng::Log::Count(eng::LogLevel::Warning);
    ASSERT_TRUE(sim.LoadScene("Managers"));
    sim.Step();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warningsAfter);
  }
  eng::Resources::SetRoot(root);
}

class StorageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared on both sides of each test, so a setting such as debug_keys cannot carry over into
    // the next one.
    eng::Settings::Clear();
    RegisterManagersScene();
  }
  void TearDown() override { eng::Settings::Clear(); }
  // Uses EXPECT for the load because gtest's fatal ASSERT macros only work in functions that
  // return void.
  StorageManager* Load() {
    EXPECT_TRUE(sim.LoadScene("Managers"));
    sim.Step();
    return StorageManager::Instance();
  }
  eng::Text* NewLabel(const std::string& name) {
    return eng::GameObject::Create(name)->AddComponent<eng::Text>();
  }
  Sim sim;
};

TEST_F(StorageManagerTest, SetTotalScoreBanksTheRunIntoBothTotals) {
  struct Case {
    // totalField goes into the store's TotalCoinsCount member, which is separate from the saved
    // key of the same name.
    int balance, reward, totalField;
    int totalCoins, lifeTime;
  };
  // The member adds to the saved total but not to the lifetime score: with 100, 5 and 7,
  // LifeTimeScore is 100 + 5 = 105 and TotalCoinsCount is 105 + 7 = 112.
  const std::vector<Case> cases = {
      {50, 12, 0, 62, 62},
      {0, 0, 0, 0, 0},
      {100, 5, 7, 112, 105},
  };
  StorageManager* store = Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    StorageManager::SaveTotalCoin(c.balance);
    store->RewardValue = c.reward;
    store->TotalCoinsCount = c.totalField;
    store->SetTotalScore();
    // The default of -1 tells a key that was never written from a stored 0, which the all-zero
    // case expects.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("TotalCoinsCount", -1), c.totalCoins);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("LifeTimeScore", -1), c.lifeTime);
  }

  // Banked coins are there on the next launch; the run's coins start again at 0.
  StorageManager::SaveTotalCoin(50);
  // The loop left its last values in the store, so both fields are set again: 50 + 12 + 0 gives
  // the 62 expected after the relaunch.
  store->RewardValue = 12;
  store->TotalCoinsCount = 0;
  store->SetTotalScore();
  sim.Relaunch();
  RegisterManagersScene();
  // The scene is loaded anew after the relaunch, so the checks use this pointer and not the old
  // store.
  StorageManager* next = Load();
  EXPECT_EQ(StorageManager::GetTotalCoin(), 62);
  EXPECT_EQ(next->RewardValue, 0);
}

TEST_F(StorageManagerTest, AddTotalCoinAddsAndAlwaysRaisesTheEvent) {
  Load();
  int raised = 0;
  int balanceSeen = -1;
  // The handler captures locals by reference while the event is static, so it must be removed
  // before the test returns. It reads the balance inside the callback, which shows what a listener
  // sees at that moment.
  const uint64_t id = StorageManager::onCoinAdded.Add([&] {
    ++raised;
    balanceSeen = StorageManager::GetTotalCoin();
  });
  // Adding 0 still raises the event, so listeners cannot take it to mean that the balance changed.
  StorageManager::AddTotalCoin(0);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(balanceSeen, 0);
  StorageManager::AddTotalCoin(25);
  StorageManager::AddTotalCoin(25);
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(balanceSeen, 50);  // raised after the balance changed
  StorageManager::onCoinAdded.Remove(id);
}

// Near INT_MAX a payout keeps the balance at INT_MAX instead of wrapping, says so in one line,
// and a bad negative balance does not eat the payout.
TEST_F(StorageManagerTest, PayoutsSaturateAndAClippedOneIsLogged) {
  struct Case {
    const char* name;
    int balance, reward, totalField;
    int added;                  // AddTotalCoin(reward) from `balance`
    int totalCoins, lifeTime;   // SetTotalScore from `balance`
    int warnings;               // lines logged by SetTotalScore
  };
  // 2147483600 + 90 passes INT_MAX (2147483647) by 43, so both totals are clipped and two lines
  // are logged. INT_MAX - 5 + 5 lands exactly on the limit and logs nothing. At the low end sums
  // stop at 0: 10 - 30 gives 0, not -20.
  const std::vector<Case> cases = {
      {"ordinary", 100, 5, 7, 105, 112, 105, 0},
      {"zero", 0, 0, 0, 0, 0, 0, 0},
      {"the probe's payout", 2147483600, 90, 0, INT_MAX, INT_MAX, INT_MAX, 2},
      {"already full", INT_MAX, 1, 0, INT_MAX, INT_MAX, INT_MAX, 2},
      {"exactly full", INT_MAX - 5, 5, 0, INT_MAX, INT_MAX, INT_MAX, 0},
      {"negative stored balance", -50, 20, 0, 0, 20, 0, 2},
      {"negative reward", 10, -30, 0, 0, 0, 0, 2},
  };
  StorageManager* store = Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StorageManager::SaveTotalCoin(c.balance);
    StorageManager::AddTotalCoin(c.reward);
    EXPECT_EQ(StorageManager::GetTotalCoin(), c.added);

    // AddTotalCoin has changed the saved balance, so it is set again to give SetTotalScore the
    // same start.
    StorageManager::SaveTotalCoin(c.balance);
    store->RewardValue = c.reward;
    store->TotalCoinsCount = c.totalField;
    // Read after the AddTotalCoin call, so only lines logged by SetTotalScore are counted.
    const int before = eng::Log::Count(eng::LogLevel::Warning);
    store->SetTotalScore();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - before, c.warnings);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("TotalCoinsCount", -1), c.totalCoins);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("LifeTimeScore", -1), c.lifeTime);
  }

  // The run's own count stops at INT_MAX too.
  store->RewardValue = INT_MAX - 1;
  // INT_MAX - 1 + 5 would pass the limit by 4, so a plain int addition would overflow.
  store->IncreasePoints(5);
  EXPECT_EQ(store->RewardValue, INT_MAX);
}

TEST_F(StorageManagerTest, GemsCountIntoTheRunAndTheLabelsShowIt) {
  StorageManager* store = Load();
  store->PointText = NewLabel("PointText");
  store->NormalCoin = NewLabel("NormalCoin");
  store->TotalText = NewLabel("TotalText");
  // Set after the scene has loaded and with no step before the checks, so IncreasePoints itself
  // must read these keys. The values differ, so mixing up the two would show.
  eng::PlayerPrefs::SetInt("current_scene", 3);
  eng::PlayerPrefs::SetInt("current_scene_text", 9);
  for (int i = 0; i < 3; ++i) store->IncreasePoints(1);
  EXPECT_EQ(store->RewardValue, 3);
  EXPECT_EQ(store->currentLevel, 3);
  EXPECT_EQ(store->currentLevelText, 9);
  EXPECT_EQ(store->PointText->text, "3");
  // Each label has its own refresh: IncreasePoints writes PointText, ScoreUpdater writes
  // NormalCoin, and DisplayTotalCoin writes TotalText from the saved balance.
  store->ScoreUpdater();
  EXPECT_EQ(store->NormalCoin->text, "3");
  StorageManager::SaveTotalCoin(1234);
  store->DisplayTotalCoin();
  EXPECT_EQ(store->TotalScore, 1234);
  EXPECT_EQ(store->TotalText->text, "1234");
  // A label that is gone is skipped.
  eng::Object::Destroy(store->PointText.get()->gameObject());
  sim.Step();
  store->IncreasePoints(1);
  EXPECT_EQ(store->RewardValue, 4);
}

TEST_F(StorageManagerTest, SpaceSetsTheBalanceOnlyWithDebugKeys) {
  struct Case {
    const char* setting;  // nullptr: not set
    int balance;
  };
  for (const Case& c : {Case{nullptr, 50}, Case{"false", 50}, Case{"true", 10000}}) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    // Each case starts without the previous case's setting, and its own is in place before the
    // scene loads.
    eng::Settings::Clear();
    if (c.setting) eng::Settings::Set("debug_keys", c.setting);
    Load();
    StorageManager::SaveTotalCoin(50);
    // The key is held for one step and released for another, so the next case begins with a fresh
    // press.
    sim.input().KeyDownNow(eng::KeyCode::Space);
    sim.Step();
    sim.input().KeyUpNow(eng::KeyCode::Space);
    sim.Step();
    EXPECT_EQ(StorageManager::GetTotalCoin(), c.balance);
  }
}

}  // namespace
