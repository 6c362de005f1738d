#include "game/ads/video_ads_manager.h"

#include "engine/core/game_object.h"

namespace Morvik {

void VideoAdsManager::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
  eng::Object::DontDestroyOnLoad(gameObject());
}

void VideoAdsManager::Init() {}

}  // namespace Morvik
