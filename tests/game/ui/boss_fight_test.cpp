// The tap fight in the real "Boss" scene: its timeline, the attack window, the hits, FinishHim,
// the boss's strikes, both endings and their panels' buttons, and the stored boss rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/content/boss_scene.h"
#include "game/content/content.h"
#include "game/runner/game_manager.h"
#include "game/runner/scene_rule.h"
#include "game/runner/transform/dt_boss_ui.h"
#include "game/runner/transform/dt_fight_manager.h"
#include "game/runner/transform/dt_fighter.h"
#include "game/ui/boss_rotator.h"
#include "game/ui/boss_ui.h"
#include "game/ui/fight_manager.h"
#include "game/ui/fighter.h"
#include "game/ui/health_bar.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::Fighter;
using Gorgostomp::FighterBoss;
using Gorgostomp::FightHud;
using Gorgostomp::FightManager;

// Plays the boss fight with simulated taps and frames, then checks the health bars, panels,
// animator triggers and stored preferences. SetUp loads the scene named by the virtual Scene, and
// the accessors look the fighters and bars up again on each call, so they still work after a
// reload. A test first waits in RunUntilFight; Attack then waits for the player's window and taps
// once. The derived fixture changes just the scene name, so the same helpers drive the transform
// fight. The last two tests build small object trees of their own.
bool Shown(const eng::GameObject* go) {
  return go && go->activeInHierarchy();
}

// Counts the recorded trigger calls with this name over the animator's whole history, so expected
// numbers are running totals. A null animator counts as 0.
int Triggers(const eng::Animator* anim, const std::string& name) {
  int n = 0;
  if (!anim) return n;
  for (const eng::AnimatorCall& call : anim->history()) {
    if (call.kind == eng::AnimatorCallKind::Trigger && call.name == name) ++n;
  }
  return n;
}

class BossFightTest : public ::testing::Test {
 protected:
  // Overridden by the transform fixture. SetUp calls it rather than a constructor, where the
  // derived override would not yet be in effect.
  virtual const char* Scene() const { return gs::kBossScene; }

  void SetUp() override {
    gs::content::RegisterAll();
    ASSERT_TRUE(sim.LoadScene(Scene()));
    sim.Step();  // the scene starts
  }

  FightManager* manager() { return eng::FindObjectOfType<FightManager>(); }
  Fighter* player() { return manager()->Player->GetComponent<Fighter>(); }
  FighterBoss* boss() { return manager()->Boss->GetComponent<FighterBoss>(); }
  FightHud hud() { return manager()->Hud(); }
  float enemy() { return hud().enemyBar->Current; }
  float health() { return hud().playerBar->Current; }

  // The fight starts 4.2 seconds in, so a limit of 5 leaves some slack.
  void RunUntilFight() { ASSERT_TRUE(sim.RunUntil([&] { return manager()->startGame; }, 5.0)); }
  // Waits for the attack window to open, then taps once.
  void Attack() {
    // A tap outside the window is ignored, so tapping without this wait would make the hit counts
    // depend on timing.
    ASSERT_TRUE(sim.RunUntil([&] { return player()->canClick; }, 1.0));
    sim.Tap({360.0f, 640.0f});
  }

  Sim sim;
};

TEST_F(BossFightTest, TheIntroShowsAtOneSecondAndTheFightBeginsAt4Point2) {
  FightManager* m = manager();
  ASSERT_NE(m, nullptr);
  int starts = 0;
  m->OnFightStartEvent.Add([&] { ++starts; });
  // Together with the next wait this brackets the one-second mark: hidden at 0.9, shown at 1.1.
  sim.RunSeconds(0.9);
  EXPECT_FALSE(Shown(m->_PanelUi.get()));
  sim.RunSeconds(0.2);
  EXPECT_TRUE(Shown(m->_PanelUi.get()));
  EXPECT_FALSE(m->startGame);
  // Taps before the fight do nothing.
  sim.Tap({360.0f, 640.0f});
  EXPECT_EQ(enemy(), 100.0f);
  // About 1.1 seconds have passed, so a limit of 4 more reaches past the start at 4.2.
  ASSERT_TRUE(sim.RunUntil([&] { return m->startGame; }, 4.0));
  EXPECT_NEAR(eng::Time::time, FightManager::kStartDelay, 0.05);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(Shown(m->FightPanel.get()));
  EXPECT_TRUE(Shown(hud().TapFastPanel));
  EXPECT_FALSE(Shown(m->_PanelUi.get())) << "the intro stays over the fight";
  EXPECT_TRUE(m->GetComponent<eng::AudioSource>()->isPlaying()) << "no fight music";
}

