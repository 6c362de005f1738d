// The runner's level-end screens: the spin meter's zones and needle, the three payout paths, the
// scene chosen after the next button, the unlock panel and board gates, and the failure screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/ads_bot.h"
#include "game/ads/rewarded_flow.h"
#include "game/content/content.h"
#include "game/content/end_screens.h"
#include "game/content/unlock_panels.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/screens/end_scene.h"
#include "game/runner/screens/end_screens_bot.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/screens/level_fail.h"
#include "game/runner/screens/spin_meter.h"
#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_end_scene.h"
#include "game/runner/transform/dt_level_events.h"
#include "game/runner/transform/dt_level_fail.h"
#include "game/runner/transform/dt_level_progress.h"
#include "game/ui/pg_board.h"
#include "game/ui/unlock_panel.h"
#include "platform/ads/ads.h"
#include "tests/support/ads.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::CurrencySlot;
using Gorgostomp::LevelCompleteUi;
using Gorgostomp::LevelFailUI;
using Gorgostomp::SpinMeterLevelComplete;
using Gorgostomp::StorageManager;

constexpr int kReward = 40;
constexpr int kBalance = 100;

class LevelEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real ad network, fast and always filling (a test may change a key before Open).
    eng::Settings::Clear();
    gs::testing::FastNetwork();
    eng::SceneManager::Register("LevelEndTest", [] {
      eng::GameObject* canvas = eng::GameObject::Create("Canvas");
      eng::RectTransform::Of(canvas);
      canvas->AddComponent<eng::Canvas>();
      eng::GameObject* hud = eng::GameObject::Create("Hud", canvas->transform());
      eng::RectTransform::Of(hud)->Stretch();
      eng::GameObject* slotGo = eng::GameObject::Create("CurrencySlot", hud->transform());
      auto* slot = slotGo->AddComponent<CurrencySlot>();
      slot->_currencyText = slotGo->AddComponent<eng::Text>();
      gs::content::BuildLevelEndScreens(hud->transform(), nullptr);
    });
    // The scenes the screens move on to: empty, so a load can be seen by name.
    for (const char* name : {"Gorgostomp", "Boss", "DinoTransform"}) {
      eng::SceneManager::Register(name, [] {});
    }
  }
  // Loads the screens with the given counters, then ends the level with the run reward kReward.
  void Open(int sceneText = 0, int currentScene = 0) {
    eng::PlayerPrefs::SetInt("current_scene_text", sceneText);
    eng::PlayerPrefs::SetInt("current_scene", currentScene);
    StorageManager::SaveTotalCoin(kBalance);
    ASSERT_TRUE(sim.LoadScene("LevelEndTest"));
    sim.Step();
    // The ad stack, as the loader scene leaves it (made once; it outlives the scene loads). An
    // ad an earlier case left up (the next button's interstitial) is watched out first.
    if (gs::testing::AdOnScreen()) {
      ASSERT_TRUE(gs::testing::WatchToEnd(sim));
    }
    if (waitForVideo) {
      ASSERT_TRUE(gs::testing::StartAds(sim));
    } else {
      gs::testing::BuildAds();
      sim.RunSeconds(1.0);
    }
    screen = eng::FindObjectOfType<LevelCompleteUi>(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    StorageManager::Instance()->RewardValue = kReward;
    Gorgostomp::GameManager::OnLevelEndEvent.Invoke();
    sim.Step();
    meter = eng::FindObjectOfType<SpinMeterLevelComplete>();
    ASSERT_NE(meter, nullptr);
  }

  void SetNeedle(float degrees) {
    eng::DOTween::KillAll();
    meter->indicator->SetLocalEulerAngles({0.0f, 0.0f, degrees});
  }

  // The bot in the input system now (AutoplayBot::Attach), or null.
  static gs::app::AutoplayBot* Bot() {
    eng::InputSystem* input = eng::InputSystem::Current();
    return input ? dynamic_cast<gs::app::AutoplayBot*>(input->backend()) : nullptr;
  }

  Sim sim;
  bool waitForVideo = true;  // Open waits for a network video to be ready
  LevelCompleteUi* screen = nullptr;
  SpinMeterLevelComplete* meter = nullptr;
};

