// The run HUD: the transform mode's level-end navigation (scene choice, template wrap, payouts),
// the first-level buttons and key bar in the real runner scene, the praise text, the panels the
// HUD opens, and the small HUD components.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/services/haptic_controller.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/rewarded_flow.h"
#include "game/content/content.h"
#include "game/content/runner_scene.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_hud_components.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/runner/world/gem.h"
#include "game/services/notch_fix.h"
#include "game/ui/hud_components.h"
#include "game/ui/key_manager_ui.h"
#include "game/ui/pg_board.h"
#include "platform/ads/ads.h"
#include "tests/support/ads.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::DTUiManager;
using Gorgostomp::StorageManager;
using Gorgostomp::UiManager;

// With no parent given, the new object is created with a null parent transform.
eng::GameObject* Child(const char* name, eng::GameObject* parent = nullptr) {
  return eng::GameObject::Create(name, parent ? parent->transform() : nullptr);
}

// Scenes the level end can load, each marked by an object with its name.
void RegisterTargets() {
  for (const char* name : {"Gorgostomp", "Boss", "Dino_defense"}) {
    const std::string marker = std::string("Marker_") + name;
    // The lambda copies `marker`, because it runs at a later scene load, when the loop's string is
    // gone.
    eng::SceneManager::Register(name, [marker] { Child(marker.c_str()); });
  }
}

// Drives the transform HUD from a scene that holds little more than the objects it switches. The
// game's numbers come in through hooks, so a case can set the reward and template count it needs,
// while ads, storage and scene loads go through the engine.
class DTLevelEndTest : public ::testing::Test {
 protected:
  // Stands for both the run's reward and the amount paid on opening, so the payouts below are
  // multiples of it: 40 * 3 = 120 for a tripled video.
  static constexpr int kReward = 40;

  void SetUp() override {
    eng::Settings::Clear();
    gs::testing::FastNetwork();
    RegisterTargets();
    // The builder runs again at each load, so every case gets new objects and no panel state
    // carries over from the case before.
    eng::SceneManager::Register("DTHud", [] {
      eng::GameObject* go = Child("DTUiManager");
      auto* ui = go->AddComponent<DTUiManager>();
      ui->NextButton = Child("NextButton");
      ui->RewardAdBtn = Child("RewardAdBtn");
      ui->CompleteUI = Child("CompleteUI");
      ui->UnlockPanel = Child("UnlockPanel");
      // The unlock panel starts off, so a test can tell that NextCallBack turned it on.
      ui->UnlockPanel->SetActive(false);
      ui->TotalText = Child("TotalText")->AddComponent<eng::Text>();
    });
  }
  // Brings the level end to the point where an exit can be pressed. The preferences are written
  // before the load because the HUD reads its indices from them when it starts. The hooks go in
  // after the ads are up and before any exit is called. A null return means the setup failed, so
  // callers must check it before using the HUD.
  DTUiManager* Load(int sceneText, int sceneNumber, int templates) {
    eng::PlayerPrefs::SetInt("current_scene_text", sceneText);
    eng::PlayerPrefs::SetInt("current_scene_number", sceneNumber);
    // The same start value serves all cases: one counted level makes it 8.
    eng::PlayerPrefs::SetInt("current_scene_no_text", 7);
    if (!sim.LoadScene("DTHud")) return nullptr;
    sim.Step();
    // The real ad stack, as the loader scene leaves it: a video and an interstitial ready.
    if (!gs::testing::StartAds(sim)) return nullptr;
    DTUiManager* ui = eng::FindObjectOfType<DTUiManager>();
    if (!ui) return nullptr;
    // `templates` is copied into the hook, which is called after Load has returned.
    ui->hooks.templateCount = [templates] { return templates; };
    ui->hooks.runReward = [] { return kReward; };
    // The end screen paid R when it opened.
    ui->hooks.paidOnOpen = [] { return kReward; };
    // This id has to come back unchanged as the template field of the level_end trace line.
    ui->hooks.templateId = [] { return std::string("105"); };
    return ui;
  }

  std::string ActiveScene() const { return eng::SceneManager::GetActiveScene().name; }

  Sim sim;
};

// The ways out of the level end. The first two have a method of their own; both video exits call
// MultiplyCoins and differ in whether the ad is watched to its end.
enum class Exit { Interstitial, UnlockPanel, VideoEarned, VideoNotEarned };

