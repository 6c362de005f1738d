// The dino defence on the real scene "Dino_defense" with real physics: the difficulty of the
// stored level, the template choice, the player's releases and charge bar, contacts of the two
// sides, the gates, and the win's coins and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/content/content.h"
#include "game/core/progress.h"
#include "game/defense/defense_names.h"
#include "game/defense/difficulty.h"
#include "game/defense/enemy_spawner.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/gate_script.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/player_mover_defense.h"
#include "game/defense/ui_manager_defence.h"
#include "game/runner/scene_rule.h"
#include "game/services/user_stats.h"
#include "tests/support/sim.h"

namespace {

using dino_defense::enemySpawner;
using dino_defense::GameManager_def;
using dino_defense::gateScript;
using dino_defense::playerControllerSpawner;
using dino_defense::PlayerMoverDefense;
using dino_defense::UiManagerDefence;

// Plays the defence through the public state of its manager, spawners and panels. A test stores a
// level, registers the content, loads the scene and steps once, and then
// GameManager_def::Current() leads to both spawners. From there it feeds touches, places dinosaurs
// or sets a tower's health to 0, runs frames until a condition holds, and compares counters,
// positions and stored values. The level must be in PlayerPrefs before the load. The table tests
// for difficulty and reports build a Sim per row instead of using the fixture.
class DefenceGame : public ::testing::Test {
 protected:
  // Loads the scene at defence level `level` and lets it start.
  void Open(int level) {
    // Stored ahead of LoadScene, because the manager takes its level number from this key as the
    // scene starts.
    eng::PlayerPrefs::SetInt(dino_defense::kLevelKey, level);
    gs::content::RegisterAll();
    ASSERT_TRUE(sim.LoadScene(gs::kDefenceScene));
    sim.Step();
    // ASSERT macros return from the function they stand in, which is why Open returns void. They
    // come before the first use of the manager and the two spawners.
    ASSERT_NE(gm(), nullptr);
    ASSERT_TRUE(gm()->playerSpawner);
    ASSERT_TRUE(gm()->enemySpawnerRef);
  }
  // Looked up on each call rather than kept, so that after a scene change the helpers follow the
  // new manager.
  GameManager_def* gm() { return GameManager_def::Current(); }
  playerControllerSpawner* player() { return gm()->playerSpawner.get(); }
  enemySpawner* foe() { return gm()->enemySpawnerRef.get(); }
  // Keeps the enemy's spawner from releasing anything.
  void SilenceEnemy() { foe()->Timer = 1e9f; }

  // Searches the scene anew on each call, so a list kept from before a frame can be out of date.
  // It is static so that the lambdas without a capture passed to RunUntil can call it.
  static std::vector<PlayerMoverDefense*> Dinos(bool enemy) {
    std::vector<PlayerMoverDefense*> out;
    for (PlayerMoverDefense* m : eng::FindObjectsOfType<PlayerMoverDefense>()) {
      if (m->enemy == enemy) out.push_back(m);
    }
    return out;
  }

