/*
 * Sets up a swap run, starts it and restarts it after a death, while the follower carries the hero
 * pair along the path. GM's flags are the shared state: StartGame lets the follower move, and
 * GameOver stops it. The path may turn up later than GM, so Update keeps looking for it and the
 * follower simply stays put until then.
 */
#include "game/swap/gm.h"

#include <algorithm>

#include "engine/core/settings.h"
#include "engine/core/trace.h"
#include "engine/runtime/runtime.h"
#include "game/core/progress.h"
#include "game/services/logger.h"
#include "game/swap/character_selection.h"
#include "game/swap/collsion_detector.h"
#include "game/swap/collsion_finale.h"
#include "game/swap/level_prefab_manager.h"
#include "game/swap/ui.h"

namespace dino_swap {

// ---- SwapFollower

void SwapFollower::Start() {
  MaxSpeed = std::clamp(static_cast<float>(eng::Settings::GetFloat("swap.max_speed", MaxSpeed)),
                        1.0f, 30.0f);
  Acceleration = std::max(
      0.1f, static_cast<float>(eng::Settings::GetFloat("swap.acceleration", Acceleration)));
  PlaceOnPath();
}

void SwapFollower::FixedUpdate() {
  GM* gm = GM::Current();
  if (gm && gm->pathCreator) pathCreator = gm->pathCreator;
  // GameEnd is not tested here, so the pair keeps rolling after the finish line until the finale
  // slows and stops it.
  const bool running = gm && gm->StartGame && !gm->GameOver;
  if (!running) {
    speed = 0.0f;
  } else {
    // With the default 3 and 9 the pair reaches full speed after 3 s. Lowering MaxSpeed cuts the
    // speed in the next step.
    speed = std::min(MaxSpeed, std::max(0.0f, speed) + Acceleration * eng::Time::fixedDeltaTime);
    distanceTravelled += speed * eng::Time::fixedDeltaTime;
  }
  PlaceOnPath();
}

void SwapFollower::PlaceOnPath() {
  if (!pathCreator) return;
  const eng::VertexPath& path = pathCreator->path();
  // The clamped value is stored back, so the distance cannot pile up past the end of the path.
  distanceTravelled = std::clamp(distanceTravelled, 0.0f, path.length());
  transform()->SetPositionAndRotation(
      path.GetPointAtDistance(distanceTravelled, eng::EndOfPathInstruction::Stop),
      path.GetRotationAtDistance(distanceTravelled, eng::EndOfPathInstruction::Stop));
}

// ---- GM

void GM::OnAwakeEvent() {}

void GM::Start() {
  Singleton::Start();
  // An instance already marked destroyed must not build a second level or log a second start.
  if (m_IsDestroyed) return;
  SavedLevelNo = gs::progress::SwapLevel();
  levelNo = SavedLevelNo;
  if (UI* ui = UI::Current(); ui && ui->LevelText) {
    ui->LevelText->text = "LEVEL " + std::to_string(SavedLevelNo + 1);
  }
  if (p) p->SetEnabled(true);
  level = Patrolix::Scripts::LevelPrefabManager::Instance().GetCurrentLevelPrefab(LevelPrefabs);
  if (spawnLevel) {
    if (eng::GameObject* root = spawnLevel(*this, level)) currentLvlPrefab = root;
  } else {
    eng::Log::Warn("GM: no level builder; the swap level is empty");
  }
  if (p) {
    // This follows spawnLevel so that a boss built with the level can be found by its tag.
    if (Collsion* finale = p->GetComponentInChildren<Collsion>(true)) {
      if (eng::GameObject* boss = eng::GameObject::FindWithTag("Boss")) finale->Boss1 = boss;
    }
  }
  if (!firstLaunchEventLogged) {
    firstLaunchEventLogged = true;
    Morvik::Logger::LogEvent("MiniGameLaunched_DinoSwap");
  }
  const int pair = Cs ? Cs->selectedCharacter : gs::progress::SelectedCharacter();
  eng::GameEvent("swap_start").Str("template", level.id).Int("pair", pair).Emit();
}

void GM::Update() {
  if (Path) return;
  eng::GameObject* found = eng::GameObject::Find("pathWAY");
  if (!found) return;
  Path = found;
  pathCreator = found->GetComponent<eng::PathCreator>();
  if (p) {
    p->pathCreator = pathCreator;
    // Places the pair at once instead of leaving it off the path until the next physics step.
    p->PlaceOnPath();
  }
}

void GM::StartIt() {
  if (StartGame || GameOver) return;
  int pair = 0;
  if (Cs) {
    Cs->StartGame();
    // The pair is read before the chooser is hidden; without a chooser it stays 0.
    pair = Cs->selectedCharacter;
    Cs->gameObject()->SetActive(false);
  }
  if (Lp) Lp->Show(pair);
  if (UI* ui = UI::Current()) {
    if (ui->StartUI) ui->StartUI->SetActive(false);
    if (ui->totalText) ui->totalText->text = "0";
  }
  StartGame = true;
  if (p) p->SetEnabled(true);
  for (eng::Ref<CollsionDetector>& cd : Cd) {
    if (!cd) continue;
    cd->SetEnabled(true);
    for (EndDetector* end : cd->GetComponentsInChildren<EndDetector>(true)) end->SetEnabled(true);
  }
}

void GM::Reset() {
  // Both heroes can die in the same run, and a second call must not queue a second reload.
  if (resetting_) return;
  resetting_ = true;
  GameOver = true;
  if (UI* ui = UI::Current(); ui && ui->FadeIn) ui->FadeIn->SetActive(true);
  Invoke([] { eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name); }, 1.0f);
}

}  // namespace dino_swap
