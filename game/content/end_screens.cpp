#include "game/content/end_screens.h"

#include "game/content/ui_build.h"

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/screens/level_fail.h"
#include "game/runner/screens/spin_meter.h"
#include "game/runner/storage_manager.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;

constexpr Color kCoin = Color::FromBytes(250, 200, 40);
constexpr Color kBar{0.05f, 0.07f, 0.1f, 0.7f};

// This file lays everything out around the centre of its panel.
void Place(GameObject* go, Vector2 anchor, Vector2 position, Vector2 size) {
  ui::Place(go, anchor, position, size);
}
GameObject* Panel(const std::string& name, Transform* parent, Color color) {
  return ui::FullImage(name, parent, color)->gameObject();
}
eng::Image* Box(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                Color color) {
  return ui::Box(name, parent, ui::kCentre, position, size, color);
}
eng::Text* Label(const std::string& name, Transform* parent, const std::string& text,
                 Vector2 position, Vector2 size, int fontSize) {
  return ui::Label(name, parent, text, ui::kCentre, position, size, fontSize);
}
eng::Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption,
                        Vector2 position, Vector2 size, Color color) {
  return ui::MakeButton(name, parent, caption, ui::kCentre, position, size, color, 40);
}

void BuildSpinMeter(Transform* parent, Gorgostomp::LevelCompleteUi* screen) {
  GameObject* meterGo = GameObject::Create("SpinMeter", parent);
  Place(meterGo, {0.5f, 0.5f}, {0.0f, 60.0f}, {520.0f, 300.0f});
  // A backing card, so the zones and the needle read over any scene behind the screen.
  Box("MeterBack", meterGo->transform(), {0.0f, -70.0f}, {600.0f, 340.0f}, kBar);
  // The zones, left to right as the needle sweeps from +90 to -90 degrees.
  const float xs[] = {-220.0f, -140.0f, 0.0f, 140.0f, 220.0f};
  const char* captions[] = {"x2", "x3", "x5", "x3", "x2"};
  for (int i = 0; i < 5; ++i) {
    Label(std::string("Zone") + captions[i], meterGo->transform(), captions[i], {xs[i], 40.0f},
          {90.0f, 60.0f}, 36);
  }
  GameObject* needle = GameObject::Create("Indicator", meterGo->transform());
  Place(needle, {0.5f, 0.5f}, {0.0f, -100.0f}, {12.0f, 12.0f});
  needle->transform()->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
  Box("Needle", needle->transform(), {0.0f, 110.0f}, {12.0f, 220.0f},
      Color::FromBytes(240, 60, 60));

  auto* meter = meterGo->AddComponent<Gorgostomp::SpinMeterLevelComplete>();
  meter->indicator = needle->transform();
  meter->levelComplete = screen;
  meter->txtRewardValue =
      Label("txtRewardValue", meterGo->transform(), "0", {0.0f, -180.0f}, {400.0f, 70.0f}, 52);
  GameObject* twoX =
      Label("RewardSystem2X", meterGo->transform(), "x2", {0.0f, 180.0f}, {200.0f, 60.0f}, 40)
          ->gameObject();
  meter->rewardSystem2X = twoX;
  meter->btnWatchAd = MakeButton("btnWatchAd", parent, "CLAIM WITH AD", {0.0f, -260.0f},
                                 {440.0f, 120.0f}, Color::FromBytes(60, 170, 70));
  meter->btnNext = MakeButton("btnNext", parent, "NO THANKS", {0.0f, -420.0f}, {320.0f, 90.0f},
                              Color::FromBytes(90, 90, 100));
  screen->RewardAdBtn = meter->btnWatchAd;
  screen->NextButton = meter->btnNext;
}

}  // namespace

Gorgostomp::LevelCompleteUi* BuildLevelEndScreens(eng::Transform* hudRoot,
                                                  Gorgostomp::UiManager* ui) {
  if (!hudRoot) {
    eng::Log::Error("BuildLevelEndScreens: no HUD root; no level-end screens");
    return nullptr;
  }
  GameObject* completeGo = GameObject::Create("LevelComplete", hudRoot);
  eng::RectTransform::Of(completeGo)->Stretch();
  auto* screen = completeGo->AddComponent<Gorgostomp::LevelCompleteUi>();
  GameObject* content = Panel("Content", completeGo->transform(), Color(0.0f, 0.0f, 0.0f, 0.6f));
  content->AddComponent<eng::CanvasGroup>();
  Label("txtComplete", content->transform(), "LEVEL COMPLETE!", {0.0f, 420.0f}, {680.0f, 100.0f},
        56);
  // The run's coins, paid as the screen opens: a coin icon before the amount.
  Box("RewardIcon", content->transform(), {-50.0f, 300.0f}, {52.0f, 52.0f}, kCoin);
  eng::Text* reward = ui::Label("txtCurrency", content->transform(), "0", ui::kCentre,
                                {95.0f, 300.0f}, {220.0f, 80.0f}, 56, eng::TextAnchor::MiddleLeft);
  screen->_currencyText = reward;
  BuildSpinMeter(content->transform(), screen);

  // The balance after the payouts, at the foot of the screen.
  GameObject* totalBar =
      Box("TotalBar", content->transform(), {0.0f, -540.0f}, {360.0f, 70.0f}, kBar)->gameObject();
  ui::Label("TotalCaption", totalBar->transform(), "TOTAL", {0.0f, 0.5f}, {80.0f, 0.0f},
            {130.0f, 70.0f}, 32);
  ui::Box("TotalIcon", totalBar->transform(), {0.0f, 0.5f}, {175.0f, 0.0f}, {40.0f, 40.0f}, kCoin);
  eng::Text* total =
      ui::Label("TotalText", totalBar->transform(),
                std::to_string(Gorgostomp::StorageManager::GetTotalCoin()), {0.0f, 0.5f},
                {275.0f, 0.0f}, {150.0f, 70.0f}, 36, eng::TextAnchor::MiddleLeft);

  GameObject* failGo = Panel("LevelFail", hudRoot, Color(0.0f, 0.0f, 0.0f, 0.6f));
  auto* fail = failGo->AddComponent<Gorgostomp::LevelFailUI>();
  Label("txtFail", failGo->transform(), "LEVEL FAILED", {0.0f, 200.0f}, {640.0f, 100.0f}, 64);
  fail->RetryButton = MakeButton("btnRetry", failGo->transform(), "RETRY", {0.0f, -200.0f},
                                 {360.0f, 120.0f}, Color::FromBytes(220, 120, 40));

  if (ui) {
    ui->NormalCoin = reward;
    ui->TotalText = total;
    if (!ui->CompleteUI) ui->CompleteUI = completeGo;
    if (!ui->EndUi) ui->EndUi = failGo;
    // The unlock panel calls `done` when it closes; without a panel (or its set-up) the level
    // moves on at once rather than waiting for a panel that never comes.
    eng::Ref<Gorgostomp::UiManager> hud(ui);
    screen->openUnlockPanel = [hud](std::function<void()> done) {
      if (hud && hud->unlockPanelInit && hud->OpenPanelGameEndUnlockItem(done)) return;
      done();
    };
  }
  return screen;
}

}  // namespace gs::content