const char* ExitName(Exit e) {
  switch (e) {
    case Exit::Interstitial:
      return "interstitial";
    case Exit::UnlockPanel:
      return "unlock panel";
    case Exit::VideoEarned:
      return "video earned";
    case Exit::VideoNotEarned:
      return "video not earned";
  }
  // Reached just for a value outside the enum. The switch has no default, so a compiler can still
  // warn when a new exit is added without a name.
  return "?";
}

TEST_F(DTLevelEndTest, EveryExitCountsTheLevelWrapsTheTemplateAndChoosesTheScene) {
  // The first four fields set up a case and the last three are what must be found after the exit.
  struct Case {
    Exit exit;
    int sceneText;
    int sceneNumber;
    int templates;
    const char* scene;
    // Normally sceneNumber + 1, so 1 gives 2. With 5 templates, 4 + 1 = 5 is past the last index
    // and wraps.
    int storedNumber;
    int payout;  // added to the balance
  };
  // The scene depends on the level count alone. With text 3 the sum is 3 + 1 = 4, then 4 + 1 = 5,
  // not a multiple of 4, so the runner loads; text 5 gives 6 and then 7, the runner again. The
  // final row shows that a video exit below the wrap just adds one: 3 + 1 = 4, still under 5.
  const std::vector<Case> cases = {
      // 2 + 1 = 3, and 3 + 1 = 4 is a multiple of 4: the boss fight.
      {Exit::Interstitial, 2, 1, 5, "Boss", 2, 0},
      {Exit::UnlockPanel, 2, 1, 5, "Boss", 2, kReward},
      {Exit::VideoEarned, 2, 1, 5, "Boss", 2, kReward * 3},
      {Exit::VideoNotEarned, 2, 1, 5, "Boss", 2, kReward},
      {Exit::Interstitial, 3, 1, 5, "Gorgostomp", 2, 0},
      {Exit::UnlockPanel, 3, 1, 5, "Gorgostomp", 2, kReward},
      {Exit::VideoEarned, 3, 1, 5, "Gorgostomp", 2, kReward * 3},
      {Exit::VideoNotEarned, 3, 1, 5, "Gorgostomp", 2, kReward},
      // The last template wraps: to 0 after an interstitial or the unlock panel, to 2 after a
      // video, earned or not.
      {Exit::Interstitial, 5, 4, 5, "Gorgostomp", 0, 0},
      {Exit::UnlockPanel, 5, 4, 5, "Gorgostomp", 0, kReward},
      {Exit::VideoEarned, 5, 4, 5, "Gorgostomp", 2, kReward * 3},
      {Exit::VideoNotEarned, 5, 4, 5, "Gorgostomp", 2, kReward},
      {Exit::VideoEarned, 5, 3, 5, "Gorgostomp", 4, kReward * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ExitName(c.exit)) + " text " + std::to_string(c.sceneText) +
                 " number " + std::to_string(c.sceneNumber));
    // A new directory for each case keeps the traces apart, which the check for exactly one
    // level_end line relies on.
    TempDir dir("gs-dt-level-end");
    const std::string tracePath = dir.file("trace.jsonl");
    ASSERT_TRUE(eng::Trace::Open(tracePath));
    DTUiManager* ui = Load(c.sceneText, c.sceneNumber, c.templates);
    ASSERT_NE(ui, nullptr);
    // Set after the load, so the balance is exactly 100 when the exit is pressed. The reward paid
    // on opening is not part of it, as here that payment exists just as a hook value.
    StorageManager::SaveTotalCoin(100);
    switch (c.exit) {
      case Exit::Interstitial:
        ui->NextBtnInterstitial();
        break;
      case Exit::UnlockPanel:
        ui->LoadSelectionMenu();
        break;
      case Exit::VideoEarned:
        // Set before the call, since the reward of 40 is multiplied by it once the ad is earned.
        // The case without a reward leaves it alone and still expects a multiplier of 1 in the
        // trace.
        ui->multiplyValue = 3;
        ui->MultiplyCoins();
        break;
      case Exit::VideoNotEarned:
        ui->MultiplyCoins();
        break;
    }
    // The two video exits must wait for the ad, while the others go straight to the scene check
    // below.
    const bool video = c.exit == Exit::VideoEarned || c.exit == Exit::VideoNotEarned;
    if (video) {
      // The real ad is up over the HUD; nothing is paid or counted until it closes.
      ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
      EXPECT_EQ(plat::ads::AdNetwork::Screen().format, plat::ads::Format::Rewarded);
      EXPECT_EQ(Morvik::AdViewer::instance().adSource, "DefaultAdSource");
      EXPECT_EQ(ActiveScene(), "DTHud");
      EXPECT_EQ(StorageManager::GetTotalCoin(), 100);
      EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), c.sceneText);
      // A second tap while the first waits asks for nothing more.
      ui->MultiplyCoins();
      if (c.exit == Exit::VideoEarned) {
        ASSERT_TRUE(gs::testing::WatchToEnd(sim));
      } else {
        // Closed before the countdown ends: no reward.
        sim.RunSeconds(0.3);
        ASSERT_TRUE(gs::testing::CloseAd(sim));
      }
    }
    // All four exits meet here. The load destroys the HUD, so `ui` must not be used from this
    // point on; the checks read preferences, storage and the trace instead.
    ASSERT_TRUE(sim.RunUntil([&] { return ActiveScene() != "DTHud"; }, 2.0));
    EXPECT_EQ(ActiveScene(), c.scene);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), c.sceneText + 1);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_no_text", 0), 8);
    // The default of -1 keeps a missing key from passing as the wrapped index 0.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_number", -1), c.storedNumber);
    // This also catches a second tap that paid again: an earned video must leave 100 + 120 = 220,
    // not 340.
    EXPECT_EQ(StorageManager::GetTotalCoin(), 100 + c.payout);
    // The next button's interstitial comes up over the next scene; no other exit shows one.
    const bool interstitial = sim.RunUntil(
        [] {
          const plat::ads::OnScreen screen = plat::ads::AdNetwork::Screen();
          return screen.showing && screen.format == plat::ads::Format::Interstitial;
        },
        0.5);
    // RunUntil gives false when the time runs out, so for the other three exits this means half a
    // second passed with no interstitial.
    EXPECT_EQ(interstitial, c.exit == Exit::Interstitial);
    if (interstitial) {
      // The interstitial is played out so that the viewer is free again before the next case
      // loads.
      EXPECT_TRUE(gs::testing::WatchToEnd(sim));
    }
    EXPECT_FALSE(Morvik::AdViewer::instance().busy());
    // One level_end line, written before the load, with the whole payout of the screen: R
    // when it opened plus what the path added.
    eng::Trace::Close();
    // The trace is read after it has been closed, so the file is complete.
    const auto ends = gs::testing::ReadTrace(tracePath).Game("level_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value("template", ""), "105");
    EXPECT_EQ(ends[0].value("reward", 0), kReward);
    EXPECT_EQ(ends[0].value("multiplier", 0), c.exit == Exit::VideoEarned ? 3 : 1);
    // For example, the interstitial gives 40 + 0 = 40, the unlock panel 40 + 40 = 80 and the
    // earned video 40 + 120 = 160.
    EXPECT_EQ(ends[0].value("payout", 0), kReward + c.payout);
    EXPECT_EQ(ends[0].value("next", ""), std::string(c.scene) == "Boss" ? "boss" : "runner");
  }
}

