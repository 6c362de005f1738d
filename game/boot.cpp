/*
 * Makes a launch's first service calls, user status before Firebase and the game-status reports,
 * and leaves Firebase out when running in the editor.
 */
#include "game/boot.h"

#include "engine/core/core.h"
#include "game/services/firebase_manager.h"
#include "game/services/networking.h"
#include "game/services/user_stats.h"

namespace gs {

void ServiceBootOnCreate() { Morvik::UserStats::GetInstance()->SetUserStatus(); }

void ServiceBootOnStart() {
  if (!eng::Application::isEditor) Morvik::FirebaseManager::GetInstance()->Init();
  Morvik::Networking::getInstance()->SetGameStatus();
}

void RunServiceBoot() {
  ServiceBootOnCreate();
  ServiceBootOnStart();
}

}  // namespace gs
