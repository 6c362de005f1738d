/*
 * Runs the start-up phase: sets up services, fills a loading bar, then moves on to the runner
 * scene. The bar follows elapsed time alone and does not wait for a service to finish. Update
 * drives two clocks, one towards completion and one for the bar steps; a per-launch flag stops the
 * first clock and keeps completion from running twice.
 */
#include "game/runner/game_loader.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "game/ads/video_ads_manager.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/runner/scene_helpers.h"
#include "game/services/firebase_manager.h"
#include "game/services/haptic_controller.h"
#include "game/services/idfa_access_controller.h"
#include "game/services/networking.h"
#include "game/services/notification_manager.h"
#include "game/services/tenjin_manager.h"
#include "game/services/user_stats.h"

namespace Morvik {

void GameLoader::Awake() {
  Instance = this;
  SetDomain();
  UserStats::GetInstance()->SetUserStatus();
}

void GameLoader::Start() {
  StartCoroutine(InitRoutine());
  if (loadCompleted()) CloseLoadingPanel();
  progressStep = 0.1f;
  elapsedLimit = 0.25f;
  maxProgress = 0.9f;
}

eng::Routine GameLoader::InitRoutine() {
  if (!eng::Application::isEditor) FirebaseManager::GetInstance()->Init();
  if (VideoAdsManager* ads = VideoAdsManager::GetInstance()) {
    ads->Init();
  } else {
    eng::Log::Warn("GameLoader: no VideoAdsManager in the loader scene; video ads stay off");
  }
  TenjinManager::Init();
  HapticController::Init();
  Networking::getInstance()->SetGameStatus();
  NotificationManager::Instance();
  co_await time;
}

void GameLoader::Update() {
  const float dt = eng::Time::deltaTime;
  if (!loadCompleted()) {
    totalTimeElapsed += dt;
    if (totalTimeElapsed >= 3.0f) CompleteLoading();
  }
  elapsed += dt;
  if (elapsed >= elapsedLimit) {
    elapsed = 0.0f;
    elapsedLimit += 0.1f;
    // Without a bar the value passed here has no effect, because UpdateLoadingUI returns at once.
    UpdateLoadingUI(progressBarImg ? progressBarImg->fillAmount() + progressStep : 0.1f);
  }
}

void GameLoader::CompleteLoading() {
  if (loadCompleted()) return;
  // Set before the hand-over, so later frames neither add to the total time nor complete again.
  loadCompleted() = true;
  UpdateLoadingUI(1.0f);
  SetGameProperties();
  Invoke([this] { CloseLoadingPanel(); }, 0.2f);
}

void GameLoader::SetGameProperties() {
  gs::progress::CountGameOpen();
  Gorgostomp::LevelManager::LoadLastScene();
  NotificationManager::Instance()->OnApplicationLoaded();
  IDFAAccessController::AskIDFAAccessAtTheBeginning();
}

void GameLoader::CloseLoadingPanel() {
  eng::Transform* parent = transform()->parent();
  // A loader without a parent destroys only its own object.
  eng::Object::Destroy(parent ? parent->gameObject() : gameObject());
}

void GameLoader::OpenLoadingPanel() {
  if (eng::Transform* parent = transform()->parent()) parent->gameObject()->SetActive(true);
}

void GameLoader::SetDomain() {
  if (!gs::progress::HasDomainId()) {
    // The upper bound is exclusive, which is why 5 yields at most 4. A stored id is kept.
    gs::progress::SetDomainId(eng::Random::Range(1, 5));
  }
}

void GameLoader::UpdateLoadingUI(float progress) {
  eng::Image* bar = progressBarImg.get();
  // The guard tests the present fill, not the requested one. A jump from 0.5 to 1 therefore
  // passes, while steps that fall due before the panel is destroyed find the bar at 1 and are
  // refused.
  if (!bar || bar->fillAmount() >= maxProgress) return;
  bar->SetFillAmount(std::min(progress, 1.0f));
  if (eng::Text* label = loadingText.get()) {
    const int percent = static_cast<int>(bar->fillAmount() * 100.0f);
    label->text = texts[currentTextIndex] + " " + std::to_string(percent) + "%";
    currentTextIndex = static_cast<uint8_t>((currentTextIndex + 1) % texts.size());
  }
}

bool& GameLoader::loadCompleted() {
  // Returns a reference, so CompleteLoading writes straight into the services object.
  return gs::Services::Current().loaderLoadCompleted;
}

}  // namespace Morvik