TEST_F(LevelEndTest, ZonesAtTheirExactBoundaries) {
  Open();
  struct Case {
    float angle;
    int multiplier;
  };
  const std::vector<Case> cases = {
      {90.0f, 2}, {75.0f, 2},  {60.0f, 2},  {59.9f, 3},  {25.0f, 3},  {24.9f, 5},
      {0.0f, 5},  {-25.0f, 5}, {-25.1f, 3}, {-60.0f, 3}, {-60.1f, 2}, {-90.0f, 2},
  };
  for (const Case& c : cases) {
    SetNeedle(c.angle);
    EXPECT_EQ(meter->GetCurrentMultiplier(), c.multiplier) << "angle " << c.angle;
    EXPECT_EQ(meter->_currentRewardMultiplier, c.multiplier) << "angle " << c.angle;
  }
  // Outside -90..90 the last multiplier stays.
  SetNeedle(0.0f);
  ASSERT_EQ(meter->GetCurrentMultiplier(), 5);
  for (float outside : {120.0f, -120.0f, 180.0f, 90.5f}) {
    SetNeedle(outside);
    EXPECT_EQ(meter->GetCurrentMultiplier(), 5) << "angle " << outside;
  }
}

TEST_F(LevelEndTest, NeedleSweepsToMinusNinetyAndBackAndTheShownRewardFollows) {
  Open();
  // One frame into the sweep: just left its rest angle of +90.
  EXPECT_GT(meter->NeedleAngle(), 60.0f);
  EXPECT_LT(meter->NeedleAngle(), 90.0f);
  EXPECT_FALSE(meter->rewardSystem2X->activeSelf());
  // Game time, not wall time: one second of frames reaches the far end.
  sim.RunSeconds(1.0);
  EXPECT_NEAR(meter->NeedleAngle(), -90.0f, 6.0f);
  EXPECT_EQ(meter->txtRewardValue->text, std::to_string(kReward * 2));
  sim.RunSeconds(1.0);
  EXPECT_NEAR(meter->NeedleAngle(), 90.0f, 6.0f);
  // Mid-sweep the needle passes through the x5 zone, and the text shows it.
  const std::string five = std::to_string(kReward * 5);
  EXPECT_TRUE(sim.RunUntil([&] { return meter->txtRewardValue->text == five; }, 1.5));
}

TEST_F(LevelEndTest, ScreenPaysTheRewardOnOpen) {
  Open();
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  EXPECT_EQ(screen->_currencyText->text, std::to_string(kReward));
  EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward);
  EXPECT_EQ(eng::FindObjectOfType<CurrencySlot>()->_currencyText->text,
            std::to_string(kBalance + kReward));
}

TEST_F(LevelEndTest, WatchAdPaysByTheNeedleAtTheTap) {
  enum class Watch { ToTheEnd, CloseEarly };
  struct Case {
    const char* name;
    Watch watch;
    float needle;
    int balanceAfter;
  };
  const std::vector<Case> cases = {
      {"earned x5", Watch::ToTheEnd, 0.0f, kBalance + kReward + 5 * kReward},
      {"earned x3", Watch::ToTheEnd, 40.0f, kBalance + kReward + 3 * kReward},
      {"earned x2", Watch::ToTheEnd, -75.0f, kBalance + kReward + 2 * kReward},
      {"closed early", Watch::CloseEarly, 0.0f, kBalance + 2 * kReward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(/*sceneText=*/0);
    SetNeedle(c.needle);
    ASSERT_TRUE(sim.ClickButton("btnWatchAd"));
    EXPECT_EQ(Morvik::AdViewer::instance().adSource, "DefaultAdSource");
    ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
    EXPECT_EQ(plat::ads::AdNetwork::Screen().format, plat::ads::Format::Rewarded);
    // While the ad is up nothing is paid, and a second tap claims nothing more.
    EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward);
    sim.ClickButton("btnWatchAd");
    if (c.watch == Watch::ToTheEnd) {
      ASSERT_TRUE(gs::testing::WatchToEnd(sim));
    } else {
      sim.RunSeconds(0.5);
      ASSERT_TRUE(gs::testing::CloseAd(sim));
    }
    const eng::Ref<LevelCompleteUi> alive(screen);
    ASSERT_TRUE(sim.RunUntil([] { return !Morvik::AdViewer::instance().busy(); }, 2.0));
    // The answer hides the buttons (no second claim); an earned one pays 0.1 s later, so the
    // screen is still up to be seen.
    if (c.watch == Watch::ToTheEnd) {
      ASSERT_TRUE(alive);
    }
    if (alive) {
      EXPECT_FALSE(alive->RewardAdBtn->gameObject()->activeSelf());
      EXPECT_FALSE(alive->NextButton->gameObject()->activeSelf());
    }
    sim.RunSeconds(0.3);
    EXPECT_EQ(StorageManager::GetTotalCoin(), c.balanceAfter);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), 1);
    // Count 1, level 2: the next runner level; the unlock panel is not on this path.
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Gorgostomp");
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene", 0), 1);
    EXPECT_FALSE(gs::testing::AdOnScreen());
  }
}

