#include "game/content/end_screens.h"

#include "game/content/ui_build.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/ads/ads_loader_mini.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/scene_helpers.h"
#include "game/runner/screens/end_screen_look.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/screens/level_fail.h"
#include "game/runner/screens/spin_meter.h"
#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_end_scene.h"
#include "game/runner/transform/dt_level_fail.h"
#include "game/runner/transform/dt_spin_meter.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/core/progress.h"
#include "game/fx/scene_fx.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;

constexpr Color kShadow{0.05f, 0.06f, 0.16f, 0.85f};
constexpr Color kInk = Color::FromBytes(40, 22, 0);  // text on the gold ribbon
constexpr Color kQuiet = Color::FromBytes(200, 208, 230);
constexpr Vector2 kShadowOffset{0.0f, -4.0f};

// This file lays everything out around the centre of its panel.
void Place(GameObject* go, Vector2 position, Vector2 size) {
  ui::Place(go, ui::kCentre, position, size);
}

// An image of the sprite "UI/<path>" (a plain white box, logged once, when the art is missing).
eng::Image* Art(const std::string& name, Transform* parent, const std::string& path,
                Vector2 position, Vector2 size) {
  eng::Image* image = ui::Box(name, parent, ui::kCentre, position, size, Color::white());
  image->sprite = Gorgostomp::LoadUiSprite("UI/" + path);
  return image;
}

// A label with a dark copy just behind it that follows its text, so it reads over anything.
eng::Text* Shadowed(const std::string& name, Transform* parent, const std::string& text,
                    Vector2 position, Vector2 size, int fontSize,
                    eng::TextAnchor align = eng::TextAnchor::MiddleCenter) {
  eng::Text* shadow = ui::Label(name + "Shadow", parent, text, ui::kCentre,
                                position + kShadowOffset, size, fontSize, align);
  shadow->color = kShadow;
  eng::Text* label = ui::Label(name, parent, text, ui::kCentre, position, size, fontSize, align);
  shadow->gameObject()->AddComponent<Gorgostomp::TextShadow>()->source = label;
  return label;
}

// The big green button with its caption and the caption's shadow (returned through
// captionShadow); shadowFollows makes the shadow copy the caption, else the caller sets both.
eng::Button* GreenButton(const std::string& name, Transform* parent, const std::string& caption,
                         Vector2 position, Vector2 size, int fontSize, bool shadowFollows,
                         eng::Text** captionShadow = nullptr) {
  eng::Button* button =
      ui::MakeButton(name, parent, caption, ui::kCentre, position, size, Color::white(), fontSize);
  auto* image = button->gameObject()->GetComponent<eng::Image>();
  image->sprite = Gorgostomp::LoadUiSprite("UI/end/button_green");
  // The caption sits on the face, above the button's lower lip.
  Transform* t = button->transform();
  auto* label = t->GetChild(0)->gameObject()->GetComponent<eng::Text>();
  eng::RectTransform* labelRect = eng::RectTransform::Of(label->gameObject());
  labelRect->anchoredPosition = {0.0f, 4.0f};
  eng::Text* shadow = ui::Label("LabelShadow", t, caption, ui::kCentre, {0.0f, 0.0f}, size,
                                fontSize);
  shadow->color = Color::FromBytes(20, 70, 22, 230);
  eng::RectTransform::Of(shadow->gameObject())->Stretch();
  shadow->transform()->SetAsFirstSibling();
  if (shadowFollows) shadow->gameObject()->AddComponent<Gorgostomp::TextShadow>()->source = label;
  if (captionShadow) *captionShadow = shadow;
  return button;
}

// A ribbon with the level's heading (prefix + shown level + suffix) that pops in when shown.
void Heading(Transform* parent, const std::string& ribbon, Vector2 position, const char* name,
             const std::string& prefix, const std::string& suffix, Color ink) {
  GameObject* group = GameObject::Create(std::string(name) + "Ribbon", parent);
  Place(group, position, {680.0f, 160.0f});
  group->AddComponent<Gorgostomp::PopIn>();
  Art("Ribbon", group->transform(), ribbon, {}, {680.0f, 160.0f});
  eng::Text* heading = ui::Label(name, group->transform(), prefix + "1" + suffix, ui::kCentre,
                                 {0.0f, 8.0f}, {500.0f, 90.0f}, 44);
  heading->color = ink;
  heading->resizeTextForBestFit = true;
  heading->resizeTextMinSize = 26;
  heading->resizeTextMaxSize = 44;
  auto* look = heading->gameObject()->AddComponent<Gorgostomp::LevelHeading>();
  look->text = heading;
  look->prefix = prefix;
  look->suffix = suffix;
}