TEST_F(BossFightTest, TenAcceptedAttacksWinAndFinishHimShowsOnlyAtTheLastHit) {
  RunUntilFight();
  FighterBoss* b = boss();
  int ends = 0;
  manager()->OnFightEndEvent.Add([&] { ++ends; });
  for (int hit = 1; hit <= 10; ++hit) {
    Attack();
    // Each hit takes 10 from 100. These whole numbers are exact in float, so the bar can be
    // compared without a tolerance.
    const float expected = 100.0f - 10.0f * static_cast<float>(hit);
    ASSERT_EQ(enemy(), expected) << "hit " << hit;
    // Shown after the ninth (10 left), hidden again with the tenth.
    EXPECT_EQ(Shown(hud().FinishHim), hit == 9) << "hit " << hit;
    EXPECT_EQ(Triggers(b->Anim.get(), "Hit"), hit);
    EXPECT_EQ(manager()->IsGameOver, hit == 10);
  }
  EXPECT_EQ(Triggers(b->Anim.get(), "Death"), 1);
  EXPECT_FALSE(Shown(hud().FightUi));
  EXPECT_FALSE(Shown(hud().TapFastPanel));
  ASSERT_TRUE(b->shown);
  EXPECT_TRUE(b->shown->GetComponent<Gorgostomp::SimpleRotator>()->enabled()) << "no spin";
  EXPECT_TRUE(b->PoofFX->isPlaying());
  // Both later delays are measured from here: first kPoofToSkull until the model is hidden, then
  // kSkullToPanel until the panel appears.
  const double won = eng::Time::time;
  ASSERT_TRUE(sim.RunUntil([&] { return !b->shown->activeSelf(); }, 1.0));
  EXPECT_NEAR(eng::Time::time - won, FighterBoss::kPoofToSkull, 0.05);
  EXPECT_TRUE(b->SkullFX->isPlaying());
  // One more frame lets the skull become active before it is looked up.
  sim.Step();
  eng::GameObject* skull = sim.Find("Skull");
  ASSERT_NE(skull, nullptr);
  EXPECT_TRUE(skull->activeSelf()) << "no skull rises with the sparks";
  EXPECT_FALSE(Shown(hud().CompleteUI));
  ASSERT_TRUE(sim.RunUntil([&] { return Shown(hud().CompleteUI); }, 2.0));
  EXPECT_NEAR(eng::Time::time - won, FighterBoss::kPoofToSkull + FighterBoss::kSkullToPanel, 0.06);
  // The end event has fired once by the time the panel shows, not once per hit or per stage.
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(Shown(hud().EndUi));
  EXPECT_FALSE(skull->activeSelf()) << "the skull stays";
  // Taps after the win change nothing.
  sim.RunSeconds(0.7);
  sim.Tap({360.0f, 640.0f});
  EXPECT_EQ(enemy(), 0.0f);
}

TEST_F(BossFightTest, TapsInsideOneWindowCountOnce) {
  RunUntilFight();
  Attack();
  ASSERT_EQ(enemy(), 90.0f);
  // Two more taps long before the window opens again.
  ASSERT_LT(player()->timer, 0.2f);
  // The accepted tap has just reset the timer, so these two fall in the closed window: three taps
  // take 10, not 30.
  sim.Tap({300.0f, 600.0f});
  sim.Tap({400.0f, 700.0f});
  EXPECT_EQ(enemy(), 90.0f);
  // Attack waits for the next window, which shows that the ignored taps did not block it.
  Attack();
  EXPECT_EQ(enemy(), 80.0f);
}

