// game/swap: dino_swap::UI, the swap scene's HUD, start panel, tap-fast panel, fade and score screen.
//
// Contract
// - A single instance (Singleton::Singleton), one per scene; Current() is the registered one or
//   null (never creates one). BuildSwapUi (game/content/swap_finale_build.h) makes it and its
//   panels; swaprun wires StartUI's start button to GM::StartIt.
// - OnEnable: TotalCoinsCount = "TotalCoinsCount"; totalText shows the coin balance
//   ("LifeTimeScore", GetTotalScore, no decimals).
// - Start: binds NextButton to NextPressed, RewardAdBtn to MultiplyPressed, btnMarket to
//   MarketCallBack ("Market"), btnHome to HomePressed; currentLevel = the swap level
//   (progress::SwapLevel), LevelText shows "LEVEL <currentLevel + 1>".
// - IncreasePoints(count) (a gem): RewardValue += count; PointText, NormalCoin and the HUD's
//   HudPointText show it;
//   RewardMultiplyValue = 2 x RewardValue; re-reads currentLevel.
// - CurrentScoreUpdater (run by the score screen's EndSceneUIS when it opens): RewardValue =
//   the boss's multiply, RewardMultiplyValue = 2 x RewardValue; counts totalCoinTween,
//   rewardValueTween and rewardMultiplyValueTween up over 1 s each (one after another),
//   refreshing the labels; BonusText names the walls broken.
// - SetTotalScore: pays RewardValue once per run (coin store AddTotalCoin, reason "swap") and
//   raises "TotalCoinsCount" by the balance + RewardValue + TotalCoinsCount; a second call
//   does nothing. Writes the "game" line swap_end {walls, multiply, reward} once.
// - Buttons (the first leaving press wins; later presses do nothing):
//   NEXT: SetTotalScore, store the next level (NextLevelNumber), load "Swap Dino".
//   MULTIPLY: asks Morvik::AdViewer for a rewarded video ("SwapMultiply") with
//   OnRewardedAdClosed as the answer; pressed twice it asks once.
//   OnRewardedAdClosed(rewarded): hides NextButton and RewardAdBtn. Not rewarded: SetTotalScore
//   and the NEXT path. Rewarded: TotalScore = max(TotalScore, RewardMultiplyValue), pays
//   RewardMultiplyValue (reason "swap") instead of RewardValue, stores the next level and
//   loads "Swap Dino" 0.1 s later. Only the first answer counts, and none after a leave.
//   MARKET: loads "Market", whose BACK returns here (SwipeMenu::returnScene). HOME / cross:
//   SetTotalScore (HOME only) and loads the runner
//   scene "Gorgostomp" (never build index 0, the loader).
// - NextLevelNumber(currentLevel, templateCount): currentLevel + 1, or 2 when that reaches
//   templateCount (so an empty list always gives 2).
// - Main thread only.
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/core/singleton.h"

namespace dino_swap {

class UI : public ::Singleton::Singleton<UI> {
 public:
  // Buttons.
  eng::Ref<eng::Button> RewardAdBtn;
  eng::Ref<eng::Button> NextButton;
  eng::Ref<eng::Button> btnMarket;
  eng::Ref<eng::Button> btnHome;
  eng::Ref<eng::Button> PreviousBtn;
  eng::Ref<eng::Button> NextBtn;
  eng::Ref<eng::Button> StartBtn;
  eng::Ref<eng::Button> btnCross;  // not driven by code
  std::string currentScene;        // the active scene's name

  // Labels.
  eng::Ref<eng::Text> LevelText;
  eng::Ref<eng::Text> PointText;
  eng::Ref<eng::Text> totalText;
  eng::Ref<eng::Text> NormalCoin;
  eng::Ref<eng::Text> BonusText;
  eng::Ref<eng::Text> Multiplied;
  eng::Ref<eng::Text> GradeText;     // the shot's grade word on the score screen
  eng::Ref<eng::Text> HudPointText;  // the HUD's gem count (PointText belongs to the score screen)

  // Panels.
  eng::Ref<eng::GameObject> StartUI;
  eng::Ref<eng::GameObject> CompleteUI;
  eng::Ref<eng::GameObject> TapFastPanel;
  eng::Ref<eng::GameObject> FadeIn;
  eng::Ref<eng::GameObject> UnlockPattern;  // not driven by code
  eng::Ref<eng::GameObject> EndUi;          // not driven by code
  eng::Ref<eng::Image> Timer;               // the tap charge bar (fillAmount)
  eng::Ref<eng::Image> fillbarTimer;        // not driven by code

  int TotalScore = 0;
  float timerInitvalue = 0.0f;  // the tap charge
  int currentLevel = 0;
  int currentLevelText = 0;
  int RewardValue = 0;
  int RewardMultiplyValue = 0;
  int TotalCoinsCount = 0;
  int rewardValueTween = 0;
  int totalCoinTween = 0;
  int rewardMultiplyValueTween = 0;

  static UI* Current() { return s_Instance.get(); }

  void OnEnable() override;
  void Start() override;
  void Update() override;

  void IncreasePoints(int count);
  void CurrentScoreUpdater();
  void UpdateText();
  int GetTotalScore() const;

  void SetTotalScore();
  void NextPressed();
  void MultiplyPressed();
  void OnRewardedAdClosed(bool rewarded);
  void MarketCallBack();
  void HomePressed();
  void CrossCallBack();
  void LevelCompleteCrossCallBack();
  void NextCallBack(bool success);
  void TotalScoreUpdater();
  void UnlockItem() {}
  void MultiplyCoins() {}

  static int NextLevelNumber(int currentLevel, int templateCount);

  bool paid() const { return paid_; }
  bool left() const { return left_; }

 private:
  void StoreNextLevel();
  bool Leave();
  void Pay(int coins);
  bool paid_ = false;
  bool left_ = false;
  bool asked_ = false;
  bool answered_ = false;
  // The score screen's count-up: which value (0..2) and how far into its second.
  int countStep_ = -1;
  float countTime_ = 0.0f;
  int countFrom_ = 0;
};

}  // namespace dino_swap