// With no network fill the cross-promotion ad stands in, and it rewards after its countdown.
TEST_F(LevelEndTest, WithNoFillTheCrossPromotionPays) {
  eng::Settings::Set("ads.network.fill_rate", "0");
  waitForVideo = false;
  Open(/*sceneText=*/0);
  SetNeedle(40.0f);
  ASSERT_TRUE(sim.ClickButton("btnWatchAd"));
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
  EXPECT_FALSE(plat::ads::AdNetwork::Screen().showing);
  // Its close button comes only after the countdown; until then the ad cannot be closed.
  EXPECT_FALSE(gs::testing::CloseAd(sim));
  ASSERT_TRUE(gs::testing::WatchToEnd(sim));
  ASSERT_TRUE(sim.RunUntil(
      [] { return eng::SceneManager::GetActiveScene().name == "Gorgostomp"; }, 2.0));
  EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward + 3 * kReward);
}

// The answer may come after the screen is gone (here the level loads under the ad): it is
// dropped, and nothing is paid twice.
TEST_F(LevelEndTest, AnAnswerAfterTheScreenIsGoneIsDropped) {
  Open(/*sceneText=*/0);
  SetNeedle(0.0f);
  ASSERT_TRUE(sim.ClickButton("btnWatchAd"));
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
  ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
  EXPECT_EQ(eng::FindObjectOfType<LevelCompleteUi>(true), nullptr);
  ASSERT_TRUE(gs::testing::WatchToEnd(sim));
  ASSERT_TRUE(sim.RunUntil([] { return !Morvik::AdViewer::instance().busy(); }, 2.0));
  sim.RunSeconds(0.3);
  EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), 0);
}

TEST_F(LevelEndTest, NextButtonPicksTheSceneByTheLevelCount) {
  struct Case {
    int countBefore;
    const char* scene;
    gs::SceneStep step;
  };
  const std::vector<Case> cases = {
      {1, "DinoTransform", gs::SceneStep::Transform},
      {2, "Boss", gs::SceneStep::Boss},
      {4, "DinoTransform", gs::SceneStep::Transform},
      {11, "Gorgostomp", gs::SceneStep::NextRunnerLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countBefore);
    Open(c.countBefore);
    ASSERT_TRUE(sim.ClickButton("btnNext"));
    // Every next tap asks for an interstitial, and one is ready: it is up at once.
    EXPECT_TRUE(gs::testing::WaitForAdOnScreen(sim, 0.5));
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), c.countBefore + 1);
    EXPECT_EQ(screen->step(), c.step);
    EXPECT_FALSE(eng::GameObject::Find("Content"));
    sim.Step();
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name, c.scene);
    // Only the next path paid R, once.
    EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward);
    const plat::ads::OnScreen ad = plat::ads::AdNetwork::Screen();
    EXPECT_TRUE(ad.showing && ad.format == plat::ads::Format::Interstitial);
    EXPECT_TRUE(gs::testing::WatchToEnd(sim));
  }
}