// The boss's strike lands 0.5 s after it is made, even when the boss fell in between.
TEST_F(BossFightTest, AStrikeMadeBeforeTheBossFallsStillLands) {
  struct Case {
    const char* name;
    float healthBefore;
    float healthAfter;
  };
  // A strike takes 20, so 100 becomes 80 and 20 becomes 0. The second row checks that an empty bar
  // after the win does not turn it into a defeat.
  const Case cases[] = {{"a full bar", 100.0f, 80.0f}, {"the last 20", 20.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sim.LoadScene(gs::kBossScene));
    sim.Step();
    RunUntilFight();
    hud().playerBar->Current = c.healthBefore;
    // With 10 left, a single attack ends the fight.
    hud().enemyBar->Current = 10.0f;
    // The strike comes in the next frame; the killing attack a few frames later.
    ASSERT_TRUE(sim.RunUntil([&] { return player()->canClick; }, 1.0));
    // Filling the timer up to its delay makes the strike due in the next frame.
    boss()->timer = boss()->AttackDelay;
    sim.Step();
    EXPECT_EQ(Triggers(boss()->Anim.get(), "Attack"), 1);
    sim.Tap({360.0f, 640.0f});
    ASSERT_TRUE(manager()->IsGameOver);
    EXPECT_EQ(health(), c.healthBefore) << "the strike landed at once";
    // The strike was made a frame before the tap, so half a second from here is enough for it to
    // land.
    sim.RunSeconds(0.5);
    EXPECT_EQ(health(), c.healthAfter);
    // The fight was won first: it stays won.
    ASSERT_TRUE(sim.RunUntil([&] { return Shown(hud().CompleteUI); }, 2.0));
    EXPECT_FALSE(Shown(hud().EndUi));
  }
}

TEST_F(BossFightTest, FiveStrikesEmptyTheBarExactlyAndRetryComesBackFull) {
  // 100 - 20 five times in float is exactly 0, so the defeat's test for 0 is met.
  float bar = 100.0f;
  for (int i = 0; i < 5; ++i) bar -= FighterBoss::kDamage;
  EXPECT_EQ(bar, 0.0f);

  RunUntilFight();
  Fighter* p = player();
  std::vector<float> afterEach;
  ASSERT_TRUE(sim.RunUntil(
      [&] {
        // Runs each frame but stores a value only when it differs from the last one, leaving the
        // sequence of bar levels without repeats.
        if (afterEach.empty() || health() != afterEach.back()) afterEach.push_back(health());
        return Shown(hud().EndUi);
      },
      22.0));
  EXPECT_EQ(afterEach, (std::vector<float>{100.0f, 80.0f, 60.0f, 40.0f, 20.0f, 0.0f}));
  // The strikes come 4 seconds apart and the last lands half a second after it is made: 4.2 + 20 +
  // 0.5 = 24.7. Counted from the start of the fight that is 20.5, within the limit of 22 above.
  EXPECT_NEAR(eng::Time::time, FightManager::kStartDelay + 5 * 4.0 + 0.5, 0.1);
  EXPECT_TRUE(manager()->IsGameOver);
  EXPECT_FALSE(Shown(hud().FightUi));
  EXPECT_FALSE(Shown(hud().CompleteUI));
  EXPECT_EQ(Triggers(p->_anim.get(), "Die"), 1);
  // The test never taps, so the player must not have attacked.
  EXPECT_EQ(Triggers(p->_anim.get(), "Attack"), 0);
  // No more strikes once it is over.
  sim.RunSeconds(5.0);
  EXPECT_EQ(health(), 0.0f);

  ASSERT_TRUE(sim.ClickButton(Gorgostomp::kBossRetryButton));
  // The button's scene change needs frames to take effect. After it, p belongs to the old scene,
  // so the checks below go through the accessors.
  sim.Step(2);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, gs::kBossScene);
  EXPECT_EQ(health(), 100.0f);
  EXPECT_EQ(enemy(), 100.0f);
  EXPECT_FALSE(manager()->IsGameOver);
  EXPECT_FALSE(Shown(hud().EndUi));
  RunUntilFight();
}

