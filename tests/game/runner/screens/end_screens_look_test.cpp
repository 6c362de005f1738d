// How the runner's end screens look: the dial drawn at the meter's own zone angles (read back
// from an offscreen render), the level-complete screen's heading, dial and button where the
// layout puts them, the claim caption following the needle, the shown level in the headings and
// the coins that fly to the counter without touching the payout.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/content/end_screens.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/screens/end_screen_look.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/screens/level_fail.h"
#include "game/runner/screens/spin_meter.h"
#include "game/runner/storage_manager.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/sim.h"

namespace {

using eng::Color;
using eng::Vector2;
using Gorgostomp::LevelCompleteUi;
using Gorgostomp::SpinMeterLevelComplete;
using Gorgostomp::StorageManager;

constexpr int kReward = 40;
constexpr int kBalance = 100;

// The scene of the screens: a canvas, a HUD panel with a coin counter in its top-right corner
// (its icon named as the HUD names it) and the end screens under it.
void BuildScreensScene() {
  eng::GameObject* canvas = eng::GameObject::Create("Canvas");
  eng::RectTransform::Of(canvas);
  canvas->AddComponent<eng::Canvas>();
  eng::GameObject* hud = eng::GameObject::Create("Hud", canvas->transform());
  eng::RectTransform::Of(hud)->Stretch();
  eng::GameObject* slotGo = eng::GameObject::Create("CurrencySlot", hud->transform());
  eng::RectTransform* slotRect = eng::RectTransform::Of(slotGo);
  slotRect->anchorMin = slotRect->anchorMax = {1.0f, 1.0f};
  slotRect->anchoredPosition = {-120.0f, -55.0f};
  slotRect->sizeDelta = {200.0f, 60.0f};
  auto* slot = slotGo->AddComponent<Gorgostomp::CurrencySlot>();
  slot->_currencyText = slotGo->AddComponent<eng::Text>();
  eng::GameObject* icon = eng::GameObject::Create("CoinIcon", slotGo->transform());
  eng::RectTransform* iconRect = eng::RectTransform::Of(icon);
  iconRect->anchorMin = iconRect->anchorMax = {0.0f, 0.5f};
  iconRect->anchoredPosition = {30.0f, 0.0f};
  iconRect->sizeDelta = {40.0f, 40.0f};
  gs::content::BuildLevelEndScreens(hud->transform(), nullptr);
}

class EndScreensLook : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SceneManager::Register("EndScreensLook", BuildScreensScene);
  }

  // Loads the screens with the given level count, then ends the level with kReward; with
  // `settle`, runs on until the heading has popped in and the paid coins have landed.
  void Open(int sceneText = 0, bool settle = true) {
    eng::PlayerPrefs::SetInt("current_scene_text", sceneText);
    StorageManager::SaveTotalCoin(kBalance);
    ASSERT_TRUE(sim.LoadScene("EndScreensLook"));
    sim.Step();
    StorageManager::Instance()->RewardValue = kReward;
    Gorgostomp::GameManager::OnLevelEndEvent.Invoke();
    sim.Step();
    if (settle) {
      sim.RunSeconds(Gorgostomp::PopIn::kSeconds + 0.1);
      auto* flight = eng::FindObjectOfType<Gorgostomp::CoinFlight>();
      ASSERT_TRUE(flight && sim.RunUntil([&] { return flight->inFlight() == 0; }, 3.0));
    }
    screen = eng::FindObjectOfType<LevelCompleteUi>();
    meter = eng::FindObjectOfType<SpinMeterLevelComplete>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(meter, nullptr);
  }

  // Stops the sweep and holds the needle at an angle; the next frame shows it.
  void HoldNeedle(float degrees) {
    eng::DOTween::Kill(meter->indicator.get());
    meter->indicator->SetLocalEulerAngles({0.0f, 0.0f, degrees});
    sim.Step();
  }

  eng::Text* TextOf(const std::string& name) {
    eng::GameObject* go = sim.Find(name);
    return go ? go->GetComponent<eng::Text>() : nullptr;
  }
  eng::Text* CaptionOf(const std::string& button) {
    eng::GameObject* go = sim.Find(button);
    if (!go) return nullptr;
    eng::Transform* label = go->transform()->Find("Label");
    return label ? label->gameObject()->GetComponent<eng::Text>() : nullptr;
  }

  Sim sim;
  LevelCompleteUi* screen = nullptr;
  SpinMeterLevelComplete* meter = nullptr;
};

TEST_F(EndScreensLook, ClaimCaptionNamesTheMultiplierUnderTheNeedle) {
  Open();
  eng::Text* caption = CaptionOf("btnWatchAd");
  eng::Text* shadow = TextOf("LabelShadow");
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(shadow, nullptr);
  for (float angle : {90.0f, 60.0f, 59.0f, 25.0f, 24.0f, 0.0f, -25.0f, -26.0f, -60.0f, -61.0f}) {
    HoldNeedle(angle);
    const std::string want = "CLAIM x" + std::to_string(meter->GetCurrentMultiplier());
    EXPECT_EQ(caption->text, want) << "needle at " << angle;
    EXPECT_EQ(shadow->text, want) << "needle at " << angle;
  }
  // While the needle sweeps, the caption keeps up frame by frame.
  sim.Step();
  HoldNeedle(0.0f);
  EXPECT_EQ(caption->text, "CLAIM x5");
  EXPECT_EQ(Gorgostomp::ClaimCaption::For(0), "CLAIM");
}