TEST_F(LevelEndTest, UnlockPanelFromTheRemoteStartLevelOn) {
  Open(0, /*currentScene=*/0);
  int opened = 0;
  screen->openUnlockPanel = [&](std::function<void()>) { ++opened; };
  ASSERT_TRUE(sim.ClickButton("btnNext"));
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(screen->loaded());

  Open(0, /*currentScene=*/1);
  std::function<void()> done;
  screen->openUnlockPanel = [&](std::function<void()> completion) {
    ++opened;
    done = std::move(completion);
  };
  ASSERT_TRUE(sim.ClickButton("btnNext"));
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(screen->loaded());
  ASSERT_TRUE(done);
  done();
  EXPECT_TRUE(screen->loaded());
  sim.Step();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Gorgostomp");
}

// The builder wires the HUD's unlock panel: the next level loads only once the panel is done.
TEST_F(LevelEndTest, UnlockPanelThroughTheHudHoldsTheLevelUntilItsNext) {
  eng::SceneManager::Register("LevelEndHud", [] {
    eng::GameObject* canvas = eng::GameObject::Create("Canvas");
    eng::RectTransform::Of(canvas);
    canvas->AddComponent<eng::Canvas>();
    auto* ui = eng::GameObject::Create("UiManager")->AddComponent<Gorgostomp::UiManager>();
    eng::GameObject* overlay = eng::GameObject::Create("CanvasOverlay640");
    eng::RectTransform::Of(overlay);
    overlay->AddComponent<eng::Canvas>()->sortingOrder = 20;
    ui->canvasOverlay640 = overlay;
    ui->panelGameEndItemUnlockPrefab = {"UnlockPanel", [] { return gs::content::UnlockPanel(); }};
    ui->unlockPanelInit = &Gorgostomp::UnlockItemWithPercentage::InitOnPanel;
    gs::content::BuildLevelEndScreens(canvas->transform(), ui);
  });
  eng::PlayerPrefs::SetInt("current_scene_text", 0);
  eng::PlayerPrefs::SetInt("current_scene", 1);
  ASSERT_TRUE(sim.LoadScene("LevelEndHud"));
  sim.Step();
  Gorgostomp::GameManager::OnLevelEndEvent.Invoke();
  sim.Step();
  auto* shown = eng::FindObjectOfType<LevelCompleteUi>();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(sim.ClickButton("btnNext"));
  sim.Step();
  EXPECT_FALSE(shown->loaded());
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "LevelEndHud");
  ASSERT_TRUE(sim.RunUntil([&] { return sim.ClickButton("btnUnlockNext"); }, 6.0));
  EXPECT_TRUE(shown->loaded());
  sim.Step();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Gorgostomp");
}

TEST_F(LevelEndTest, BoardOpensAtLevelEndWithThreeKeysOnly) {
  struct Case {
    int keys;
    int opens;
  };
  for (const Case& c : std::vector<Case>{{2, 0}, {3, 1}}) {
    Gorgostomp::PgBoardLoader::instance().openCount = 0;
    Gorgostomp::PGBoard::setUnlockedKeysAmount(c.keys);
    Open();
    EXPECT_EQ(Gorgostomp::PgBoardLoader::instance().openCount, c.opens) << c.keys << " keys";
  }
  eng::PlayerPrefs::DeleteKey("puzzleGameUnlockedKeysAmount");
  EXPECT_EQ(Gorgostomp::PGBoard::getUnlockedKeysAmount(), 2);
  Gorgostomp::PGBoard::addUnlockedKeysAmount(5);
  EXPECT_TRUE(Gorgostomp::PGBoard::isUnlockedKeysFulled());
}

TEST_F(LevelEndTest, FailScreenShowsOnFailureAndRetries) {
  Open();
  auto* fail = eng::FindObjectOfType<LevelFailUI>(true);
  ASSERT_NE(fail, nullptr);
  EXPECT_FALSE(fail->gameObject()->activeSelf());
  Gorgostomp::GameManager::OnLevelFailEvent.Invoke();
  EXPECT_TRUE(fail->gameObject()->activeSelf());
  // Once hidden again it no longer listens.
  fail->gameObject()->SetActive(false);
  Gorgostomp::GameManager::OnLevelFailEvent.Invoke();
  EXPECT_FALSE(fail->gameObject()->activeSelf());
  fail->gameObject()->SetActive(true);
  ASSERT_TRUE(sim.ClickButton("btnRetry"));
  sim.Step();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Gorgostomp");
}