TEST_F(BossFightTest, TheVictoryButtonTakesTheRunnerToItsNextLevel) {
  // The two counters are given different values to tell them apart: the scene index must move from
  // 4 to 5 while the level count stays at 7.
  eng::PlayerPrefs::SetInt("current_scene", 4);
  eng::PlayerPrefs::SetInt("current_scene_text", 7);
  RunUntilFight();
  for (int hit = 0; hit < 10; ++hit) Attack();
  ASSERT_TRUE(sim.RunUntil([&] { return Shown(hud().CompleteUI); }, 3.0));
  ASSERT_TRUE(sim.ClickButton(Gorgostomp::kBossContinueButton));
  sim.Step(2);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, gs::kRunnerScene);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene", -1), 5);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", -1), 7) << "the fight is not a level";
}

// "BossNo" moves on by one at each boss level (a count of levels one short of a multiple of
// 4), wraps after the fifth boss, and names the boss the fight shows.
TEST_F(BossFightTest, TheBossRotatesOverSuccessiveBossLevels) {
  struct Visit {
    int levelsDone;  // "current_scene_text" when the scene loads
    int bossNo;      // "BossNo" after it
  };
  // The boss moves on when levels done plus one divides by 4: 3 gives 4, so 0 becomes 1. At 19 the
  // fifth boss, number 4, wraps to 0. At 4 the sum is 5, so boss 1 stays.
  const Visit visits[] = {{3, 1}, {7, 2}, {11, 3}, {15, 4}, {19, 0}, {23, 1},
                          // Not a boss level (the scene is opened some other way): unchanged.
                          {4, 1}};
  // Set once before the loop: each row builds on the number left by the row before, so the order
  // of the rows matters.
  eng::PlayerPrefs::SetInt("BossNo", 0);
  for (const Visit& v : visits) {
    SCOPED_TRACE("levels done " + std::to_string(v.levelsDone));
    eng::PlayerPrefs::SetInt("current_scene_text", v.levelsDone);
    ASSERT_TRUE(sim.LoadScene(gs::kBossScene));
    sim.Step();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("BossNo", -1), v.bossNo);
    ASSERT_TRUE(boss()->shown);
    EXPECT_EQ(boss()->shown->name, "Boss_" + std::to_string(v.bossNo));
    int shown = 0;
    for (const auto& model : boss()->_bosses) shown += model->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(BossFightTest, ABrokenStoredBossFallsBackToTheFirst) {
  // One value below and one above the valid range of 0 to 4.
  for (const int stored : {-3, 9}) {
    eng::PlayerPrefs::SetInt("BossNo", stored);
    // Zero levels done is not a boss level, so the rotation does not step in and the fallback to 0
    // shows by itself.
    eng::PlayerPrefs::SetInt("current_scene_text", 0);
    ASSERT_TRUE(sim.LoadScene(gs::kBossScene));
    sim.Step();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("BossNo", -1), 0) << stored;
    ASSERT_TRUE(boss()->shown);
    EXPECT_EQ(boss()->shown->name, "Boss_0");
  }
}

