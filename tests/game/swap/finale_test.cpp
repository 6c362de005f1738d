// The swap finale on a small real scene: the pair stops at a finish line, the tap charge drains,
// the two shots hit the boss, the grade sets the knock-back, walls break on the way, and the
// score screen's buttons pay once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/swap_finale_build.h"
#include "game/core/progress.h"
#include "game/swap/boss.h"
#include "game/runner/scene_rule.h"
#include "game/swap/collsion_finale.h"
#include "game/swap/gm.h"
#include "game/swap/ui.h"
#include "tests/support/sim.h"

namespace {

using dino_swap::Boss;
using dino_swap::Collsion;
using dino_swap::GradeFor;
using dino_swap::TapChargeStep;
using dino_swap::UI;

// Every band is entered at its lower edge: 0.199 is still "ok" and 0.2 is already "good". A charge
// below 0 keeps the word "ok" but takes -4.4 instead of -1.21, so the word alone does not tell the
// distance. The last row is the ceiling: a charge just under 1 still takes a tap, and 1 + 0.176 -
// 0.0075 = 1.1685.
TEST(SwapGrade, EachBandGivesItsWordDistanceAndDuration) {
  struct Case {
    float v;
    std::string word;
    float z;
    float seconds;
  };
  const Case cases[] = {
      {-0.0075f, "ok", -4.4f, 0.8f},     {0.0f, "ok", -1.21f, 0.8f},
      {0.199f, "ok", -1.21f, 0.8f},      {0.2f, "good", 5.86f, 1.3f},
      {0.399f, "good", 5.86f, 1.3f},     {0.4f, "nice", 13.33f, 1.5f},
      {0.6f, "awesome", 20.88f, 2.0f},   {0.799f, "awesome", 20.88f, 2.0f},
      {0.8f, "perfect", 28.72f, 2.8f},   {1.1685f, "perfect", 28.72f, 2.8f},
  };
  for (const Case& c : cases) {
    const dino_swap::ShotGrade g = GradeFor(c.v);
    EXPECT_EQ(g.word, c.word) << "v " << c.v;
    EXPECT_FLOAT_EQ(g.distanceZ, c.z) << "v " << c.v;
    EXPECT_FLOAT_EQ(g.duration, c.seconds) << "v " << c.v;
  }
}

// A step adds 0.176 for a tap if the bar is below 1, then takes 0.0075 off if the result is above
// 0. That is why 0.005 ends at -0.0025 and then stays there: the drain stops once the value is no
// longer positive.
TEST(SwapGrade, TheChargeRisesPerTapAndDrainsOnePastZero) {
  EXPECT_FLOAT_EQ(TapChargeStep(0.0f, false), 0.0f) << "an empty bar stays empty";
  EXPECT_FLOAT_EQ(TapChargeStep(0.0f, true), 0.176f - 0.0075f);
  EXPECT_FLOAT_EQ(TapChargeStep(1.0f, true), 1.0f - 0.0075f) << "a full bar takes no more";
  EXPECT_FLOAT_EQ(TapChargeStep(0.005f, false), 0.005f - 0.0075f) << "it ends one step below 0";
  EXPECT_FLOAT_EQ(TapChargeStep(-0.0025f, false), -0.0025f);
  // Five taps in a row, each held three frames, reach "perfect" only with little drain between.
  float v = 0.0f;
  // One round is worth 0.176 - 3 * 0.0075 = 0.1535, so five rounds give 0.7675, just under the 0.8
  // of "perfect". The sixth tap adds 0.1685 and lands on 0.936.
  for (int tap = 0; tap < 5; ++tap) {
    v = TapChargeStep(v, true);
    v = TapChargeStep(v, false);
    v = TapChargeStep(v, false);
  }
  EXPECT_EQ(std::string(GradeFor(v).word), "awesome") << v;
  v = TapChargeStep(v, true);
  EXPECT_EQ(std::string(GradeFor(v).word), "perfect") << v;
}

// The next number is level + 1 while that stays below the template count, otherwise 2, not 0. With
// 5 templates 3 goes to 4, but 4 would give 5 and wraps. A count of 0 wraps from any level in the
// table.
TEST(SwapNextLevel, WrapsToTwoAtTheTemplateCount) {
  struct Case {
    int level, templates, next;
  };
  const Case cases[] = {{0, 5, 1}, {3, 5, 4}, {4, 5, 2}, {9, 5, 2}, {0, 0, 2}, {5, 0, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(UI::NextLevelNumber(c.level, c.templates), c.next)
        << c.level << " of " << c.templates;
  }
}

constexpr const char* kScene = "SwapFinaleFixture";

// A camera, the swap UI, a pair standing on a finish line and a boss track 10 m ahead with walls
// at 3, 6 and 9 m. No run manager: nothing moves the pair, so the finale starts at once.
void BuildFixture() {
  eng::GameObject* camera = eng::GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->transform()->SetPosition({0.0f, 6.0f, -8.0f});
  camera->AddComponent<eng::Camera>();

  eng::GameObject* canvas = eng::GameObject::Create("Canvas");
  eng::RectTransform::Of(canvas);
  canvas->AddComponent<eng::Canvas>();
  gs::content::BuildSwapUi(canvas->transform());

  eng::GameObject* follower = eng::GameObject::Create("Follower");
  eng::GameObject* pair = eng::GameObject::Create("Pair", follower->transform());
  eng::GameObject* track = eng::GameObject::Create("BossTrack");
  track->transform()->SetPosition({0.0f, 0.0f, 10.0f});
  dino_swap::SwapLevelTemplate level;
  // The same 10 as the track's z above; the two are set separately and have to be changed
  // together.
  level.bossGap = 10.0f;
  level.walls = {{3.0f}, {6.0f}, {9.0f}};
  gs::content::BuildSwapFinale(pair->transform(), track->transform(), level);

  eng::GameObject* line = eng::GameObject::Create("FinishLine");
  // The line stays at the origin, where the pair stands too, so they overlap from the first step.
  line->tag = "FinishLine";
  auto* box = line->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = {20.0f, 4.0f, 2.0f};
}

class SwapFinale : public ::testing::Test {
 protected:
  // The balance is set before the scene loads, because the score screen's "100" and the payouts of
  // 121 and 142 all count from it. The three checks end a test early, since the tests use these
  // pointers without looking.
  void SetUp() override {
    eng::SceneManager::Register(kScene, BuildFixture);
    gs::progress::SetBalance(100);
    ASSERT_TRUE(sim.LoadScene(kScene));
    sim.Step();
    ASSERT_NE(ui(), nullptr);
    ASSERT_NE(finale(), nullptr);
    ASSERT_NE(boss(), nullptr);
  }
  // The three getters search again at each call instead of keeping a pointer, because pressing
  // NEXT may take the scene and its objects away.
  static UI* ui() { return UI::Current(); }
  static Collsion* finale() { return Collsion::Find(); }
  static Boss* boss() { return Boss::Find(); }
  float bossZ() const { return boss()->transform()->localPosition().z; }

  // Taps through the whole charge window (or not at all), then waits for the score screen.
  void PlayFinale(bool tap) {
    // The wait has to come first: before the window opens StartTapRoutine is still false, and the
    // tap loop would end without one tap.
    ASSERT_TRUE(sim.RunUntil([] { return finale()->StartTapRoutine; }, 1.0));
    if (tap) {
      while (finale()->StartTapRoutine) sim.Tap({360.0f, 640.0f});
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(sim.RunUntil([] { return finale()->shotStarted(); }, 6.0)) << "the shots hit";
    ASSERT_TRUE(sim.RunUntil([] { return ui()->CompleteUI->activeSelf(); }, 6.0));
    sim.RunSeconds(3.5);  // the count-up
  }

  Sim sim;
};

// The charge stays at 0, so the boss stops at -1.21, short of the first wall at 3. Points are
// multiplied by broken walls: 7 * 0 pays nothing.
TEST_F(SwapFinale, NoTapsGiveOkAndAShortKnockBackThatBreaksNothing) {
  ui()->IncreasePoints(7);
  PlayFinale(false);
  EXPECT_EQ(finale()->grade(), "ok");
  EXPECT_FLOAT_EQ(ui()->timerInitvalue, 0.0f);
  EXPECT_NEAR(bossZ(), -1.21f, 1e-3f);
  EXPECT_EQ(boss()->TileCount, 0);
  EXPECT_EQ(ui()->RewardValue, 0);
  EXPECT_EQ(ui()->GradeText->text, "OK!");
}

TEST_F(SwapFinale, FastTapsKnockTheBossThroughThreeWallsForSevenGemsTimesThree) {
  ui()->IncreasePoints(7);
  EXPECT_EQ(ui()->HudPointText->text, "7");
  PlayFinale(true);
  EXPECT_EQ(finale()->grade(), "perfect");
  EXPECT_EQ(ui()->GradeText->text, "PERFECT!");
  // 28.72 lies past the walls at 3, 6 and 9, hence three tiles and 7 * 3 = 21, doubled to 42 for
  // the ad.
  EXPECT_NEAR(bossZ(), 28.72f, 1e-3f);
  EXPECT_EQ(boss()->TileCount, 3);
  EXPECT_EQ(boss()->multiply, 21);
  EXPECT_EQ(ui()->RewardValue, 21);
  EXPECT_EQ(ui()->RewardMultiplyValue, 42);
  EXPECT_EQ(ui()->NormalCoin->text, "21") << "the count-up ends on the reward";
  EXPECT_EQ(ui()->Multiplied->text, "42");
  // Still the starting balance: the reward is paid by a button, not by reaching the screen.
  EXPECT_EQ(ui()->PointText->text, "100");
}

TEST_F(SwapFinale, NextPressedTwicePaysOnceAndStoresLevelTwoWithoutTemplates) {
  ui()->IncreasePoints(7);
  PlayFinale(true);
  ASSERT_TRUE(sim.ClickButton("NextButton"));
  // The second press comes before any step, while the same UI is still there. Paying twice would
  // give 142 instead of 121.
  ui()->NextPressed();
  sim.Step(2);
  EXPECT_EQ(gs::progress::Balance(), 121);
  EXPECT_EQ(gs::progress::SwapLevel(), 2) << "no template list: the next level is 2";
  EXPECT_EQ(gs::progress::CurrentScene(), 0) << "the runner's level is untouched";
}

TEST_F(SwapFinale, MultiplyAnsweredAfterNextPaysOnlyOnce) {
  ui()->IncreasePoints(7);
  PlayFinale(true);
  // The ad's answer arrives a frame later; NEXT in between has paid and left.
  ASSERT_TRUE(sim.ClickButton("RewardAdBtn"));
  ui()->MultiplyPressed();
  ui()->NextPressed();
  sim.Step(3);
  ui()->OnRewardedAdClosed(true);
  sim.Step(2);
  EXPECT_EQ(gs::progress::Balance(), 121);
}

// The doubled reward is paid alone, 100 + 42 = 142; adding the plain 21 from NEXT or the cross
// would make it 163.
TEST_F(SwapFinale, ARewardedMultiplyPaysDoubleOnceHoweverOftenItIsAnswered) {
  ui()->IncreasePoints(7);
  PlayFinale(true);
  ui()->OnRewardedAdClosed(true);
  ui()->OnRewardedAdClosed(true);
  ui()->NextPressed();
  ui()->LevelCompleteCrossCallBack();
  sim.Step(10);
  EXPECT_EQ(gs::progress::Balance(), 142);
  EXPECT_EQ(gs::progress::SwapLevel(), 2);
  // Passes when the UI or its button is gone as well as when the button is merely hidden.
  EXPECT_FALSE(ui() && ui()->NextButton && ui()->NextButton->gameObject()->activeSelf());
}

}  // namespace

namespace {

// The real scene "Swap Dino": the pair is put just before its finish line and runs into it.
TEST(SwapFinaleScene, TheRealSceneStopsAtTheFinishTapsAndShowsTheScoreScreen) {
  Sim sim;
  gs::content::RegisterAll();
  gs::progress::SetBalance(50);
  ASSERT_TRUE(sim.LoadScene(gs::kSwapScene));
  sim.Step(2);
  UI* ui = UI::Current();
  ASSERT_NE(ui, nullptr);
  dino_swap::GM* gm = dino_swap::GM::Current();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(sim.ClickButton("StartBtn"));
  sim.Step(2);
  ASSERT_TRUE(gm->StartGame);
  ui->IncreasePoints(5);
  // Leaves 3 units to run, so the trigger is crossed by real movement; the max keeps a short level
  // from starting at a negative distance.
  gm->p->distanceTravelled = std::max(0.0f, gm->level.finishAt - 3.0f);
  ASSERT_TRUE(sim.RunUntil([&] { return gm->GameEnd; }, 5.0)) << "the finish line";
  ASSERT_TRUE(sim.RunUntil([] { return Collsion::Find()->StartTapRoutine; }, 2.0));
  ASSERT_TRUE(sim.RunUntil([&] { return ui->TapFastPanel->activeSelf(); }, 2.0));
  while (Collsion::Find()->StartTapRoutine) sim.Tap({360.0f, 640.0f});
  ASSERT_TRUE(sim.RunUntil([] { return Collsion::Find()->shotStarted(); }, 8.0)) << "shots hit";
  ASSERT_TRUE(sim.RunUntil([&] { return ui->CompleteUI->activeSelf(); }, 7.0));
  EXPECT_EQ(Collsion::Find()->grade(), "perfect");
  EXPECT_EQ(Boss::Find()->TileCount, static_cast<int>(gm->level.walls.size()));
  EXPECT_EQ(ui->RewardValue, 5 * static_cast<int>(gm->level.walls.size()));
  sim.RunSeconds(3.5);
  // Copied before the click, as the UI may not outlive the steps after it.
  const int reward = ui->RewardValue;
  ASSERT_TRUE(sim.ClickButton("NextButton"));
  sim.Step(3);
  EXPECT_EQ(gs::progress::Balance(), 50 + reward);
  // With the shipped templates loaded, level 0 moves on to 1, unlike the fixture, where an empty
  // list gives 2.
  EXPECT_EQ(gs::progress::SwapLevel(), 1);
}

}  // namespace
