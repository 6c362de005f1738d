// game/ui: the small parts around the tap fight: BossUi (the panel buttons of the "Boss"
// scene), FightCompleteUi (the victory panel of the runner's own short fight), BigBoss (the
// stored boss rotation) and BossSelector (a random model pick).
//
// Contract
// - BossUi::LoadMainScene() (the victory panel's continue) calls nextLevel: the scene builder
//   binds it to the runner's next-level step, GameManager.NextLevelLoad() ("current_scene"
//   advances and "Gorgostomp" loads; the fight's scene has no runner level manager to hear that
//   event, so the builder takes the step through the scene rule). "current_scene_text" is
//   left alone. Unset, it logs and stays. BossUi::Reset() (the defeat panel's retry) loads
//   "Boss" again. The panels' buttons are kBossContinueButton and kBossRetryButton.
// - FightCompleteUi: hides its object at Start and subscribes EnableGameObject (shows it) to
//   levelEnd (the runner level manager's OnLevelEndEvent, set by its builder; removed when
//   destroyed); LoadLevel() raises nextLevel (its OnNextLevelLoad). Unset events are skipped.
// - BigBoss, at Start: a = CounterKey() ("current_scene_text"); levelNo = a + 1; when levelNo
//   is a multiple of 4, count += 1 and BossKey() ("BossNo") += count, set to 0 when it reaches
//   BossCount() (5). A stored index outside 0..BossCount()-1 logs and becomes 0. Then
//   _bosses[BossKey()] is shown and the others hidden. With count 0 from the scene, successive
//   boss levels show 1, 2, 3, 4, 0, 1, ... The scene's FighterBoss reads the index after this
//   (its component is created later on the same object, so its Start runs later).
// - BossSelector, when it wakes: i = a uniform random index into Boss (eng::Random); Boss[i]
//   is shown and the others hidden. No models: nothing happens.
// - Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

inline constexpr const char* kBossContinueButton = "btnBossContinue";
inline constexpr const char* kBossRetryButton = "btnBossRetry";

class BossUi : public eng::MonoBehaviour {
 public:
  std::function<void()> nextLevel;

  virtual void LoadMainScene();
  virtual void Reset();
};

class FightCompleteUi : public eng::MonoBehaviour {
 public:
  eng::Event* levelEnd = nullptr;
  eng::Event* nextLevel = nullptr;

  void Start() override;
  void OnDestroy() override;

  void EnableGameObject();
  void LoadLevel();

 private:
  eng::Event* subscribed_ = nullptr;
};

class BigBoss : public eng::MonoBehaviour {
 public:
  int levelNo = 0;
  int count = 0;
  std::vector<eng::Ref<eng::GameObject>> _bosses;

  void Start() override;

  virtual const char* CounterKey() const { return "current_scene_text"; }
  virtual const char* BossKey() const { return "BossNo"; }
  virtual int BossCount() const { return 5; }
};

class BossSelector : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> Boss;
  int i = 0;

  void Awake() override;
};

}  // namespace Gorgostomp
