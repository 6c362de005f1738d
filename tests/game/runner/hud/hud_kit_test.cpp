// The runner HUD as the player sees it: the coin counter's pop, the layout on several screen
// shapes (inside the safe area, level-map boxes apart at every scale the map gives them), the
// art every widget wears, and the button sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/ui_build.h"
#include "game/runner/hud/hud_widgets.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/sound_manager.h"
#include "game/runner/storage_manager.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::UiManager;

// An object by name, active or not.
eng::GameObject* FindAny(const std::string& name) {
  for (eng::RectTransform* rt : eng::FindObjectsOfType<eng::RectTransform>(true))
    if (rt->gameObject()->name == name) return rt->gameObject();
  return nullptr;
}

class HudKitTest : public ::testing::Test {
 protected:
  void SetUp() override { gs::content::RegisterAll(); }
  void TearDown() override { SetScreen(720, 1280, 0); }

  static void SetScreen(int w, int h, int notch) {
    eng::Screen::width = w;
    eng::Screen::height = h;
    eng::Screen::safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h - notch)};
  }
  // The runner scene on the second template (every start-screen button shown).
  UiManager* Load(int levelCount = 1) {
    eng::PlayerPrefs::SetInt("current_scene", 1);
    eng::PlayerPrefs::SetInt("current_scene_text", levelCount);
    if (!sim.LoadScene("Gorgostomp")) return nullptr;
    sim.Step(2);
    return UiManager::Instance();
  }

  Sim sim;
};

TEST_F(HudKitTest, TheCoinCounterPopsWhenItsNumberChangesAndSettlesBack) {
  Gorgostomp::StorageManager::SaveTotalCoin(120);
  UiManager* ui = Load();
  ASSERT_NE(ui, nullptr);
  auto* pulse = eng::FindObjectOfType<Gorgostomp::CoinPulse>();
  ASSERT_NE(pulse, nullptr);
  ASSERT_EQ(pulse->counter.get(), ui->PointText.get());
  eng::Transform* chip = pulse->transform();
  EXPECT_EQ(pulse->pops(), 0) << "the first number shown is not a change";

  ASSERT_TRUE(sim.ClickButton("btnPlay"));  // the run's coins start at 0
  sim.Step();
  EXPECT_EQ(pulse->pops(), 1);
  EXPECT_GT(chip->localScale().x, 1.05f) << "popped";
  sim.RunSeconds(Gorgostomp::CoinPulse::kPopSeconds + 0.2);
  EXPECT_NEAR(chip->localScale().x, 1.0f, 1e-3f) << "settled";

  ui->PointText->text = ui->PointText->text;  // the same number again
  sim.Step(3);
  EXPECT_EQ(pulse->pops(), 1);
  ui->PointText->text = "7";
  sim.Step();
  ui->PointText->text = "8";  // a second change while the first pop runs
  sim.Step();
  EXPECT_EQ(pulse->pops(), 3);
  sim.RunSeconds(Gorgostomp::CoinPulse::kPopSeconds + 0.2);
  EXPECT_NEAR(chip->localScale().x, 1.0f, 1e-3f) << "a restarted pop settles at rest too";
}

TEST_F(HudKitTest, TheDistanceBarFollowsTheRunAndStaysOffTheStartScreenAndTheFight) {
  UiManager* ui = Load();
  ASSERT_NE(ui, nullptr);
  auto* bar = eng::FindObjectOfType<Gorgostomp::DistanceBar>();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->track && bar->fill && bar->marker);
  EXPECT_FALSE(bar->track->activeSelf()) << "hidden on the start screen";

  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  sim.RunSeconds(1.0);
  EXPECT_TRUE(bar->track->activeSelf());
  const float early = bar->fill->fillAmount();
  sim.RunSeconds(2.0);
  const float later = bar->fill->fillAmount();
  EXPECT_GT(later, early) << "the fill grows as the dino runs";
  EXPECT_LT(later, 1.0f);
  EXPECT_NEAR(later, Gorgostomp::DistanceBar::Progress(), 0.02f);
  EXPECT_FLOAT_EQ(bar->marker->anchorMin.x, later) << "the dino marker sits at the fill's end";

  ui->FightUi->SetActive(true);
  sim.Step();
  EXPECT_FALSE(bar->track->activeSelf()) << "the fight has its own bars";
}