TEST_F(EndScreensLook, HeadingsShowTheLevelThePlayerSees) {
  struct Case {
    int sceneText;
    const char* complete;
    const char* failed;
  };
  for (const Case& c : std::vector<Case>{{0, "LEVEL 1 COMPLETE!", "LEVEL 1 FAILED"},
                                         {11, "LEVEL 12 COMPLETE!", "LEVEL 12 FAILED"}}) {
    Open(c.sceneText);
    ASSERT_NE(TextOf("txtComplete"), nullptr);
    EXPECT_EQ(TextOf("txtComplete")->text, c.complete);
    Gorgostomp::GameManager::OnLevelFailEvent.Invoke();
    sim.Step();
    ASSERT_NE(TextOf("txtFail"), nullptr);
    EXPECT_EQ(TextOf("txtFail")->text, c.failed);
    // The label with the run's coins keeps its shadow in step.
    EXPECT_EQ(TextOf("txtCurrencyShadow")->text, std::to_string(kReward));
  }
}

TEST_F(EndScreensLook, CoinsFlyToTheCounterAfterThePayoutIsMade) {
  Open(0, false);
  auto* flight = eng::FindObjectOfType<Gorgostomp::CoinFlight>();
  ASSERT_NE(flight, nullptr);
  // The payout is made when the screen opens; the coins only show it.
  EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward);
  EXPECT_EQ(flight->inFlight(), Gorgostomp::CoinFlight::kCoins);
  eng::GameObject* coin = sim.Find("FlyingCoin");
  ASSERT_NE(coin, nullptr);
  eng::Ref<eng::GameObject> first(coin);
  const eng::Rect icon = eng::RectTransform::Of(sim.Find("CoinIcon"))->GetWorldRect();
  const eng::Rect reward = eng::RectTransform::Of(sim.Find("RewardIcon"))->GetWorldRect();
  EXPECT_LT(Vector2::Distance(eng::RectTransform::Of(coin)->GetWorldRect().center(),
                              reward.center()),
            30.0f)
      << "the coins start at the reward";
  // Just before it lands, the first coin is over the counter's icon.
  Vector2 last;
  sim.RunUntil(
      [&] {
        if (!first) return true;
        last = eng::RectTransform::Of(first.get())->GetWorldRect().center();
        return false;
      },
      2.0);
  EXPECT_LT(Vector2::Distance(last, icon.center()), 30.0f);
  EXPECT_TRUE(sim.RunUntil([&] { return flight->inFlight() == 0; }, 2.0));
  EXPECT_EQ(sim.Find("FlyingCoin"), nullptr);
  EXPECT_EQ(StorageManager::GetTotalCoin(), kBalance + kReward);
}

// ---- offscreen renders ----

// The zone colours of dial.svg at the outer part of the band, where the pixels are read.
Color ZoneColour(int multiplier) {
  switch (multiplier) {
    case 2: return Color::FromBytes(240, 71, 60);
    case 3: return Color::FromBytes(255, 164, 27);
    case 5: return Color::FromBytes(47, 191, 79);
  }
  return Color::black();
}