TEST_F(BossFightTest, ThePlayerIsOneOfTheSkinsAndRecoilsFromAStrike) {
  Fighter* p = player();
  ASSERT_TRUE(p->shown);
  int shown = 0;
  for (const auto& model : p->_players) shown += model->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  // The fighter must drive the animator of the skin on show; otherwise its triggers would play on
  // a hidden model.
  EXPECT_EQ(p->_anim.get(), p->shown->GetComponent<eng::Animator>());
  RunUntilFight();
  // Forces a strike in the next frame instead of waiting out the boss's delay.
  boss()->timer = boss()->AttackDelay;
  sim.Step();
  // 0.15 s later it is pushed back and tilted, then home again.
  sim.RunSeconds(0.3);
  EXPECT_LT(p->shown->transform()->localPosition().z, -0.2f);
  EXPECT_TRUE(p->HitFX->isPlaying());
  sim.RunSeconds(0.3);
  EXPECT_NEAR(p->shown->transform()->localPosition().z, 0.0f, 1e-4f);
  EXPECT_NEAR(p->shown->transform()->localEulerAngles().magnitude(), 0.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// The transform mode's fight: the same rules on its own classes, a plainer defeat of the boss.

class DTBossFightTest : public BossFightTest {
 protected:
  // The tests of the base fixture are not repeated for this scene; only its helpers are inherited.
  const char* Scene() const override { return gs::kTransformBossScene; }
};

TEST_F(DTBossFightTest, TheSceneHoldsTheTwins) {
  // The accessors search by base type and return base pointers, so the casts are what prove that
  // the scene holds the derived classes.
  EXPECT_NE(dynamic_cast<Gorgostomp::DTFightManager*>(manager()), nullptr);
  EXPECT_NE(dynamic_cast<Gorgostomp::DTFighter*>(player()), nullptr);
  EXPECT_NE(dynamic_cast<Gorgostomp::DTFighterBoss*>(boss()), nullptr);
  EXPECT_EQ(boss()->_bosses.size(), 3u);
  EXPECT_NE(eng::FindObjectOfType<Gorgostomp::DTBossUi>(), nullptr);
  ASSERT_NE(hud().enemyBar, nullptr);
  ASSERT_NE(hud().playerBar, nullptr);
}

TEST_F(DTBossFightTest, TenAttacksWinWithoutRecoilOrSpinAndContinueLoadsTheTransformRunner) {
  RunUntilFight();
  FighterBoss* b = boss();
  ASSERT_TRUE(b->shown);
  eng::MeshRenderer* mesh = b->shown->GetComponentInChildren<eng::MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  // Kept from before the first hit, so that a flash that swaps the material would show up as a
  // difference.
  const auto material = mesh->sharedMaterial();
  double won = 0.0;
  for (int hit = 1; hit <= 10; ++hit) {
    Attack();
    // Overwritten at every hit, so after the loop it holds the time of the tenth, taken before the
    // three extra frames.
    won = eng::Time::time;
    EXPECT_EQ(enemy(), 100.0f - 10.0f * static_cast<float>(hit));
    EXPECT_EQ(Shown(hud().FinishHim), hit == 9) << "hit " << hit;
    // A recoil or flash would need a few frames to become visible.
    sim.Step(3);
    EXPECT_EQ(b->shown->transform()->localPosition().z, 0.0f) << "the boss recoiled";
    EXPECT_EQ(mesh->sharedMaterial(), material) << "the boss flashed";
  }
  EXPECT_EQ(Triggers(b->Anim.get(), "Hit"), 10);
  EXPECT_EQ(Triggers(b->Anim.get(), "Death"), 1);
  EXPECT_TRUE(manager()->IsGameOver);
  EXPECT_FALSE(Shown(hud().FightUi));
  ASSERT_TRUE(sim.RunUntil([&] { return Shown(hud().CompleteUI); }, 2.5));
  // There is no poof stage in this fight, so the panel follows the last hit after kSkullToPanel
  // alone.
  EXPECT_NEAR(eng::Time::time - won, FighterBoss::kSkullToPanel, 0.06);
  EXPECT_TRUE(b->shown->activeSelf()) << "the boss stays where it fell";
  ASSERT_TRUE(sim.ClickButton(Gorgostomp::kBossContinueButton));
  sim.Step(2);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, gs::kTransformScene);
}

TEST_F(DTBossFightTest, ADefeatRetriesTheTransformFight) {
  RunUntilFight();
  ASSERT_TRUE(sim.RunUntil([&] { return Shown(hud().EndUi); }, 22.0));
  EXPECT_EQ(health(), 0.0f);
  ASSERT_TRUE(sim.ClickButton(Gorgostomp::kBossRetryButton));
  sim.Step(2);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, gs::kTransformBossScene);
  EXPECT_EQ(health(), 100.0f);
  EXPECT_EQ(enemy(), 100.0f);
}