// The zone labels, at the middle of each zone's arc (needle angle a: 0 up, +90 left).
void ZoneLabels(Transform* meter) {
  struct Zone {
    const char* name;
    const char* caption;
    float angle;
  };
  const Zone zones[] = {{"Zone2Left", "x2", 75.0f},  {"Zone3Left", "x3", 42.5f},
                        {"Zone5", "x5", 0.0f},       {"Zone3Right", "x3", -42.5f},
                        {"Zone2Right", "x2", -75.0f}};
  constexpr float kRadius = 200.0f;
  for (const Zone& z : zones) {
    const float rad = z.angle * 3.14159265f / 180.0f;
    const Vector2 at{-std::sin(rad) * kRadius, std::cos(rad) * kRadius};
    eng::Text* label = Shadowed(z.name, meter, z.caption, at, {110.0f, 60.0f}, 44);
    label->color = Color::white();
  }
}

// What differs between the runner's screens and the transform runner's: the components that
// pay, count and move on. The layout is the same.
struct Mode {
  bool transform = false;
  Gorgostomp::LevelCompleteUi* screen = nullptr;  // the runner's level-complete screen
  std::function<int()> reward;                      // the transform run's reward R
};

// The transform meter's reward line: R x the multiplier under the needle, R read from the
// transform coin store through `reward` (the runner's meter reads its own store itself).
class MeterRewardText : public eng::MonoBehaviour {
 public:
  eng::Ref<Gorgostomp::SpinMeterLevelComplete> meter;
  eng::Ref<eng::Text> text;
  std::function<int()> reward;

  void LateUpdate() override {
    if (!meter || !text) return;
    const int r = reward ? reward() : 0;
    text->text = std::to_string(
        gs::progress::SaturatingMultiply(r, meter->GetCurrentMultiplier(), nullptr));
  }
};

// The balance on the transform screen, kept current while shown (the end screen pays as it
// opens, and the video path pays again).
class BalanceText : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> text;

  void LateUpdate() override {
    if (text) text->text = std::to_string(Gorgostomp::StorageManager::GetTotalCoin());
  }
};

Gorgostomp::SpinMeterLevelComplete* BuildSpinMeter(Transform* parent, const Mode& mode) {
  // The meter's own (small) rect sits at the dial's centre: the needle turns about it, and
  // everything of the dial is placed around it.
  GameObject* meterGo = GameObject::Create("SpinMeter", parent);
  Place(meterGo, {0.0f, -40.0f}, {12.0f, 12.0f});
  Transform* meter = meterGo->transform();
  // dial.svg is 640 x 336 with its centre 16 px above its foot.
  Art("Dial", meter, "end/dial", {0.0f, 168.0f - 16.0f}, {640.0f, 336.0f});
  ZoneLabels(meter);

  GameObject* needle = GameObject::Create("Indicator", meter);
  Place(needle, {}, {12.0f, 12.0f});
  needle->transform()->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
  // needle.svg is 40 x 250 and turns about (20, 230): 20 above its foot.
  Art("Needle", needle->transform(), "end/needle", {0.0f, 125.0f - 20.0f}, {40.0f, 250.0f});
  Art("Hub", meter, "end/hub", {}, {72.0f, 72.0f});

  Gorgostomp::SpinMeterLevelComplete* spin =
      mode.transform ? meterGo->AddComponent<Gorgostomp::DTSpinMeterLevelComplete>()
                     : meterGo->AddComponent<Gorgostomp::SpinMeterLevelComplete>();
  spin->indicator = needle->transform();
  spin->levelComplete = mode.screen;
  // What the tap pays now, under the dial.
  Art("RewardValuePlate", parent, "end/pill", {0.0f, -105.0f}, {300.0f, 86.0f});
  Art("RewardValueIcon", parent, "coin", {-80.0f, -105.0f}, {56.0f, 56.0f});
  eng::Text* rewardValue = Shadowed("txtRewardValue", parent, "0", {35.0f, -105.0f},
                                    {170.0f, 70.0f}, 48, eng::TextAnchor::MiddleLeft);
  if (mode.transform) {
    auto* line = meterGo->AddComponent<MeterRewardText>();
    line->meter = spin;
    line->text = rewardValue;
    line->reward = mode.reward;
  } else {
    spin->txtRewardValue = rewardValue;
  }
  spin->rewardSystem2X =
      ui::Label("RewardSystem2X", meter, "x2", ui::kCentre, {0.0f, 180.0f}, {200.0f, 60.0f}, 40)
          ->gameObject();

  eng::Text* claimShadow = nullptr;
  spin->btnWatchAd = GreenButton("btnWatchAd", parent, "CLAIM x2", {0.0f, -250.0f},
                                 {480.0f, 150.0f}, 54, false, &claimShadow);
  Art("AdBadge", spin->btnWatchAd->transform(), "end/video", {-180.0f, 6.0f}, {72.0f, 56.0f});
  // The claim button breathes while the level-complete screen is up.
  gs::fx::AddBreathing(spin->btnWatchAd->gameObject());
  auto* claim = spin->btnWatchAd->gameObject()->AddComponent<Gorgostomp::ClaimCaption>();
  claim->meter = spin;
  claim->caption = spin->btnWatchAd->transform()->Find("Label")->gameObject()->GetComponent<eng::Text>();
  claim->shadow = claimShadow;
  eng::RectTransform::Of(claim->caption->gameObject())->anchoredPosition = {30.0f, 4.0f};
  eng::RectTransform::Of(claimShadow->gameObject())->anchoredPosition = {30.0f, 0.0f};

  // The quiet way on: just text, no plate (its clear image still takes the tap).
  spin->btnNext = ui::MakeButton("btnNext", parent, "No thanks", ui::kCentre, {0.0f, -395.0f},
                                 {320.0f, 80.0f}, Color(1.0f, 1.0f, 1.0f, 0.0f), 36);
  auto* quiet = spin->btnNext->transform()->GetChild(0)->gameObject()->GetComponent<eng::Text>();
  quiet->color = kQuiet;
  quiet->fontStyle = eng::FontStyle::Normal;

  if (mode.screen) {
    mode.screen->RewardAdBtn = spin->btnWatchAd;
    mode.screen->NextButton = spin->btnNext;
  }
  return spin;
}

