#include "game/services/tenjin_manager.h"

#include "engine/core/log.h"
#include "game/services/tag_manager.h"

namespace Morvik {

void TenjinManager::Init() {
  const bool enabled = TagManager::IsTenjinEnabled();
  if (enabled && !initialized && !saidNoSdk_) {
    saidNoSdk_ = true;
    eng::Log::Info("TenjinManager: no attribution SDK on this platform; attribution stays off");
  }
  eng::GameEvent("attribution_init").Bool("enabled", enabled).Bool("connected", initialized).Emit();
}

void TenjinManager::ResetForTests() {
  initialized = false;
  saidNoSdk_ = false;
}

}  // namespace Morvik
