// The key bar and the keys of the track, in the real runner scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "game/content/level_objects.h"
#include "game/content/runner_scene.h"
#include "game/core/progress.h"
#include "game/runner/collsion.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "game/runner/world/collectable_key.h"
#include "game/runner/world/wall.h"
#include "game/ui/key_manager_ui.h"
#include "game/ui/pg_board.h"
#include "tests/support/runner_level.h"
#include "tests/support/sim.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::CollectableKey;
using Gorgostomp::KeyManagerUI;
using Gorgostomp::PGBoard;
using gs::content::ObjectKind;

class KeyBarTest : public gs::testing::RunnerSceneTest {
 protected:
  // The straight test track as the first three levels, so a test can start beyond the first.
  void SetUp() override {
    // The base fixture has to be set up first; the "Gorgostomp" scene registered below is then the
    // one Load opens.
    RunnerSceneTest::SetUp();
    Gorgostomp::RegisterPgBoardTemplates();  // the flying key icon
    eng::SceneManager::Register("Gorgostomp", [] {
      gs::content::BuildRunnerScene();
      std::vector<eng::Template> levels;
      for (const char* id : {"101", "102", "103"})
        levels.push_back({id, gs::testing::StraightTestLevel().build});
      // The levels are replaced while the scene is still being built, before the first frame. All
      // three ids share one straight track, so levels 0 to 2 differ only in their number.
      eng::FindObjectOfType<Gorgostomp::GameManager>(true)->LevelPrefabs = levels;
    });
  }

  // Loads the runner at `level` with `keys` stored and starts the run.
  void Load(int level, int keys) {
    // Keys and level are stored before the scene loads, because the new scene starts from the
    // stored values.
    gs::progress::SetUnlockedKeysAmount(keys);
    eng::PlayerPrefs::SetInt("current_scene", level);
    ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
    sim.Step();
    // Every load builds new objects, so the three pointers are fetched again each time; those from
    // an earlier load must not be used.
    gm = Gorgostomp::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    body = eng::FindObjectOfType<Gorgostomp::Collsion>();
    ASSERT_NE(body, nullptr);
    bar = KeyManagerUI::Instance.get();
    ASSERT_NE(bar, nullptr);
    gm->StartIt();
    // The cap and the current speed are both set, so the body runs at the test speed from the
    // start.
    gm->p->MaxSpeed = gs::testing::kTestLevelSpeed;
    gm->p->speed = gs::testing::kTestLevelSpeed;
  }

  // A track key built by the content factory, `ahead` metres before the running body.
  eng::GameObject* PlaceKey(float ahead = 3.0f) {
    gs::content::LevelObject o;
    o.kind = ObjectKind::Key;
    o.name = "Key";
    eng::GameObject* go = gs::content::MakeLevelObject(o, 4.0f, nullptr);
    // The factory builds the key first and this moves it, so the distance counts from where the
    // body is now, along z.
    go->transform()->SetPosition(body->transform()->position() + eng::Vector3{0, 0, ahead});
    return go;
  }

  // Counts the slots that show the active sprite, which should match the number of keys on the
  // bar.
  int ActiveSlots() const {
    return static_cast<int>(std::count_if(bar->keyIconList.begin(), bar->keyIconList.end(),
                                          [this](const eng::Ref<eng::Image>& slot) {
                                            return slot->sprite == bar->activeKeySprite;
                                          }));
  }

  // Counts one-shot plays of the key clip since the recorder was last cleared.
  static int KeySounds() {
    int n = 0;
    for (const eng::AudioPlayRecord& r : eng::Audio::Recorded())
      if (r.oneShot && r.clip.find("Colleactable1") != std::string::npos) ++n;
    return n;
  }

  Gorgostomp::GameManager* gm = nullptr;
  Gorgostomp::Collsion* body = nullptr;
  KeyManagerUI* bar = nullptr;
};

