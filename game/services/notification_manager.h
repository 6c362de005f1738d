// game/services: Morvik::NotificationManager, the local reminder notifications.
//
// Contract
// - Instance() is the single instance: when none is alive it creates the object
//   "NotificationManager", kept across scene loads, with this component on it. The first copy
//   created registers itself and survives scene loads; a later copy destroys its own object.
// - OnApplicationLoaded() is called by the game loader when loading completes.
// - Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Morvik {

class NotificationManager : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<NotificationManager> instance;

  static NotificationManager* Instance();

  void Awake() override;
  // Does nothing yet; the local-notifications issue makes it real.
  void OnApplicationLoaded();
};

}  // namespace Morvik