  Sim sim;
};

// ---- difficulty ----

struct LevelCase {
  int level;
  float delay;
  int hp;
  // Added to the baseValue of each gate, so a gate of base 2 shows x3 when this is 1.
  int gateRaise;
  // Added to the walking speed of 2.5.
  float speedRaise;
};

TEST(DefenceLevels, TheStoredLevelSetsTheEnemyAndTheGates) {
  // Up to level 10 a level takes 0.05 s off the delay and adds 3 hit points and 0.2 speed: level 6
  // gives 0.75 - 0.30 = 0.45, 10 + 18 = 28 and 1.2. From 10 on these three stand still, while the
  // gate raise steps up at 6 and again at 11. The rows sit on both sides of those steps.
  const LevelCase cases[] = {
      {0, 0.75f, 10, 0, 0.0f},  {5, 0.5f, 25, 0, 1.0f},   {6, 0.45f, 28, 1, 1.2f},
      {9, 0.30f, 37, 1, 1.8f},  {10, 0.25f, 40, 1, 2.0f}, {11, 0.25f, 40, 2, 2.0f},
      {12, 0.25f, 40, 2, 2.0f},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Sim fresh;
    eng::PlayerPrefs::SetInt(dino_defense::kLevelKey, c.level);
    gs::content::RegisterAll();
    ASSERT_TRUE(fresh.LoadScene(gs::kDefenceScene));
    fresh.Step();
    GameManager_def* manager = GameManager_def::Current();
    ASSERT_NE(manager, nullptr);
    enemySpawner* spawner = manager->enemySpawnerRef.get();
    ASSERT_NE(spawner, nullptr);
    EXPECT_NEAR(spawner->spawnDelay, c.delay, 1e-5f);
    EXPECT_EQ(spawner->health, c.hp);

    const auto& level = manager->levelPrefabList[static_cast<size_t>(manager->templateIndex)];
    std::vector<gateScript*> gates = eng::FindObjectsOfType<gateScript>();
    // The counts must agree first. After that each gate is compared with its own baseValue, so the
    // order in which the search returns them does not matter.
    ASSERT_EQ(gates.size(), level.gates.size());
    for (gateScript* g : gates) {
      EXPECT_EQ(g->gateValue, g->baseValue + c.gateRaise);
      EXPECT_EQ(g->textValue->text, "x" + std::to_string(g->gateValue)) << "the label shows it";
    }

    // The first enemy dinosaur walks at the template speed plus the raise.
    auto enemies = [] {
      std::vector<PlayerMoverDefense*> out;
      for (PlayerMoverDefense* m : eng::FindObjectsOfType<PlayerMoverDefense>()) {
        if (m->enemy) out.push_back(m);
      }
      return out;
    };
    // The spawner is left running here, and the longest delay in the table is 0.75 s, so 3 s is
    // ample for a first release.
    ASSERT_TRUE(fresh.RunUntil([&] { return !enemies().empty(); }, 3.0));
    fresh.Step();
    EXPECT_NEAR(enemies()[0]->speed, 2.5f + c.speedRaise, 1e-4f);
  }
}

TEST_F(DefenceGame, LevelSevenWithFiveTemplatesPlaysTheThird) {
  Open(7);
  ASSERT_EQ(gm()->levelPrefabList.size(), 5u) << "the shipped defence levels";
  EXPECT_EQ(gm()->levelNo, 7);
  // The index counts from zero, so 2 is the third template: 7 mod 5 = 2. levelNo keeps the full 7,
  // since the difficulty goes on rising after the templates repeat.
  EXPECT_EQ(gm()->templateIndex, 2);
  ASSERT_TRUE(gm()->currentLvlPrefab);
  EXPECT_EQ(gm()->currentLvlPrefab->name, "Level_" + gm()->levelPrefabList[2].id);
}

// ---- the player's spawner ----

TEST_F(DefenceGame, HeldReleasesAreSpacedAndTheTwentiethIsBigAndEmptiesTheBar) {
  Open(0);
  SilenceEnemy();
  ASSERT_TRUE(player()->fillImg);
  EXPECT_EQ(player()->fillImg->fillAmount(), 0.0f) << "the bar starts empty";
  // The touch stays down until after the loop, so the releases counted below come from one long
  // hold.
  sim.input().PressNow({360.0f, 400.0f});
  std::vector<double> at;
  int last = 0;
  // A value no fill can have: if the 19th release is never seen, the comparison with 0.95 fails.
  float fillBefore20 = -1.0f;
  // The size is tested first, so nothing is waited for after the 21st release. Two seconds without
  // a release end the loop too, and the size check after it then fails.
  while (at.size() < 21 && sim.RunUntil([&] { return player()->releases > last; }, 2.0)) {
    last = player()->releases;
    at.push_back(eng::Time::timeAsDouble);
    if (last == 19) {
      fillBefore20 = player()->fillImg->fillAmount();
      EXPECT_EQ(player()->bigReleases, 0);
    }
    if (last == 20) {
      EXPECT_EQ(player()->bigReleases, 1) << "the 20th release is big";
      EXPECT_EQ(player()->fillImg->fillAmount(), 0.0f) << "and empties the bar";
    }
  }
  sim.input().ReleaseNow({360.0f, 400.0f});
  ASSERT_EQ(at.size(), 21u);
  // Nineteen releases at a twentieth of the bar each: 19 x 0.05 = 0.95.
  EXPECT_NEAR(fillBefore20, 0.95f, 1e-3f);
  // 21 times give 20 gaps. Only a lower bound is checked, as a release falls on a frame and may
  // come a little after the 0.35 s.
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 0.35 - 1e-6) << "release " << i;
  }
  EXPECT_EQ(player()->bigReleases, 1) << "the 21st is small again";
  EXPECT_TRUE(player()->started);
  ASSERT_TRUE(UiManagerDefence::Current()->tutorialHand);
  EXPECT_FALSE(UiManagerDefence::Current()->tutorialHand->activeSelf())
      << "the first touch hides the hand";
}