TEST_F(KeyBarTest, ARunOverATrackKeyFliesItToTheBar) {
  struct Case {
    const char* what;
    int level;
    int keys;
    int after;     // stored and shown once the icon has landed
    bool flies;
  };
  // From 2 keys a pick-up gives 3, and from 3 it stays 3, the cap, though the icon still flies. On
  // level 0 the stored 2 stays 2 and no icon is made.
  const Case cases[] = {
      {"one more key", 1, 2, 3, true},
      {"three held: still flies and sounds, stays 3", 2, 3, 3, true},
      {"none held", 1, 0, 1, true},
      {"first level: hidden bar, key removed, nothing added", 0, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.level, c.keys);
    EXPECT_EQ(bar->transform()->GetChild(0)->gameObject()->activeSelf(), c.level > 0);
    EXPECT_EQ(bar->txtKeyCount->text, std::to_string(c.keys));
    // The recorder keeps plays from earlier cases, so it is emptied for the count to start at 0.
    eng::Audio::ClearRecorded();
    eng::Ref<eng::GameObject> key(PlaceKey());
    // Stops at the touch or once the key is gone, whichever comes first. Testing `!key` first
    // keeps GetComponent from being called on a destroyed object.
    ASSERT_TRUE(sim.RunUntil([&] { return !key || key->GetComponent<CollectableKey>()->isCollide; },
                             3.0));
    EXPECT_EQ(KeySounds(), 1);
    // Stored at once; the bar shows it when the icon lands.
    EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), c.after);
    EXPECT_EQ(bar->flyingIcons(), c.flies ? 1 : 0);
    if (c.flies) {
      // While the icon is in the air the store already holds the new count and the bar still shows
      // the old one.
      EXPECT_EQ(bar->txtKeyCount->text, std::to_string(c.keys));
      EXPECT_NE(sim.Find("PgBoardKeyIcon(Clone)"), nullptr);
    }
    // The extra 0.2 seconds lets the icon land and its object be removed before the checks.
    sim.RunSeconds(Gorgostomp::kKeyFlySeconds + 0.2);
    EXPECT_FALSE(key) << "the key is removed";
    EXPECT_EQ(bar->flyingIcons(), 0);
    EXPECT_EQ(sim.Find("PgBoardKeyIcon(Clone)"), nullptr);
    EXPECT_EQ(bar->txtKeyCount->text, std::to_string(c.after));
    EXPECT_EQ(ActiveSlots(), c.after);
    // Still one sound: the landing must not play the clip a second time.
    EXPECT_EQ(KeySounds(), 1);
  }
}

TEST_F(KeyBarTest, SeveralContactsInOneFrameTakeTheKeyOnce) {
  Load(1, 0);
  // At 40 metres the running body does not reach the key during the one step below, so the
  // contacts made by hand come first.
  eng::GameObject* key = PlaceKey(40.0f);
  sim.Step();
  auto* collectable = key->GetComponent<CollectableKey>();
  eng::GameObject* stranger = eng::GameObject::Create("Stranger");
  auto* strangerCollider = stranger->AddComponent<eng::BoxCollider>();
  eng::GameObject* shark = eng::GameObject::Create("Shark");
  shark->tag = "PlayerShark";
  auto* sharkCollider = shark->AddComponent<eng::BoxCollider>();

  // Neither an object without a player tag nor a missing collider may mark the key as taken.
  collectable->OnTriggerEnter(strangerCollider);
  collectable->OnTriggerEnter(nullptr);
  EXPECT_FALSE(collectable->isCollide) << "only the player takes a key";

  // Three valid contacts follow without a frame between them: two triggers from the "PlayerShark"
  // object and one collision with the body. The stored count must go from 0 to 1, not to 3.
  collectable->OnTriggerEnter(sharkCollider);
  collectable->OnTriggerEnter(sharkCollider);
  eng::Collision contact;
  contact.collider = body->GetComponent<eng::Collider>();
  contact.gameObject = body->gameObject();
  collectable->OnCollisionEnter(contact);
  EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 1);
  EXPECT_EQ(bar->flyingIcons(), 1);
  sim.RunSeconds(Gorgostomp::kKeyFlySeconds + 0.2);
  EXPECT_EQ(bar->txtKeyCount->text, "1");
}