// The HUD may be gone before the ad closes (a scene load under the ad): the answer is dropped.
TEST_F(DTLevelEndTest, AnAnswerAfterTheHudIsGoneIsDropped) {
  DTUiManager* ui = Load(0, 0, 3);
  ASSERT_NE(ui, nullptr);
  StorageManager::SaveTotalCoin(100);
  // With this factor a payment that slipped through would be plain to see: 40 * 5 = 200, for a
  // balance of 300.
  ui->multiplyValue = 5;
  ui->MultiplyCoins();
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
  // The load happens while the ad is still up, so the HUD that asked for it is destroyed before
  // the answer comes.
  ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
  EXPECT_EQ(eng::FindObjectOfType<DTUiManager>(), nullptr);
  // The ad is watched to the end, so the dropped answer is an earned reward, the case in which
  // something would be paid.
  ASSERT_TRUE(gs::testing::WatchToEnd(sim));
  ASSERT_TRUE(sim.RunUntil([] { return !Morvik::AdViewer::instance().busy(); }, 2.0));
  // Some extra time after the viewer is free, so that a late payment or scene load would show in
  // the checks below.
  sim.RunSeconds(0.3);
  EXPECT_EQ(StorageManager::GetTotalCoin(), 100);
  // The count stays at the 0 that Load stored. A default of -1 tells that apart from a key that
  // has vanished.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", -1), 0);
  EXPECT_EQ(ActiveScene(), "Gorgostomp");
}

