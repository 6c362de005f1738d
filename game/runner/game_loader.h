// game/runner: Morvik::GameLoader, the first thing that runs: services, loading bar, hand-over.
//
// Contract
// - A component on a child object of the loading panel (the loader scene builds both).
// - Created (Awake): becomes Instance; gives the player a domain number 1..4 in "DomainId" if
//   none is stored; reports the user status (UserStats::SetUserStatus).
// - Start: starts the start-up routine, whose first stage runs at once: FirebaseManager::Init
//   (not in the editor), VideoAdsManager::Init on its instance, TenjinManager::Init,
//   HapticController::Init, Networking::SetGameStatus, and the NotificationManager instance is
//   made to exist; then it waits 0.2 s and ends. If loading completed earlier in this process
//   (the loader scene was entered again), the panel is closed at once and loading never
//   completes again.
// - Every frame: totalTimeElapsed grows until loading completes at 3 s; the bar steps by 0.1
//   after 0.25, 0.35, 0.45, ... s between steps (0.25, 0.60, 1.05, 1.60, 2.25, 3.00 s from the
//   start) and never passes 0.9 by stepping. Completion (once): bar to 1, load "Gorgostomp",
//   NotificationManager::OnApplicationLoaded, IDFAAccessController::AskIDFAAccessAtTheBeginning,
//   and the panel is destroyed 0.2 s later. The panel is kept across the scene load, so it
//   covers the first 0.2 s of the runner scene.
// - The label shows texts[currentTextIndex], a space, the fill percentage truncated and "%";
//   each drawn step advances the text index (wrapping after the fourth text). A missing bar or
//   label is skipped.
// - loadCompleted() is per launch: it lives in gs::Services, so a new launch starts without it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/core/constants.h"

namespace Morvik {

class GameLoader : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<GameLoader> Instance;

  uint8_t currentTextIndex = 0;
  std::array<std::string, 4> texts = {"Loading", "Loading.", "Loading..", "Loading..."};
  eng::Ref<eng::Text> loadingText;
  eng::Ref<eng::Image> progressBarImg;
  SharedWait time{0.2f};
  float totalTimeElapsed = 0.0f;
  float elapsed = 0.0f;
  float elapsedLimit = 0.25f;
  float maxProgress = 0.9f;
  float progressStep = 0.1f;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Destroys the loading panel (the loader's parent), with the loader in it.
  void CloseLoadingPanel();
  void OpenLoadingPanel();
  // The hand-over: the runner scene, then the notification and tracking-permission services.
  void SetGameProperties();
  void SetDomain();
  void UpdateLoadingUI(float progress);

  // Loading completed once in this launch.
  static bool& loadCompleted();

 private:
  eng::Routine InitRoutine();
  void CompleteLoading();
};

}  // namespace Morvik