// Both screens, laid out the same in both modes. The complete screen's own component (the
// runner's LevelCompleteUi, the transform's DTEndSceneUI) is added by `addScreen` before its
// content; the fail screen's by `addFail`.
struct Built {
  GameObject* complete = nullptr;
  eng::Text* reward = nullptr;
  eng::Image* rewardIcon = nullptr;
  eng::Text* total = nullptr;
  Gorgostomp::SpinMeterLevelComplete* meter = nullptr;
  GameObject* fail = nullptr;
  eng::Button* retry = nullptr;
};

Built BuildScreens(Transform* hudRoot, const char* completeName, Mode mode,
                   const std::function<void(GameObject*, Mode&)>& addScreen,
                   const std::function<void(GameObject*)>& addFail) {
  Built b;
  GameObject* completeGo = GameObject::Create(completeName, hudRoot);
  eng::RectTransform::Of(completeGo)->Stretch();
  addScreen(completeGo, mode);
  eng::Image* dim = ui::FullImage("Content", completeGo->transform(), Color::white());
  dim->sprite = Gorgostomp::LoadUiSprite("UI/end/backdrop");
  GameObject* content = dim->gameObject();
  content->AddComponent<eng::CanvasGroup>();
  Transform* c = content->transform();
  Heading(c, "end/ribbon", {0.0f, 450.0f}, "txtComplete", "LEVEL ", " COMPLETE!", kInk);

  // The run's coins, paid as the screen opens.
  Art("RewardPlate", c, "end/pill", {0.0f, 320.0f}, {340.0f, 110.0f});
  b.rewardIcon = Art("RewardIcon", c, "coin", {-95.0f, 320.0f}, {80.0f, 80.0f});
  b.reward = Shadowed("txtCurrency", c, "0", {50.0f, 320.0f}, {200.0f, 90.0f}, 64,
                      eng::TextAnchor::MiddleLeft);
  b.meter = BuildSpinMeter(c, mode);

  // The balance after the payouts, at the foot of the screen.
  GameObject* totalBar = Art("TotalBar", c, "end/pill", {0.0f, -530.0f}, {360.0f, 84.0f})->gameObject();
  Transform* bar = totalBar->transform();
  ui::Label("TotalCaption", bar, "TOTAL", {0.0f, 0.5f}, {90.0f, 0.0f}, {130.0f, 70.0f}, 30)->color =
      kQuiet;
  ui::Box("TotalIcon", bar, {0.0f, 0.5f}, {185.0f, 0.0f}, {46.0f, 46.0f}, Color::white())->sprite =
      Gorgostomp::LoadUiSprite("UI/coin");
  b.total =
      ui::Label("TotalText", bar, std::to_string(Gorgostomp::StorageManager::GetTotalCoin()),
                {0.0f, 0.5f}, {280.0f, 0.0f}, {140.0f, 70.0f}, 36, eng::TextAnchor::MiddleLeft);
  b.complete = completeGo;

  // The fail screen.
  eng::Image* failDim = ui::FullImage("LevelFail", hudRoot, Color::white());
  failDim->sprite = Gorgostomp::LoadUiSprite("UI/end/backdrop");
  GameObject* failGo = failDim->gameObject();
  addFail(failGo);
  Transform* f = failGo->transform();
  Heading(f, "end/ribbon_red", {0.0f, 330.0f}, "txtFail", "LEVEL ", " FAILED", Color::white());
  Art("FailIcon", f, "end/broken_heart", {0.0f, 90.0f}, {240.0f, 220.0f});
  Shadowed("txtFailHint", f, "Don't give up!", {0.0f, -80.0f}, {600.0f, 70.0f}, 40);
  b.retry = GreenButton("btnRetry", f, "TRY AGAIN", {0.0f, -240.0f}, {480.0f, 150.0f}, 54, true);
  Art("RetryIcon", b.retry->transform(), "end/retry", {-180.0f, 6.0f}, {60.0f, 60.0f});
  eng::RectTransform::Of(b.retry->transform()->Find("Label")->gameObject())->anchoredPosition = {
      30.0f, 4.0f};
  eng::RectTransform::Of(b.retry->transform()->Find("LabelShadow")->gameObject())
      ->anchoredPosition = {30.0f, 0.0f};
  b.fail = failGo;
  return b;
}

}  // namespace