TEST_F(DTLevelEndTest, NextCallBackSwapsTheVictoryPanelForTheUnlockPanel) {
  DTUiManager* ui = Load(0, 0, 3);
  ASSERT_NE(ui, nullptr);
  ui->NextCallBack();
  EXPECT_TRUE(ui->UnlockPanel->activeSelf());
  EXPECT_FALSE(ui->CompleteUI->activeSelf());
  // A few frames are run so that a load requested by the call would have taken place.
  sim.Step(3);
  EXPECT_EQ(ActiveScene(), "DTHud");  // no load: the unlock panel continues
}

// The shared screen routines reach the transform HUD's own references, not the runner HUD's.
TEST_F(DTLevelEndTest, SharedRoutinesWorkOnTheTransformHud) {
  DTUiManager* ui = Load(0, 0, 3);
  ASSERT_NE(ui, nullptr);
  // The fixture's scene has neither this text nor the fade object. Both are made here and start
  // hidden, so the routines have something to switch on.
  ui->PopUpText = Child("PopUpText")->AddComponent<eng::Text>();
  ui->PopUpText->gameObject()->SetActive(false);
  ui->FadeIn = Child("FadeIn");
  ui->FadeIn->SetActive(false);
  ui->StartCoroutine(ui->EnableTextRoutine());
  ui->StartCoroutine(ui->FadeDelayRoutine());
  // Checked with no frame in between: a coroutine runs up to its first wait as soon as it is
  // started.
  EXPECT_TRUE(ui->PopUpText->gameObject()->activeSelf());
  EXPECT_FALSE(ui->PopUpText->text.empty());
  EXPECT_TRUE(ui->FadeIn->activeSelf());
  // One second outlasts both routines, so each has hidden its object again.
  sim.RunSeconds(1.0);
  EXPECT_FALSE(ui->PopUpText->gameObject()->activeSelf());
  EXPECT_FALSE(ui->FadeIn->activeSelf());
  EXPECT_TRUE(UiManager::IsInstanceNull());  // no runner HUD was made on the way
}

TEST_F(DTLevelEndTest, StartReadsTheTransformIndexAndShowsTheLevel) {
  // A smaller scene with no hooks or ads, since this test looks at nothing beyond what the HUD
  // reads when it starts.
  eng::SceneManager::Register("DTHudText", [] {
    auto* ui = Child("DTUiManager")->AddComponent<DTUiManager>();
    ui->LevelText = Child("LevelText")->AddComponent<eng::Text>();
  });
  eng::PlayerPrefs::SetInt("current_scene_text", 6);
  eng::PlayerPrefs::SetInt("current_scene_number", 4);
  // A different value from current_scene_number on purpose: if the HUD read the runner's index,
  // currentLevel would be 1 and not 4.
  eng::PlayerPrefs::SetInt("current_scene", 1);
  ASSERT_TRUE(sim.LoadScene("DTHudText"));
  sim.Step();
  DTUiManager* ui = eng::FindObjectOfType<DTUiManager>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->currentLevel, 4);
  EXPECT_EQ(ui->currentLevelText, 6);
  // The stored count starts at zero and the label at one, so 6 is shown as 7.
  EXPECT_EQ(ui->LevelText->text, "Level 7");
}

// The real runner scene: the start-screen buttons and the key bar follow the stored template.
class RunnerHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gs::content::RegisterRunnerPrefabs();
    // The scene builds its own key bar (first child: the visible bar).
    eng::SceneManager::Register("Gorgostomp", [] { gs::content::BuildRunnerScene(); });
  }
  Sim sim;
};