TEST_F(DefenceGame, DraggingSlidesTheSpawnerWithinItsBounds) {
  Open(0);
  SilenceEnemy();
  sim.input().PressNow({360.0f, 400.0f});
  sim.Step();
  // Thirty moves of 20 pixels carry the finger from x = 360 to 960, far enough to push the target
  // against its bound.
  for (int i = 0; i < 30; ++i) {
    sim.input().MoveNow({360.0f + 20.0f * static_cast<float>(i + 1), 400.0f});
    sim.Step();
  }
  sim.RunSeconds(1.0);
  // The target is clamped exactly, while the spawner itself slides after it and gets a tolerance.
  // Despite the name, the bound is compared with a local x position, not an angle.
  EXPECT_FLOAT_EQ(player()->targetRotation, player()->maxRotationAngle);
  EXPECT_NEAR(player()->transform()->localPosition().x, player()->maxRotationAngle, 0.05f);
  sim.input().ReleaseNow({960.0f, 400.0f});
}

// ---- contacts ----

TEST_F(DefenceGame, SameSideDinosaursPassThroughEachOtherAndOppositeOnesBothFall) {
  Open(0);
  SilenceEnemy();
  // The enemies start 2 further on, at z = 6. Both sides walk at 2.5 at level 0, so the gap closes
  // at 5 a second and they meet in less than half a second.
  const eng::Vector3 mid{0.0f, 0.0f, 4.0f};
  for (int i = 0; i < 4; ++i) eng::Instantiate(player()->minion, mid);
  for (int i = 0; i < 4; ++i) {
    eng::Instantiate(foe()->minion, mid + eng::Vector3{0.0f, 0.0f, 2.0f}, foe()->minionRotation);
  }
  // Side by side on one spot for a while: nobody is hurt.
  sim.Step(3);
  for (bool enemy : {false, true}) {
    std::vector<PlayerMoverDefense*> side = Dinos(enemy);
    ASSERT_EQ(side.size(), 4u);
    for (PlayerMoverDefense* d : side) EXPECT_EQ(d->health, 1) << (enemy ? "enemy" : "player");
  }
  // Walking into each other, each pair costs both sides one dinosaur.
  ASSERT_TRUE(sim.RunUntil([] { return Dinos(false).empty() && Dinos(true).empty(); }, 3.0))
      << Dinos(false).size() << " player and " << Dinos(true).size() << " enemy dinosaurs left";
  // Untouched towers show that the dinosaurs fell to each other and not by reaching the far end.
  EXPECT_EQ(foe()->health, 10);
  EXPECT_EQ(player()->health, 10);
}

TEST_F(DefenceGame, AGateMultipliesEachDinosaurOnce) {
  Open(0);
  SilenceEnemy();
  std::vector<gateScript*> gates = eng::FindObjectsOfType<gateScript>();
  ASSERT_FALSE(gates.empty());
  gateScript* gate = gates[0];
  const eng::Vector3 g = gate->transform()->position();
  // One unit in front of the gate and on its centre line, so the offsets measured later are
  // relative to the gate's x.
  eng::Instantiate(player()->minion, {g.x, 0.0f, g.z - 1.0f});
  ASSERT_TRUE(sim.RunUntil([&] { return gate->crossings > 0; }, 2.0));
  sim.Step();
  std::vector<PlayerMoverDefense*> copies = Dinos(false);
  // The copies replace the dinosaur that crossed: an x2 gate leaves 2 on the field, not 3.
  ASSERT_EQ(copies.size(), static_cast<size_t>(gate->gateValue));
  sim.RunSeconds(0.6);  // the copies slide apart
  std::vector<float> xs;
  for (PlayerMoverDefense* c : Dinos(false)) xs.push_back(c->transform()->position().x - g.x);
  // Both lists are sorted because the search promises no order here. For an x2 gate they are -0.5
  // and 0.5.
  std::sort(xs.begin(), xs.end());
  std::vector<float> want;
  for (int i = 0; i < gate->gateValue; ++i) want.push_back(PlayerMoverDefense::CopyOffset(i));
  std::sort(want.begin(), want.end());
  ASSERT_EQ(xs.size(), want.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], want[i], 0.02f);
  // Past the gate and on: nobody is copied again by it.
  sim.RunSeconds(2.0);
  EXPECT_EQ(gate->crossings, 1);
  EXPECT_EQ(Dinos(false).size(), static_cast<size_t>(gate->gateValue));
}

