#include "game/services/tenjin_manager.h"

#include "engine/core/log.h"
#include "game/core/services.h"
#include "game/services/tag_manager.h"

namespace Morvik {

TenjinManager& TenjinManager::Shared() {
  return gs::Services::Current().tenjin();
}

void TenjinManager::Init() {
  TenjinManager& self = Shared();
  const bool enabled = TagManager::IsTenjinEnabled();
  if (enabled && !self.initialized && !self.saidNoSdk_) {
    self.saidNoSdk_ = true;
    eng::Log::Info("TenjinManager: no attribution SDK on this platform; attribution stays off");
  }
  eng::GameEvent("attribution_init")
      .Bool("enabled", enabled)
      .Bool("connected", self.initialized)
      .Emit();
}

}  // namespace Morvik