TEST_F(KeyBarTest, TheKeyWallRewardReachesTheBarBeyondTheFirstLevel) {
  const std::string tracePath = sim.dataDir() + "/keys.jsonl";
  ASSERT_TRUE(eng::Trace::Open(tracePath));
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    Load(level, 1);
    // The reward is announced through a static event, so the test raises it directly and needs no
    // wall on the track.
    Gorgostomp::Wall::OnKeyCollected.Invoke();
    sim.RunSeconds(Gorgostomp::kKeyFlySeconds + 0.2);
    // Both runs start with 1 key: level 1 ends with 2, while level 0 ignores the reward and stays
    // at 1.
    EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), level > 0 ? 2 : 1);
    EXPECT_EQ(bar->txtKeyCount->text, level > 0 ? "2" : "1");
  }
  // The trace is closed before it is read back, so that its lines are in the file.
  eng::Trace::Close();
  // Only the counted key is traced.
  const auto keys = gs::testing::ReadTrace(tracePath).Game("key_collected");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]["keys"], 2);
  // The count went from 1 to 2, below the limit of 3, so the entry is not marked as capped.
  EXPECT_EQ(keys[0]["capped"], false);
}

TEST_F(KeyBarTest, AKeyInTheAirIsKeptWhenTheSceneChanges) {
  Load(1, 2);
  // CollectKey stores the key at once, before the icon lands. That is why the reload can cut the
  // flight short and the new bar still shows 2 + 1 = 3.
  bar->CollectKey();
  ASSERT_EQ(bar->flyingIcons(), 1);
  ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
  sim.Step(2);
  EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 3);
  ASSERT_NE(KeyManagerUI::Instance.get(), nullptr);
  // Read through Instance, because `bar` still points at the bar of the scene that was replaced.
  EXPECT_EQ(KeyManagerUI::Instance->txtKeyCount->text, "3");
}

TEST_F(KeyBarTest, TheBarFollowsEveryStoredChangeAndStaysSingle) {
  Load(1, 2);
  PGBoard::setUnlockedKeysAmount(0);
  // No frame is stepped after the change, so the bar must update within the setter call.
  EXPECT_EQ(bar->txtKeyCount->text, "0");
  EXPECT_EQ(ActiveSlots(), 0);
  PGBoard::setUnlockedKeysAmount(3);
  EXPECT_EQ(ActiveSlots(), 3);

  // A second bar in the scene removes itself and leaves the first one in charge.
  eng::GameObject* extra = eng::GameObject::Create("ExtraBar");
  extra->AddComponent<KeyManagerUI>();
  // The extra bar gets a frame to remove itself before the bars are counted.
  sim.Step();
  EXPECT_EQ(KeyManagerUI::Instance.get(), bar);
  EXPECT_EQ(eng::FindObjectsOfType<KeyManagerUI>().size(), 1u);
  // The first bar must still follow changes after the second one has gone, so its removal may not
  // cut the first one off.
  PGBoard::setUnlockedKeysAmount(1);
  EXPECT_EQ(bar->txtKeyCount->text, "1");
}

TEST(KeyCount, ReadsAbsentAsTwoAndClampsBadValues) {
  Sim sim;
  struct Case {
    bool stored;
    int value;
    int reads;
  };
  // A missing value reads as 2, which differs from a stored 0. Values outside 0 to 3 are pulled to
  // the nearer end: 7 reads as 3 and -4 as 0.
  for (const Case& c : {Case{false, 0, 2}, Case{true, 0, 0}, Case{true, 3, 3},
                        Case{true, 7, 3}, Case{true, -4, 0}}) {
    SCOPED_TRACE(c.value);
    // Removes the value left by the previous row, so a row marked as not stored really finds none.
    eng::PlayerPrefs::DeleteKey(gs::progress::kUnlockedKeysAmountKey);
    if (c.stored) eng::PlayerPrefs::SetInt(gs::progress::kUnlockedKeysAmountKey, c.value);
    EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), c.reads);
  }
  PGBoard::setUnlockedKeysAmount(9);
  // The setter limits the value before writing, so 9 is stored as 3. The -1 default would show up
  // if nothing had been written.
  EXPECT_EQ(eng::PlayerPrefs::GetInt(gs::progress::kUnlockedKeysAmountKey, -1), 3);
}

}  // namespace
