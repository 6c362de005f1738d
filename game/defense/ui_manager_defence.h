// game/defense: dino_defense::UiManagerDefence, the defence scene's HUD and end panels.
//
// Contract
// - A single instance (Singleton::Singleton), one per scene.
// - Start: coinText shows the balance "LifeTimeScore", levelText "LEVEL <stored level + 1>".
// - ShowWin(): 1 s later (once per scene, however often asked) adds 20 to the balance through the
//   coin store (Gorgostomp::StorageManager::AddTotalCoin), shows the new balance and winPanel,
//   and writes the "game" line defence_end {result:"win", coins:20, balance}. ShowFail(): 1 s
//   later shows failPanel and writes defence_end {result:"lose", coins:0, balance}. Only the
//   first end request counts; either hides the tutorial hand at once.
// - handOff hides tutorialHand.
// - Buttons (the first press of any of them leaves the scene; later presses do nothing):
//   home loads "Gorgostomp"; restart reloads the current scene; NextLevel stores the next level
//   (GameManager_def::setNextLevel) and loads "Gorgostomp"; MultiplyCoins shows an interstitial
//   (Morvik::MobileAdsManager::ShowInterstitial, no callback) and runs NextLevel at once;
//   OnRewardedAdClosed(rewarded) runs NextLevel whatever the result.
// - Current() is the registered instance or null (never creates one).
// - Main thread only.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/core/singleton.h"

namespace dino_defense {

class UiManagerDefence : public ::Singleton::Singleton<UiManagerDefence> {
 public:
  eng::Ref<eng::GameObject> winPanel;
  eng::Ref<eng::GameObject> failPanel;
  eng::Ref<eng::GameObject> tutorialHand;
  eng::Ref<eng::Text> coinText;
  eng::Ref<eng::Button> next;
  eng::Ref<eng::Text> levelText;  // "LEVEL <n>", n = the stored level + 1

  static UiManagerDefence* Current() { return s_Instance.get(); }

  void Start() override;
  void ShowWin();
  void ShowFail();
  void handOff();

  void home();
  void restart();
  void NextLevel();
  void MultiplyCoins();
  void OnRewardedAdClosed(bool rewarded);

  bool ended() const { return ended_; }

 private:
  void ShowCoins();
  bool Leave();
  bool ended_ = false;
  bool left_ = false;
};

}  // namespace dino_defense