TEST_F(LevelEndTest, CurrencySlotFollowsTheRun) {
  Open();
  auto* slot = eng::FindObjectOfType<CurrencySlot>();
  Gorgostomp::GameManager::OnGameStartEvent.Invoke();
  EXPECT_EQ(slot->_currencyText->text, "0");
  Gorgostomp::GameManager::OnLevelEndEvent.Invoke();
  EXPECT_EQ(slot->_currencyText->text, std::to_string(StorageManager::GetTotalCoin()));
}

// The trace line of each path carries R, the multiplier used and the whole payout.
TEST_F(LevelEndTest, PayoutIsTraced) {
  TempDir dir("gs-level-end");
  const std::string path = dir.file("trace.jsonl");
  ASSERT_TRUE(eng::Trace::Open(path));
  Open(/*sceneText=*/2);
  SetNeedle(0.0f);
  ASSERT_TRUE(sim.ClickButton("btnWatchAd"));
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
  ASSERT_TRUE(gs::testing::WatchToEnd(sim));
  sim.RunSeconds(0.3);
  eng::Trace::Close();
  const auto ends = gs::testing::ReadTrace(path).Game("level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].value("reward", 0), 40);
  EXPECT_EQ(ends[0].value("multiplier", 0), 5);
  EXPECT_EQ(ends[0].value("payout", 0), 240);
  EXPECT_EQ(ends[0].value("next", ""), "boss");
}

// The real runner scene: Retry replays the same level template with the counters untouched;
// Next counts the level and moves on to the following template.
TEST(LevelEndInTheRunner, RetryReplaysTheSameLevelAndNextMovesOn) {
  struct Case {
    const char* name;
    bool win;
    const char* button;
    int sceneAfter;      // "current_scene"
    int sceneTextAfter;  // "current_scene_text"
    const char* templateAfter;
  };
  const std::vector<Case> cases = {
      {"retry", false, "btnRetry", 1, 0, "102"},
      {"next", true, "btnNext", 2, 1, "103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim sim({.content = gs::content::RegisterAll});
    TempDir dir("gs-level-end-runner");
    const std::string path = dir.file("trace.jsonl");
    eng::PlayerPrefs::SetInt("current_scene", 1);
    eng::PlayerPrefs::SetInt("current_scene_text", 0);
    ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
    sim.Step(2);
    ASSERT_NE(Gorgostomp::GameManager::Instance.get(), nullptr);
    ASSERT_EQ(Gorgostomp::GameManager::Instance->currentLevelId(), "102");
    ASSERT_TRUE(eng::Trace::Open(path));
    ASSERT_TRUE(sim.ClickButton("btnPlay"));
    sim.Step();
    if (c.win) {
      Gorgostomp::GameManager::Instance->GameEndUi();
    } else {
      Gorgostomp::GameManager::Instance->LevelFail();
    }
    sim.Step();
    ASSERT_TRUE(sim.ClickButton(c.button));
    // A win shows the unlock panel first; its next button leads on once the fill is done.
    if (c.win) {
      ASSERT_TRUE(sim.RunUntil([&] { return sim.ClickButton("btnUnlockNext"); }, 6.0));
    }
    sim.Step(2);
    eng::Trace::Close();

    const gs::testing::Trace trace = gs::testing::ReadTrace(path);
    const auto scenes = trace.Of("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].value("name", ""), "Gorgostomp");
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene", -1), c.sceneAfter);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", -1), c.sceneTextAfter);
    ASSERT_NE(Gorgostomp::GameManager::Instance.get(), nullptr);
    EXPECT_EQ(Gorgostomp::GameManager::Instance->currentLevelId(), c.templateAfter);
  }
}

TEST(DTLevelProgress, FillIsTheInverseInterpolationBetweenFPlusTwoAndZero) {
  struct Case {
    float distance;
    float full;
    float fill;
  };
  const std::vector<Case> cases = {
      {100.0f, 100.0f, 2.0f / 102.0f},  // the start: a little above empty
      {102.0f, 100.0f, 0.0f},
      {150.0f, 100.0f, 0.0f},  // behind the start: clamped
      {51.0f, 100.0f, 0.5f},
      {0.0f, 100.0f, 1.0f},  // at the finish line
      {0.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Gorgostomp::DTLevelProgressInGame::FillFor(c.distance, c.full), c.fill, 1e-5f)
        << c.distance << " of " << c.full;
  }
}

TEST_F(LevelEndTest, TransformScreensShowOnTheirEventsAndPayTheRun) {
  Open();
  eng::GameObject* root = eng::GameObject::Create("DTScreens");
  eng::GameObject* failGo = eng::GameObject::Create("DTFail", root->transform());
  auto* fail = failGo->AddComponent<Gorgostomp::DTLevelFailUi>();
  eng::GameObject* barGo = eng::GameObject::Create("DTProgress", root->transform());
  auto* bar = barGo->AddComponent<Gorgostomp::DTLevelProgressInGame>();
  bar->_fillImage = barGo->AddComponent<eng::Image>();
  bar->Player = eng::GameObject::Create("DTPlayer")->transform();
  bar->FinishLine = eng::GameObject::Create("DTFinish")->transform();
  bar->FinishLine->SetPosition({0.0f, 0.0f, 50.0f});
  eng::GameObject* endGo = eng::GameObject::Create("DTEnd", root->transform());
  auto* end = endGo->AddComponent<Gorgostomp::DTEndSceneUI>();
  end->runReward = [] { return 25; };
  const int before = StorageManager::GetTotalCoin();
  sim.Step();
  EXPECT_EQ(StorageManager::GetTotalCoin(), before + 25);
  EXPECT_FALSE(failGo->activeSelf());
  EXPECT_FALSE(barGo->activeSelf());
  EXPECT_FLOAT_EQ(bar->_fullDis, 50.0f);

  Gorgostomp::DTLevelEvents::OnGameStartEvent.Invoke();
  EXPECT_TRUE(barGo->activeSelf());
  bar->Player->SetPosition({0.0f, 0.0f, 24.0f});  // d = 26 = (F + 2) / 2
  sim.Step();
  EXPECT_NEAR(bar->_fillImage->fillAmount(), 0.5f, 1e-4f);
  Gorgostomp::DTLevelEvents::OnGFightStartEvent.Invoke();
  EXPECT_FALSE(barGo->activeSelf());

  Gorgostomp::DTLevelEvents::OnLevelFailEvent.Invoke();
  EXPECT_TRUE(failGo->activeSelf());
  fail->Reset();
  sim.Step();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "LevelEndTest");
}