float Diff(Color a, Color b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The zone a colour reads as: the nearest of the three, 0 when none is close.
int ZoneOf(Color c) {
  int best = 0;
  float bestDiff = 0.25f;
  for (int m : {2, 3, 5}) {
    if (Diff(c, ZoneColour(m)) < bestDiff) {
      bestDiff = Diff(c, ZoneColour(m));
      best = m;
    }
  }
  return best;
}

std::string Show(Color c) {
  return "(" + std::to_string(int(c.r * 255)) + ", " + std::to_string(int(c.g * 255)) + ", " +
         std::to_string(int(c.b * 255)) + ")";
}

class EndScreensRender : public EndScreensLook {
 protected:
  void SetUp() override {
    EndScreensLook::SetUp();
    std::string why;
    if (!gl_.Open(0, 0, &why)) GTEST_SKIP() << why;
  }
  void TearDown() override { gl_.Close(); }

  void Read() { ASSERT_TRUE(gl_.Read()); }
  // With GS_SCREENSHOT_DIR set, keeps the frame read last as <dir>/end_<name>.png to look at.
  void Save(const std::string& name) const { gl_.SaveIfAsked("end_" + name); }
  // The pixel at screen coordinates (origin bottom-left).
  Color Px(Vector2 p) const { return gl_.Px(p.x, p.y); }
  // The share of a rect's pixels that `match`.
  template <class F>
  float Share(eng::Rect r, F match) const {
    int hits = 0, all = 0;
    for (float y = r.y + 1; y < r.yMax() - 1; y += 2.0f)
      for (float x = r.x + 1; x < r.xMax() - 1; x += 2.0f, ++all) hits += match(Px({x, y})) ? 1 : 0;
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
  }
  eng::Rect RectOf(const std::string& name) {
    return eng::RectTransform::Of(sim.Find(name))->GetWorldRect();
  }

  OffscreenGl gl_;
};

// The needle held at and around every zone edge: the dial under (just beyond) its tip is the
// colour of the zone whose multiplier the meter reports. An edge angle itself lies on the line
// between two zones, so it is read a little inside the zone that owns the edge.
TEST_F(EndScreensRender, DialUnderTheNeedleIsTheZoneTheMeterPays) {
  Open();
  struct Case {
    float needle;
    float read;  // where along the dial the colour is read
  };
  const std::vector<Case> cases = {
      {90.0f, 88.5f},   {88.0f, 88.0f},   {61.5f, 61.5f},   {60.0f, 61.5f},   {58.5f, 58.5f},
      {26.5f, 26.5f},   {25.0f, 26.5f},   {23.5f, 23.5f},   {0.0f, 0.0f},     {-23.5f, -23.5f},
      {-25.0f, -23.5f}, {-26.5f, -26.5f}, {-58.5f, -58.5f}, {-60.0f, -58.5f}, {-61.5f, -61.5f},
      {-88.0f, -88.0f}, {-90.0f, -88.5f},
  };
  const eng::Rect dial = RectOf("Dial");
  const float units = dial.width / 640.0f;  // screen pixels per dial.svg pixel
  const Vector2 centre = RectOf("Indicator").center();
  for (const Case& c : cases) {
    HoldNeedle(c.needle);
    Read();
    const int pays = meter->GetCurrentMultiplier();
    const float rad = c.read * 3.14159265f / 180.0f;
    const Vector2 dir{-std::sin(rad), std::cos(rad)};
    const Color zone = Px(centre + dir * (265.0f * units));
    EXPECT_EQ(ZoneOf(zone), pays) << "needle at " << c.needle << " pays x" << pays
                                  << " but the dial there is " << Show(zone);
    // The needle itself points there: its light body over the dark face of the dial.
    const float needleRad = c.needle * 3.14159265f / 180.0f;
    const Color body =
        Px(centre + Vector2{-std::sin(needleRad), std::cos(needleRad)} * (100.0f * units));
    EXPECT_GT(std::min({body.r, body.g, body.b}), 0.6f)
        << "no needle at " << c.needle << ": " << Show(body);
  }
}

TEST_F(EndScreensRender, LevelCompleteScreenShowsHeadingDialAndButtonWhereTheLayoutSays) {
  Open(11);  // the widest heading a player meets early: "LEVEL 12 COMPLETE!"
  HoldNeedle(0.0f);
  Read();
  Save("level_complete");
  // The heading: dark letters on the gold ribbon.
  const eng::Rect heading = RectOf("txtComplete");
  EXPECT_GT(Share(heading, [](Color c) { return c.r < 0.35f && c.g < 0.3f && c.b < 0.2f; }),
            0.04f)
      << "no letters in the heading";
  EXPECT_GT(Share(heading, [](Color c) { return c.r > 0.85f && c.g > 0.55f && c.b < 0.4f; }),
            0.3f)
      << "no ribbon behind the heading";
  // The dial: all three zones.
  const eng::Rect dial = RectOf("Dial");
  for (int m : {2, 3, 5}) {
    EXPECT_GT(Share(dial, [m](Color c) { return ZoneOf(c) == m; }), 0.05f) << "no x" << m;
  }
  // The claim button: green around its light, dark-outlined caption and icon.
  const eng::Rect claim = RectOf("btnWatchAd");
  EXPECT_GT(Share(claim, [](Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.45f; }), 0.3f)
      << "the claim button is not green";
  EXPECT_GT(Share(claim, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }), 0.03f)
      << "no caption on the claim button";
  // The reward: its coin icon.
  EXPECT_GT(Share(RectOf("RewardIcon"), [](Color c) { return c.r > 0.9f && c.g > 0.6f && c.b < 0.4f; }),
            0.2f)
      << "no coin by the reward";
}

TEST_F(EndScreensRender, FailScreenShowsItsHeadingAndTryAgain) {
  Open();
  Gorgostomp::GameManager::OnLevelFailEvent.Invoke();
  sim.Find("LevelComplete")->SetActive(false);
  sim.RunSeconds(Gorgostomp::PopIn::kSeconds + 0.1);
  Read();
  Save("fail");
  const eng::Rect heading = RectOf("txtFail");
  EXPECT_GT(Share(heading, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }), 0.04f)
      << "no letters in the heading";
  EXPECT_GT(Share(heading, [](Color c) { return c.r > 0.7f && c.g < 0.45f && c.b < 0.4f; }), 0.3f)
      << "no red ribbon behind the heading";
  const eng::Rect retry = RectOf("btnRetry");
  EXPECT_GT(Share(retry, [](Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.45f; }), 0.3f)
      << "the retry button is not green";
  EXPECT_EQ(CaptionOf("btnRetry")->text, "TRY AGAIN");
}

}  // namespace