TEST_F(RunnerHudTest, TheFirstLevelHidesTheMetaButtonsAndTheKeyBar) {
  // Level 0 is the one case where the buttons and the bar are hidden; 1 is the first that shows
  // them and 3 stands for later ones.
  for (int level : {0, 1, 3}) {
    SCOPED_TRACE(level);
    eng::PlayerPrefs::SetInt("current_scene", level);
    // Kept 10 apart from the template index so the two cannot be confused. At level 0 the label
    // must read "Level 11" while _currentLevel is 0.
    eng::PlayerPrefs::SetInt("current_scene_text", level + 10);
    ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
    sim.Step(2);
    UiManager* ui = UiManager::Instance();
    ASSERT_NE(ui, nullptr);
    const bool shown = level > 0;
    for (const auto& button : {ui->btnShop, ui->btnDino_defense, ui->btnPgBoard}) {
      ASSERT_TRUE(button);
      EXPECT_EQ(button->gameObject()->activeSelf(), shown) << button->gameObject()->name;
    }
    // The search includes inactive objects, so the manager is found even if it is switched off on
    // the first level.
    auto* keys = eng::FindObjectOfType<Gorgostomp::KeyManagerUI>(true);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->_isKeyCollectionEnabled, shown);
    // What is switched is the manager's first child; the manager's own object is not checked.
    EXPECT_EQ(keys->transform()->GetChild(0)->gameObject()->activeSelf(), shown);
    EXPECT_EQ(ui->_currentLevel, level);
    EXPECT_EQ(ui->LevelText->text, "Level " + std::to_string(level + 11));
  }
}

TEST_F(RunnerHudTest, HapticsToggleBoardButtonAndCoinShortagePanelWork) {
  eng::PlayerPrefs::SetInt("current_scene", 1);
  ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
  sim.Step(2);
  UiManager* ui = UiManager::Instance();
  ASSERT_NE(ui, nullptr);
  // Haptics start on, so "disable" shows; each press swaps the icons and the controller.
  ASSERT_TRUE(sim.ClickButton("disable"));
  EXPECT_TRUE(ui->enable->activeSelf());
  EXPECT_FALSE(ui->disable->activeSelf());
  EXPECT_FALSE(Morvik::HapticController::Shared().HapticEnabled);
  ASSERT_TRUE(sim.ClickButton("enable"));
  EXPECT_FALSE(ui->enable->activeSelf());
  EXPECT_TRUE(ui->disable->activeSelf());
  // The second press also puts the shared controller back to on, the state this test starts from.
  EXPECT_TRUE(Morvik::HapticController::Shared().HapticEnabled);

  // The board button opens the progress board.
  const int boardOpens = Gorgostomp::PgBoardLoader::instance().openCount;
  ASSERT_TRUE(sim.ClickButton("btnPgBoard"));
  // Compared with the count taken before the click, because the loader is a shared instance that
  // may have counted earlier opens.
  EXPECT_EQ(Gorgostomp::PgBoardLoader::instance().openCount, boardOpens + 1);

  eng::GameObject* panel = ui->OpenCoinShortagePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->transform()->parent(), ui->canvasOverlay640->transform());
  // The reference becomes empty once the panel is destroyed, whereas the raw pointer would be left
  // dangling.
  eng::Ref<eng::GameObject> ref(panel);
  sim.Step();
  ASSERT_TRUE(sim.ClickButton("btnOk"));
  sim.Step();
  // The step after the click gives the destruction time to take effect.
  EXPECT_FALSE(ref);
}

// The whole registered content: a real level of the runner scene, played.
class RunnerHudPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gs::content::RegisterAll();
    // A marker is enough for the transform scene, because the test that opens it checks just the
    // active scene's name.
    eng::SceneManager::Register("DinoTransform", [] { Child("Marker_DinoTransform"); });
  }
  // The safe area is global state that the notch test changes. Restoring it here also covers a
  // test that stops at a failed assertion.
  void TearDown() override { eng::Screen::safeArea = {0, 0, 720, 1280}; }

  // Loads the runner scene on the second template (every start-screen button shown).
  UiManager* Load(int balance) {
    // Both values are stored before the load because the HUD shows them as soon as it starts.
    eng::PlayerPrefs::SetInt("current_scene", 1);
    StorageManager::SaveTotalCoin(balance);
    if (!sim.LoadScene("Gorgostomp")) return nullptr;
    sim.Step(2);
    return UiManager::Instance();
  }
  // An unset label gives a text that matches no expected number, so the check fails with a
  // readable message instead of following a null reference.
  static std::string TextOf(const eng::Ref<eng::Text>& text) {
    return text ? text->text : std::string("<unset>");
  }

  Sim sim;
};