TEST(AutoplayAim, NeedleWellInsideTheChosenZone) {
  struct Case {
    float angle;
    int zone;
    bool aimed;
  };
  const std::vector<Case> cases = {
      {0.0f, 5, true},   {-14.0f, 5, true}, {20.0f, 5, false}, {40.0f, 3, true},
      {-45.0f, 3, true}, {26.0f, 3, false}, {80.0f, 2, true},  {-75.0f, 2, true},
      {62.0f, 2, false}, {89.0f, 2, false}, {0.0f, 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Gorgostomp::EndScreensSkill::AimedZone(c.angle, c.zone), c.aimed)
        << c.angle << " for x" << c.zone;
    // Every aimed angle really pays that zone.
    if (c.aimed) {
      EXPECT_EQ(SpinMeterLevelComplete::MultiplierForAngle(c.angle), c.zone);
    }
  }
}

TEST(AutoplayEndSettings, WatchAdsAndTheSpinZone) {
  struct Case {
    const char* watch;
    const char* zone;
    bool watchAds;
    int spinZone;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, false, 5}, {"true", "3", true, 3}, {"1", "2", true, 2},
      {"false", "4", false, 5},     {"true", "x", true, 5},
  };
  for (const Case& c : cases) {
    eng::Settings::Clear();
    if (c.watch) eng::Settings::Set("autoplay.watch_ads", c.watch);
    if (c.zone) eng::Settings::Set("autoplay.spin_zone", c.zone);
    const gs::app::AutoplaySettings s = gs::app::AutoplaySettingsFromConfig();
    EXPECT_EQ(s.watchAds, c.watchAds) << (c.watch ? c.watch : "unset");
    EXPECT_EQ(s.spinZone, c.spinZone) << (c.zone ? c.zone : "unset");
  }
  eng::Settings::Clear();
}