TEST_F(DTBossFightTest, ItsBossRotatesOverThreeOnTheTransformCount) {
  struct Visit {
    int transformLevelsDone;  // "current_scene_no_text"
    int bossNo1;
  };
  // The same rule of four over three bosses: 3 and 7 lead to bosses 1 and 2, 11 wraps to 0, and 15
  // gives 1 again. At 5 the sum is 6, so nothing moves.
  const Visit visits[] = {{3, 1}, {7, 2}, {11, 0}, {15, 1}, {5, 1}};
  eng::PlayerPrefs::SetInt("BossNo1", 0);
  eng::PlayerPrefs::SetInt("current_scene_text", 3);  // the main mode's count is not read
  for (const Visit& v : visits) {
    SCOPED_TRACE("transform levels done " + std::to_string(v.transformLevelsDone));
    eng::PlayerPrefs::SetInt("current_scene_no_text", v.transformLevelsDone);
    ASSERT_TRUE(sim.LoadScene(gs::kTransformBossScene));
    sim.Step();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("BossNo1", -1), v.bossNo1);
    ASSERT_TRUE(boss()->shown);
    EXPECT_EQ(boss()->shown->name, "Boss_" + std::to_string(v.bossNo1));
  }
  // The count of 3 set above would be a boss level in the main mode, so reading the wrong counter
  // or key would show here. A key never written reads as 0.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("BossNo", 0), 0) << "the main mode's boss moved";
}

// ---------------------------------------------------------------------------------------------
// The runner's fight panel and the random boss pick, outside any scene.

TEST(FightCompleteUiTest, ShowsAtTheLevelEndAndAsksForTheNextLevel) {
  Sim sim;
  eng::GameObject* panel = eng::GameObject::Create("FightComplete");
  auto* ui = panel->AddComponent<Gorgostomp::FightCompleteUi>();
  // Both events are static members of GameManager, so anything a test adds to them stays until it
  // is removed.
  ui->levelEnd = &Gorgostomp::GameManager::OnLevelEndEvent;
  ui->nextLevel = &Gorgostomp::GameManager::OnNextLevelLoad;
  sim.Step();
  // The panel hides itself at the start yet must keep listening, since the level's end has to show
  // it again.
  EXPECT_FALSE(panel->activeSelf());
  Gorgostomp::GameManager::OnLevelEndEvent.Invoke();
  EXPECT_TRUE(panel->activeSelf());
  int nextLevels = 0;
  const uint64_t id = Gorgostomp::GameManager::OnNextLevelLoad.Add([&] { ++nextLevels; });
  ui->LoadLevel();
  // The handler refers to a local counter, so it must leave the static event before this test
  // returns.
  Gorgostomp::GameManager::OnNextLevelLoad.Remove(id);
  EXPECT_EQ(nextLevels, 1);
  // A destroyed panel leaves the level manager's event.
  const size_t subscribed = Gorgostomp::GameManager::OnLevelEndEvent.count();
  // The removal is checked after the next frame, and against the earlier count rather than 0, so
  // other subscribers do not matter.
  eng::Object::Destroy(panel);
  sim.Step();
  EXPECT_EQ(Gorgostomp::GameManager::OnLevelEndEvent.count(), subscribed - 1);
}

TEST(BossSelectorTest, ShowsExactlyOneOfItsModels) {
  Sim sim;
  std::vector<int> picked(3, 0);
  for (int round = 0; round < 30; ++round) {
    std::vector<eng::GameObject*> models;
    Gorgostomp::BossSelector* selector = nullptr;
    // The selector's model list is filled inside the build, before it picks; its choice is checked
    // straight afterwards without a step.
    eng::BuildTree([&] {
      eng::GameObject* root = eng::GameObject::Create("Selector");
      selector = root->AddComponent<Gorgostomp::BossSelector>();
      for (int k = 0; k < 3; ++k) {
        models.push_back(eng::GameObject::Create("Model" + std::to_string(k), root->transform()));
        selector->Boss.emplace_back(models.back());
      }
    });
    ASSERT_GE(selector->i, 0);
    ASSERT_LT(selector->i, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(models[static_cast<size_t>(k)]->activeSelf(), k == selector->i);
    ++picked[static_cast<size_t>(selector->i)];
    // Each round removes its whole tree, so the next one starts without leftover models.
    eng::Object::Destroy(selector->gameObject());
    sim.Step();
  }
  // If the picks are even, the chance that some model is missed in all 30 rounds is about 3 *
  // (2/3)^30, or roughly 1 in 60,000.
  for (int n : picked) EXPECT_GT(n, 0) << "a model is never picked";
}

}  // namespace