TEST_F(RunnerHudPlayTest, TheCoinBarCountsTheRunsGemsAndTheEndScreenShowsRealNumbers) {
  constexpr int kBalance = 120;
  UiManager* ui = Load(kBalance);
  ASSERT_NE(ui, nullptr);
  StorageManager* store = StorageManager::Instance();
  ASSERT_NE(store, nullptr);
  // Every label the coin store writes is the HUD's own.
  ASSERT_TRUE(ui->PointText && ui->NormalCoin && ui->TotalText);
  // The pointers themselves are compared: equal texts could come from two separate labels, and
  // then the store would update one the player never sees.
  EXPECT_EQ(store->PointText.get(), ui->PointText.get());
  EXPECT_EQ(store->NormalCoin.get(), ui->NormalCoin.get());
  EXPECT_EQ(store->TotalText.get(), ui->TotalText.get());
  auto* slot = eng::FindObjectOfType<Gorgostomp::CurrencySlot>();
  ASSERT_NE(slot, nullptr) << "the runner HUD has no CurrencySlot";
  EXPECT_EQ(slot->_currencyText.get(), ui->PointText.get());
  // One label shows three things in turn: the saved balance of 120 on the start screen, the run's
  // own coins from 0 upwards while playing, and the new balance once the level has ended.
  EXPECT_EQ(TextOf(ui->PointText), std::to_string(kBalance));

  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  sim.Step();
  EXPECT_EQ(TextOf(ui->PointText), "0") << "the run's coins start at 0";

  // Put the level's gems one after another just ahead of the running player.
  eng::GameObject* player = eng::GameObject::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  std::vector<Gorgostomp::Gem*> gems = eng::FindObjectsOfType<Gorgostomp::Gem>();
  ASSERT_GE(gems.size(), 3u) << "the level has too few gems to play with";
  for (int i = 0; i < 3; ++i) {
    // The position is worked out anew for each gem because the player keeps running. The 0.6
    // seconds that follow give the player time to reach it.
    gems[static_cast<size_t>(i)]->transform()->SetPosition(player->transform()->position() +
                                                           player->transform()->forward() * 1.5f);
    sim.RunSeconds(0.6);
    // Exactly one more coin per turn is expected, so another gem picked up within the same 0.6
    // seconds would fail this check too.
    EXPECT_EQ(store->RewardValue, i + 1);
    EXPECT_EQ(TextOf(ui->PointText), std::to_string(i + 1));
  }

  // The level is won: the screen shows the run's coins and the balance after paying them.
  store->RewardValue = 30;
  // The three gems collected above no longer count, as RewardValue was overwritten with 30. The
  // balance must therefore be 120 + 30 = 150, not 153.
  Gorgostomp::GameManager::Instance->GameEndUi();
  sim.Step();
  EXPECT_TRUE(ui->CompleteUI->activeInHierarchy());
  EXPECT_EQ(TextOf(ui->NormalCoin), "30");
  EXPECT_EQ(TextOf(ui->TotalText), std::to_string(kBalance + 30));
  EXPECT_EQ(TextOf(ui->PointText), std::to_string(kBalance + 30));
}

TEST_F(RunnerHudPlayTest, TheTransformButtonIsOnTheStartScreenAndOpensTheTransformMode) {
  // Level 0 matters here: the shop, defence and board buttons are hidden on it, but this one must
  // be shown.
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    eng::PlayerPrefs::SetInt("current_scene", level);
    ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
    sim.Step(2);
    UiManager* ui = UiManager::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->btnDino_Transform);
    EXPECT_TRUE(ui->btnDino_Transform->gameObject()->activeInHierarchy());
    EXPECT_TRUE(ui->btnDino_Transform->transform()->IsChildOf(ui->StartUI->transform()));
  }
  // The scene from the last turn of the loop, level 1, is still loaded and takes this click.
  ASSERT_TRUE(sim.ClickButton("btnDino_Transform"));
  sim.Step();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "DinoTransform");
}

TEST_F(RunnerHudPlayTest, ANotchMovesTheTopBarDown) {
  UiManager* ui = Load(0);
  ASSERT_NE(ui, nullptr);
  // Measures the upper edge in world space, so a move of any parent in the bar is seen as well.
  auto top = [](const eng::Ref<eng::Text>& text) {
    return eng::RectTransform::Of(text->gameObject())->GetWorldRect().yMax();
  };
  const float levelTop = top(ui->LevelText);
  const float coinsTop = top(ui->PointText);
  // The rectangle starts at the bottom, so a smaller height takes space from the top: 1280 - 1180
  // = 100. It changes with the scene already running, so the bar has to follow without a reload.
  eng::Screen::safeArea = {0, 0, 720, 1180};  // 100 px taken at the top
  sim.Step();
  EXPECT_NEAR(top(ui->LevelText), levelTop - 100.0f, 0.5f);
  EXPECT_NEAR(top(ui->PointText), coinsTop - 100.0f, 0.5f);
  EXPECT_NE(eng::FindObjectOfType<Morvik::NotchFix>(), nullptr);
}