TEST_F(HudKitTest, WidgetsStayInsideTheSafeAreaAndMapBoxesNeverOverlapOnAnyScreen) {
  struct Case {
    int w, h, notch;
  };
  const std::vector<Case> screens = {{720, 1280, 0}, {1080, 2400, 120}, {1280, 720, 40}};
  // 0: the first box is current (the largest scale); 7: two completed and the third current.
  const std::vector<int> levelCounts = {0, 7};
  const std::vector<std::string> widgets = {
      "LevelText", "CoinBar", "DistanceBar", "ProgressBar", "enable", "btnPlay",
      "btnShop", "btnDino_defense", "btnPgBoard", "btnDino_Transform", "Hint",
      "PlayerHealthBar", "EnemyHealthBar", "TapFastPanel", "LevelMap"};
  for (const Case& s : screens) {
    for (int n : levelCounts) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " n=" + std::to_string(n));
      SetScreen(s.w, s.h, s.notch);
      ASSERT_NE(Load(n), nullptr);
      sim.Step();
      const eng::Rect safe = eng::Screen::safeArea;
      for (const std::string& name : widgets) {
        eng::GameObject* go = FindAny(name);
        ASSERT_NE(go, nullptr) << name;
        // Hidden widgets too: each must fit wherever it shows up.
        const eng::Rect r = eng::RectTransform::Of(go)->GetWorldRect();
        EXPECT_GE(r.xMin(), safe.xMin() - 0.5f) << name;
        EXPECT_LE(r.xMax(), safe.xMax() + 0.5f) << name;
        EXPECT_GE(r.yMin(), safe.yMin() - 0.5f) << name;
        EXPECT_LE(r.yMax(), safe.yMax() + 0.5f) << name;
      }
      // Each box at its scale, by its widest piece (the current-level marker).
      std::vector<eng::Rect> boxes;
      for (int i = 1; i <= 5; ++i) {
        eng::GameObject* button = FindAny("LevelBtn" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        boxes.push_back(
            eng::RectTransform::Of(button->transform()->GetChild(1)->gameObject())->GetWorldRect());
      }
      for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        EXPECT_LT(boxes[i].xMax(), boxes[i + 1].xMin()) << "boxes " << i + 1 << " and " << i + 2;
      }
      EXPECT_GE(boxes.front().xMin(), safe.xMin());
      EXPECT_LE(boxes.back().xMax(), safe.xMax());
    }
  }
}

// Every image of the top bar, the bars, the start screen and the fight wears art that was
// rasterised (a missing sprite would come back as a 1 x 1 stand-in).
TEST_F(HudKitTest, EveryHudImageWearsRealArt) {
  UiManager* ui = Load();
  ASSERT_NE(ui, nullptr);
  int checked = 0;
  for (const char* root : {"CoinBar", "DistanceBar", "ProgressBar", "StartUI", "FightUi"}) {
    eng::GameObject* go = FindAny(root);
    ASSERT_NE(go, nullptr) << root;
    for (eng::Image* image : go->GetComponentsInChildren<eng::Image>(true)) {
      const std::string where = std::string(root) + "/" + image->gameObject()->name;
      if (image->gameObject()->name == "Milestone") continue;  // set when a milestone shows
      ASSERT_TRUE(image->sprite) << where;
      EXPECT_GT(image->sprite->width, 1) << where;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(HudKitTest, ButtonColoursPickTheirPillAndEveryClickPlaysTheButtonSound) {
  namespace kit = gs::content::ui;
  struct Case {
    eng::Color colour;
    const char* sprite;
  };
  const std::vector<Case> cases = {
      {eng::Color::FromBytes(90, 200, 80), "UI/buttons/green"},
      {eng::Color::FromBytes(240, 170, 40), "UI/buttons/orange"},
      {eng::Color::FromBytes(80, 150, 230), "UI/buttons/blue"},
      {eng::Color::FromBytes(200, 80, 70), "UI/buttons/red"},
      {eng::Color::FromBytes(150, 90, 220), "UI/buttons/purple"},
      {eng::Color::FromBytes(128, 128, 132), "UI/buttons/grey"},
      {{0.05f, 0.07f, 0.1f, 0.55f}, "UI/panels/chip"},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::ButtonSpriteFor(c.colour), c.sprite);

  ASSERT_NE(Load(), nullptr);
  ASSERT_TRUE(eng::Button::onAnyClick) << "the runner scene installs the button sound";
  auto* sound = Gorgostomp::SoundManager::SharedManager();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->ButtonSFX);
  eng::AudioSource* source = sound->GetComponent<eng::AudioSource>();
  ASSERT_NE(source, nullptr);
  // A real tap on the haptics toggle (a plain button with no sound of its own).
  eng::GameObject* toggle = sim.Find("disable");  // haptics start on
  ASSERT_NE(toggle, nullptr);
  const eng::Rect r = eng::RectTransform::Of(toggle)->GetWorldRect();
  EXPECT_FALSE(source->isPlaying());
  sim.Tap(r.center());
  EXPECT_TRUE(source->isPlaying()) << "the click played ButtonSFX";
}

}  // namespace
