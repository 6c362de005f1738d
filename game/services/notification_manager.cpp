#include "game/services/notification_manager.h"

#include "engine/core/game_object.h"

namespace Morvik {

NotificationManager* NotificationManager::Instance() {
  if (instance) return instance.get();
  eng::GameObject* go = eng::GameObject::Create("NotificationManager");
  eng::Object::DontDestroyOnLoad(go);
  NotificationManager* created = go->AddComponent<NotificationManager>();
  // Inside a scene build Awake runs later; register now so a second call finds this one.
  if (!instance) instance = created;
  return created;
}

void NotificationManager::Awake() {
  if (instance && instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  instance = this;
  eng::Object::DontDestroyOnLoad(gameObject());
}

void NotificationManager::OnApplicationLoaded() {}

}  // namespace Morvik