// Runs the runner HUD with just the few fields these tests touch. The panel prefabs are left
// unset, which the test on missing templates depends on.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTargets();
    eng::SceneManager::Register("Hud", [] {
      auto* ui = Child("UiManager")->AddComponent<UiManager>();
      ui->PopUpText = Child("PopUpText")->AddComponent<eng::Text>();
      ui->PopUpText->gameObject()->SetActive(false);
      ui->enable = Child("enable");
      ui->disable = Child("disable");
      ui->disable->SetActive(false);
      ui->canvasOverlay640 = Child("CanvasOverlay640");
      ui->PointText = Child("PointText")->AddComponent<eng::Text>();
    });
    ASSERT_TRUE(sim.LoadScene("Hud"));
    sim.Step();
    // A plain pointer into the loaded scene: after a test destroys the HUD or loads another scene
    // it must not be used.
    ui = UiManager::Instance();
    ASSERT_NE(ui, nullptr);
  }
  bool PraiseShown() const { return ui->PopUpText->gameObject()->activeSelf(); }

  Sim sim;
  UiManager* ui = nullptr;
};

// The routines do not cancel one another; each hides the text when its own time is up. Started at
// 0, 0.5 and 0.85 s, they end at 0.8, 1.3 and 1.65 s, and the text goes off at each end, whoever
// showed it last.
TEST_F(HudTest, PraiseHidesEightTenthsAfterEachStartEvenWhenAnotherStartedBetween) {
  auto* host = Child("Host")->AddComponent<Gorgostomp::PopUp>();
  host->StartCoroutine(ui->EnableTextRoutine());
  EXPECT_TRUE(PraiseShown());
  const std::vector<std::string> words = {"WOW", "AWESOME", "NICE", "PERFECT"};
  // Which word appears is not fixed, so any of the four is accepted.
  EXPECT_NE(std::find(words.begin(), words.end(), ui->PopUpText->text), words.end());
  sim.RunSeconds(0.5);
  host->StartCoroutine(ui->EnableTextRoutine());
  // Now at 0.5 + 0.25 = 0.75 s, just before the first routine ends.
  sim.RunSeconds(0.25);
  EXPECT_TRUE(PraiseShown());
  sim.RunSeconds(0.1);  // 0.85 s after the first start: its end hides the text
  EXPECT_FALSE(PraiseShown());
  host->StartCoroutine(ui->EnableTextRoutine());  // shown again...
  EXPECT_TRUE(PraiseShown());
  sim.RunSeconds(0.5);  // ...and the second start's end hides it early (1.3 s)
  // The time is 0.85 + 0.5 = 1.35 s, after the second end at 1.3 s but well before the third
  // routine's own end at 1.65 s.
  EXPECT_FALSE(PraiseShown());
}

TEST_F(HudTest, HapticsToggleSwapsTheIconsOnly) {
  // The icon names the action it offers, so enabling hides "enable" and shows "disable".
  ui->EnableHaptics();
  EXPECT_FALSE(ui->enable->activeSelf());
  EXPECT_TRUE(ui->disable->activeSelf());
  ui->DisableHaptics();
  EXPECT_TRUE(ui->enable->activeSelf());
  EXPECT_FALSE(ui->disable->activeSelf());
  // These two methods leave the setting unsaved, so no key may appear in the preferences.
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("HapticsAllowed"));
}