// The bot on the end screens: next by default, the aimed watch-ad tap when asked, and retry.
// The ad skill watches the ad to its end (and closes the next button's interstitial).
TEST_F(LevelEndTest, AutoplayPressesNextOrAimsTheWatchAd) {
  struct Case {
    const char* name;
    bool watchAds;
    int zone;
    int balanceAfter;
  };
  const std::vector<Case> cases = {
      {"next", false, 5, kBalance + kReward},
      {"watch ad at x3", true, 3, kBalance + kReward + 3 * kReward},
      {"watch ad at x2", true, 2, kBalance + kReward + 2 * kReward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(/*sceneText=*/0);
    gs::app::AutoplaySettings settings;
    settings.watchAds = c.watchAds;
    settings.spinZone = c.zone;
    ASSERT_TRUE(gs::app::AutoplayBot::Attach(settings));
    ASSERT_TRUE(sim.RunUntil(
        [&] { return eng::SceneManager::GetActiveScene().name == "Gorgostomp"; }, 15.0));
    EXPECT_EQ(StorageManager::GetTotalCoin(), c.balanceAfter);
    // Whatever ad showed, the bot closed it.
    EXPECT_TRUE(sim.RunUntil([] { return !gs::testing::AdOnScreen(); }, 5.0));
  }
}

// While the answer is still on its way (here "hidden" comes 3 s after the overlay closed,
// longer than a whole sweep of the needle)
// the end-screens skill taps nothing: one tap on the offer and one on the ad's close button.
TEST_F(LevelEndTest, AutoplayWaitsForTheAnswerBeforeTappingAgain) {
  eng::Settings::Set("ads.network.late_hidden_rate", "1");
  eng::Settings::Set("ads.network.late_hidden_seconds", "3");
  Open(/*sceneText=*/0);
  ASSERT_TRUE(gs::app::AutoplayBot::Attach({.skill = 1.0f, .watchAds = true, .spinZone = 5}));
  ASSERT_TRUE(sim.RunUntil([] { return gs::testing::AdOnScreen(); }, 10.0));
  ASSERT_TRUE(sim.RunUntil([] { return !gs::testing::AdOnScreen(); }, 10.0));
  EXPECT_TRUE(Morvik::AdViewer::instance().busy()) << "the late hidden holds the answer";
  ASSERT_TRUE(sim.RunUntil(
      [&] { return eng::SceneManager::GetActiveScene().name == "Gorgostomp"; }, 5.0));
  ASSERT_NE(Bot(), nullptr);
  EXPECT_EQ(Bot()->taps(), 2);
  EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward + 5 * kReward);
}

TEST(AutoplayAds, EarlyCloseOnlyBelowSkillPointFour) {
  struct Case {
    float skill;
    float chance;
  };
  for (const Case& c : std::vector<Case>{
           {0.0f, 0.6f}, {0.2f, 0.3f}, {0.39f, 0.015f}, {0.4f, 0.0f}, {1.0f, 0.0f}, {-1.0f, 0.6f}}) {
    EXPECT_NEAR(Morvik::AdScreenSkill::EarlyCloseChance(c.skill), c.chance, 1e-4f) << c.skill;
  }
}

TEST_F(LevelEndTest, AutoplayRetriesAFailedLevel) {
  Open();
  eng::FindObjectOfType<LevelCompleteUi>()->gameObject()->SetActive(false);
  Gorgostomp::GameManager::OnLevelFailEvent.Invoke();
  ASSERT_TRUE(gs::app::AutoplayBot::Attach({}));
  EXPECT_TRUE(
      sim.RunUntil([&] { return eng::SceneManager::GetActiveScene().name == "Gorgostomp"; }, 6.0));
}

}  // namespace
