// game/ads: Morvik::VideoAdsManager, the slot that keeps one video ad loaded and shows it.
//
// Contract
// - A component on an object of the loader scene; it exists before the game loader starts and
//   survives scene loads. The first copy created becomes Instance; a later copy destroys its
//   own object.
// - Init() is called once by the game loader at boot, on Instance.
// - Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Morvik {

class VideoAdsManager : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<VideoAdsManager> Instance;

  static VideoAdsManager* GetInstance() { return Instance.get(); }

  void Awake() override;
  // Does nothing yet; the video-ad waterfall's own issue makes it real.
  void Init();
};

}  // namespace Morvik