TEST_F(HudTest, PanelsOpenUnderTheSmallOverlayAndAMissingTemplateOpensNothing) {
  // Neither prefab has been set yet, so both calls must give null instead of creating an empty
  // panel.
  EXPECT_EQ(ui->OpenCoinShortagePanel(), nullptr);
  EXPECT_EQ(ui->OpenPanelGameEndUnlockItem([] {}), nullptr);

  // A prefab is a name with a function that builds the object. The built panel starts without a
  // parent, so the parent checks below prove that the HUD attached it.
  ui->coinShortagePanelPrefab = {"CoinShortage", [] { return Child("CoinShortage"); }};
  ui->panelGameEndItemUnlockPrefab = {"Unlock", [] { return Child("Unlock"); }};
  int completed = 0;
  eng::GameObject* initialised = nullptr;
  // Takes the place of the panel's own set-up and calls `done` at once, so the completion callback
  // has already run when the open call returns.
  ui->unlockPanelInit = [&](eng::GameObject* panel, std::function<void()> done) {
    initialised = panel;
    done();
  };
  eng::GameObject* shortage = ui->OpenCoinShortagePanel();
  ASSERT_NE(shortage, nullptr);
  EXPECT_EQ(shortage->transform()->parent(), ui->canvasOverlay640->transform());
  eng::GameObject* unlock = ui->OpenPanelGameEndUnlockItem([&] { ++completed; });
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->transform()->parent(), ui->canvasOverlay640->transform());
  EXPECT_EQ(initialised, unlock);
  EXPECT_EQ(completed, 1);
}

TEST_F(HudTest, CoinAdditionsRefreshTheResourceBarUntilTheHudIsGone) {
  StorageManager::SaveTotalCoin(10);
  StorageManager::AddTotalCoin(5);
  // The stored total changes by 10 + 5 = 15 and the label follows within the same call, without a
  // frame being run.
  EXPECT_EQ(ui->PointText->text, "15");
  // The label is an object of its own and outlives the HUD. This reference is needed to read it
  // once `ui` is no longer valid.
  eng::Ref<eng::Text> label = ui->PointText;
  eng::Object::Destroy(ui->gameObject());
  sim.Step();
  StorageManager::AddTotalCoin(5);  // no subscriber left behind
  // The balance is now 20, but the label keeps the last number the HUD wrote.
  EXPECT_EQ(label->text, "15");
}

TEST_F(HudTest, SmallComponents) {
  // DTTapFastPanel hides its own object.
  auto* tapFast = Child("TapFast")->AddComponent<Gorgostomp::DTTapFastPanel>();
  tapFast->EnableConfetti();
  EXPECT_FALSE(tapFast->gameObject()->activeSelf());

  // DTFadeScript fails the level 0.3 s after the warning, and not after it is destroyed.
  eng::Event warning;
  // The count and the event are declared before the component that refers to them, so they stay
  // valid for as long as it can use them.
  int fails = 0;
  auto* fade = Child("Fade")->AddComponent<Gorgostomp::DTFadeScript>();
  fade->warningEvent = &warning;
  fade->levelFail = [&] { ++fails; };
  // The component needs a frame to start and subscribe; a warning sent before that would go
  // unheard.
  sim.Step();
  warning.Invoke();
  sim.RunSeconds(0.25);
  EXPECT_EQ(fails, 0);
  // Brings the time since the warning to 0.35 s, past the 0.3 s delay, after 0.25 s was still too
  // early.
  sim.RunSeconds(0.1);
  EXPECT_EQ(fails, 1);
  eng::Object::Destroy(fade->gameObject());
  sim.Step();
  warning.Invoke();
  sim.RunSeconds(0.5);
  // The count stays at 1: the second warning came after the component was destroyed and had half a
  // second to do harm.
  EXPECT_EQ(fails, 1);

  // DTHomeButton goes back to the main runner.
  Child("Home")->AddComponent<Gorgostomp::DTHomeButton>()->home();
  // The scene change is checked after a frame, not right after the call.
  sim.Step();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Gorgostomp");
}

TEST_F(HudTest, DelayPlayPlaysItsSourceAfterOneSecond) {
  eng::GameObject* go = Child("Delay");
  auto* source = go->AddComponent<eng::AudioSource>();
  source->clip = eng::AudioClip::Create("jingle", 4410);
  go->AddComponent<Gorgostomp::DTDelayPlay>();
  // Clears earlier playback so that the single entry expected below can come from nothing but this
  // source.
  eng::Audio::ClearRecorded();
  sim.RunSeconds(0.9);
  EXPECT_TRUE(eng::Audio::Recorded().empty());
  // The total is now 0.9 + 0.2 = 1.1 s, so the two checks lie on either side of the one-second
  // delay.
  sim.RunSeconds(0.2);
  ASSERT_EQ(eng::Audio::Recorded().size(), 1u);
  EXPECT_EQ(eng::Audio::Recorded().front().clip, "jingle");
}

}  // namespace