TEST(DefenceCopies, CopiesAlternateLeftAndRightInHalfSteps) {
  // Even indices go left and odd ones right, and the distance grows by 0.5 with each pair: index 4
  // is the left one of the third pair, at -1.5.
  const float want[] = {-0.5f, 0.5f, -1.0f, 1.0f, -1.5f, 1.5f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(PlayerMoverDefense::CopyOffset(i), want[i]) << i;
}

// ---- the end ----

TEST_F(DefenceGame, AWinPaysTwentyCoinsOnceHoweverOftenItsButtonsArePressed) {
  Open(0);
  gs::progress::SetBalance(100);
  // Setting the health directly skips the fight; the manager has to notice it in its own frames.
  foe()->health = 0;
  ASSERT_TRUE(sim.RunUntil([&] { return gm()->isGameOver; }, 1.0));
  UiManagerDefence* ui = UiManagerDefence::Current();
  ASSERT_TRUE(sim.RunUntil([&] { return ui->winPanel->activeSelf(); }, 2.0));
  EXPECT_EQ(gs::progress::Balance(), 120);
  EXPECT_EQ(ui->coinText->text, "120");
  // Every dinosaur on the field bursts.
  ASSERT_TRUE(sim.RunUntil([] { return Dinos(false).empty() && Dinos(true).empty(); }, 1.0));

  // Both win buttons, twice each, before the scene goes.
  for (int round = 0; round < 2; ++round) {
    // Invoke runs the listeners without a touch, so both buttons can fire repeatedly with no frame
    // in between.
    sim.Find(dino_defense::kNextButton)->GetComponent<eng::Button>()->onClick.Invoke();
    sim.Find(dino_defense::kWinHomeButton)->GetComponent<eng::Button>()->onClick.Invoke();
  }
  // The panel is asked for once more by hand, since showing it must not pay again either.
  ui->ShowWin();
  sim.Step(3);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, gs::kRunnerScene);
  EXPECT_EQ(gs::progress::Balance(), 120);
  // Four presses still move the level by one, from 0 to 1. The default of -1 would reveal a key
  // that was never written.
  EXPECT_EQ(eng::PlayerPrefs::GetInt(dino_defense::kLevelKey, -1), 1) << "one level on";
}

TEST_F(DefenceGame, ALossShowsTheFailPanelAndTryAgainReplaysTheSameLevel) {
  // A level other than 0, so that a replay which fell back to the first level would be noticed.
  Open(3);
  player()->health = 0;
  UiManagerDefence* ui = UiManagerDefence::Current();
  ASSERT_TRUE(sim.RunUntil([&] { return ui->failPanel->activeSelf(); }, 2.0));
  EXPECT_FALSE(ui->winPanel->activeSelf());
  ASSERT_TRUE(sim.ClickButton(dino_defense::kRestartButton));
  sim.Step(2);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, gs::kDefenceScene);
  // From here on the manager is fetched again, and ui is no longer read because it came from the
  // scene before the reload.
  ASSERT_NE(GameManager_def::Current(), nullptr);
  EXPECT_EQ(GameManager_def::Current()->levelNo, 3);
  EXPECT_FALSE(GameManager_def::Current()->isGameOver);
}

struct ReportCase {
  // The battle count stored before the win.
  int count;
  bool reported;
};

TEST(DefenceReports, OnlyTheFirstFiveWinsAreReportedButEveryWinIsCounted) {
  // 5 and 6 are the two sides of the limit.
  const ReportCase cases[] = {{1, true}, {5, true}, {6, false}, {9, false}};
  for (const ReportCase& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    Sim fresh;
    eng::PlayerPrefs::SetInt(dino_defense::kBattleCountKey, c.count);
    gs::content::RegisterAll();
    ASSERT_TRUE(fresh.LoadScene(gs::kDefenceScene));
    fresh.Step();
    GameManager_def::Current()->enemySpawnerRef->health = 0;
    fresh.Step(2);
    EXPECT_EQ(eng::PlayerPrefs::GetInt(dino_defense::kBattleCountKey, -1), c.count + 1);
    // The report carries the count from before the win: with 5 stored, the name ends in _5 and the
    // stored count becomes 6.
    const std::string name = "daze_defence_battle_complete_" + std::to_string(c.count);
    EXPECT_EQ(Morvik::UserStats::GetInstance()->IsKeyPresent(name), c.reported);
  }
}

}  // namespace