Gorgostomp::LevelCompleteUi* BuildLevelEndScreens(eng::Transform* hudRoot,
                                                  Gorgostomp::UiManager* ui) {
  if (!hudRoot) {
    eng::Log::Error("BuildLevelEndScreens: no HUD root; no level-end screens");
    return nullptr;
  }
  Gorgostomp::LevelCompleteUi* screen = nullptr;
  Gorgostomp::LevelFailUI* fail = nullptr;
  Built b = BuildScreens(
      hudRoot, "LevelComplete", Mode{},
      [&screen](GameObject* go, Mode& mode) {
        screen = go->AddComponent<Gorgostomp::LevelCompleteUi>();
        mode.screen = screen;
      },
      [&fail](GameObject* go) { fail = go->AddComponent<Gorgostomp::LevelFailUI>(); });
  screen->_currencyText = b.reward;
  fail->RetryButton = b.retry;
  // A mini cross-promotion panel under the retry button.
  Morvik::MakeMiniPanel(b.fail->transform());

  // Coins fly from the reward to the HUD's counter on every payout, above everything else.
  GameObject* flightLayer = ui::Panel("CoinFlightLayer", b.complete->transform());
  auto* flight = b.complete->AddComponent<Gorgostomp::CoinFlight>();
  flight->screen = screen;
  flight->from = eng::RectTransform::Of(b.rewardIcon->gameObject());
  flight->layer = eng::RectTransform::Of(flightLayer);

  if (ui) {
    ui->NormalCoin = b.reward;
    ui->TotalText = b.total;
    if (!ui->CompleteUI) ui->CompleteUI = b.complete;
    if (!ui->EndUi) ui->EndUi = b.fail;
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

TransformEndScreens BuildTransformLevelEndScreens(eng::Transform* hudRoot,
                                                  Gorgostomp::DTUiManager* ui,
                                                  std::function<int()> runReward) {
  TransformEndScreens out;
  if (!hudRoot) {
    eng::Log::Error("BuildTransformLevelEndScreens: no HUD root; no level-end screens");
    return out;
  }
  Mode mode{.transform = true, .reward = runReward};
  Built b = BuildScreens(
      hudRoot, "CompleteUI", mode,
      [&out](GameObject* go, Mode&) { out.endScene = go->AddComponent<Gorgostomp::DTEndSceneUI>(); },
      [&out](GameObject* go) { out.fail = go->AddComponent<Gorgostomp::DTLevelFailUi>(); });
  out.complete = b.complete;
  out.meter = static_cast<Gorgostomp::DTSpinMeterLevelComplete*>(b.meter);
  out.endScene->CoinText = b.reward;
  out.endScene->runReward = std::move(runReward);
  out.fail->RetryButton = b.retry;
  b.complete->AddComponent<BalanceText>()->text = b.total;
  // Shown by the boss's closing shot or the end marker; the end screen pays when it starts.
  b.complete->SetActive(false);
  if (ui) {
    ui->CompleteUI = b.complete;
    ui->NormalCoin = b.reward;
    ui->TotalText = b.total;
    ui->NextButton = b.meter->btnNext->gameObject();
    ui->RewardAdBtn = b.meter->btnWatchAd->gameObject();
  }
  return out;
}

}  // namespace gs::content
