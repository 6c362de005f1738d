// game/ui: Gorgostomp::HudHolder<Self>, what the HUD managers of both runner modes share.
//
// Contract
// - Self is the HUD manager (UiManager, DTUiManager); HudHolder makes it a single instance
//   (Singleton::Singleton<Self>) and holds the panel, bar and text references of the screen,
//   which the level manager, the player body, the end of the run and the coin store fill.
//   Every reference is set by the scene builder; an absent one is skipped.
// - InScene(): the scene's HUD manager, or null; unlike Instance() it never makes one (a scene
//   without a HUD gets none made for it by a component that only wants to show a panel).
// - ShowHapticsIcons(allowed): allowed hides `enable` and shows `disable`, else the reverse.
// - Routines for callers to start on their own component (each holds a Ref to the HUD, so a HUD
//   destroyed mid-wait ends it): FadeDelayRoutine shows FadeIn for 0.9 s; Blink turns the image on
//   EnemyHealthBar's third child white for 0.001 s, then red; EnableTextRoutine shows the
//   single instance's PopUpText with "WOW", "AWESOME", "NICE" or "PERFECT" (eng::Random) for
//   0.8 s.
// - Main thread only.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "game/core/singleton.h"

namespace Gorgostomp {

template <class Self>
class HudHolder : public ::Singleton::Singleton<Self> {
 public:
  eng::Ref<eng::Button> btnDino_defense;
  eng::Ref<eng::Image> ProgressbarImg;
  eng::Ref<eng::GameObject> PlayerHealthBar;
  eng::Ref<eng::GameObject> EnemyHealthBar;
  eng::Ref<eng::GameObject> FinishHim;
  eng::Ref<eng::Text> PopUpText;
  eng::Ref<eng::Text> LevelText;
  eng::Ref<eng::GameObject> StartUI;
  eng::Ref<eng::GameObject> EndUi;
  eng::Ref<eng::GameObject> CompleteUI;
  eng::Ref<eng::GameObject> FadeIn;
  eng::Ref<eng::GameObject> UnlockPanel;
  eng::Ref<eng::GameObject> FightUi;
  eng::Ref<eng::GameObject> ProgressBar;
  eng::Ref<eng::GameObject> TapFastPanel;
  eng::Ref<eng::Text> TotalText;
  eng::Ref<eng::Text> PointText;
  eng::Ref<eng::Text> NormalCoin;
  eng::Ref<eng::GameObject> enable;
  eng::Ref<eng::GameObject> disable;
  eng::Ref<eng::Text> scoreText;
  int currentLevelText = 0;

  int TotalScore = 0;
  int RewardValue = 0;
  int multiplyValue = 2;
  eng::Ref<eng::GameObject> NextButton;
  eng::Ref<eng::GameObject> RewardAdBtn;

  static Self* InScene() {
    using Base = ::Singleton::Singleton<Self>;
    return Base::IsInstanceNull() ? eng::FindObjectOfType<Self>() : Base::Instance();
  }

  eng::Routine FadeDelayRoutine() {
    eng::Ref<Self> self(static_cast<Self*>(this));
    SetActive(FadeIn, true);
    co_await eng::Wait(0.9f);
    if (self) SetActive(self->FadeIn, false);
  }

  eng::Routine Blink() {
    eng::Ref<eng::Image> image;
    if (EnemyHealthBar && EnemyHealthBar->transform()->childCount() > 2) {
      image = eng::Ref<eng::Image>(
          EnemyHealthBar->transform()->GetChild(2)->GetComponent<eng::Image>());
    }
    if (!image) co_return;
    image->color = eng::Color::white();
    co_await eng::Wait(0.001f);
    if (image) image->color = eng::Color::red();
  }

  eng::Routine EnableTextRoutine() {
    static constexpr const char* kPraise[] = {"WOW", "AWESOME", "NICE", "PERFECT"};
    Self* hud = ::Singleton::Singleton<Self>::Instance();
    if (!hud) co_return;
    eng::Ref<eng::Text> text = hud->PopUpText;
    if (!text) co_return;
    const int r = eng::Random::Range(0, 4);
    text->gameObject()->SetActive(true);
    text->text = kPraise[r];
    co_await eng::Wait(0.8f);
    if (text) text->gameObject()->SetActive(false);
  }

 protected:
  static void SetActive(const eng::Ref<eng::GameObject>& go, bool value) {
    if (go) go->SetActive(value);
  }

  void ShowHapticsIcons(bool allowed) {
    SetActive(enable, !allowed);
    SetActive(disable, allowed);
  }
};

}  // namespace Gorgostomp
