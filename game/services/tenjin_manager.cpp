/*
 * Grows a capped conversion value from ad impressions and purchases and passes its whole part on
 * to analytics and the attribution SDK. The increments load the saved value, add to it and end in
 * StoreAndUpdateConversionValue, which goes on to CheckAndUpdateConversionTracking only when there
 * is a new whole number to report. Connecting is a separate path, through Init and the scene
 * object's pause callback. The two paths meet in `initialized`, which decides whether a report
 * also reaches the SDK.
 */
#include "game/services/tenjin_manager.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/core/services.h"
#include "game/services/firebase_manager.h"
#include "game/services/tag_manager.h"
#include "platform/clock/clock.h"

namespace Morvik {

TenjinManager& TenjinManager::Shared() {
  return gs::Services::Current().tenjin();
}

// The scene object is made only while an engine is running. Without one the instance is still
// returned with its value loaded, and a later call tries again.
TenjinManager* TenjinManager::GetInstance() {
  TenjinManager& self = Shared();
  self.LoadOnce();
  if (!self.object_ && eng::Engine::Current()) {
    eng::GameObject* go = eng::GameObject::Create(kObjectName);
    auto* c = go->AddComponent<TenjinManagerObject>();
    c->launch = gs::Services::Current().launch();
    self.object_ = eng::Ref<TenjinManagerObject>(c);
    eng::Object::DontDestroyOnLoad(go);
  }
  return &self;
}

void TenjinManager::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  conversionValue = eng::PlayerPrefs::GetFloat(KEY_CONVERSION_VALUE, 0.0f);
}

std::string TenjinManager::tenjinApiKey() { return plat::attribution::Instance::KeyFromSettings(); }

plat::attribution::Instance& TenjinManager::TenjinInstance() {
  TenjinManager& self = Shared();
  if (!self.sdk_) {
    self.sdk_ = std::make_unique<plat::attribution::Instance>(
        tenjinApiKey(), plat::attribution::Instance::UrlFromSettings());
  }
  return *self.sdk_;
}

void TenjinManager::Init() {
  TenjinManager& self = *GetInstance();
  // Until remote config is ready this answers the built-in 1, so a call made before then connects
  // whatever the remote value turns out to be.
  const bool enabled = TagManager::IsTenjinEnabled();
  if (!self.initialized && enabled) {
    self.initialized = true;
    TenjinInstance().Connect();
  }
  eng::GameEvent("attribution_init")
      .Bool("enabled", enabled)
      .Bool("connected", self.initialized)
      .Emit();
}

void TenjinManager::OnApplicationPause(bool paused) {
  if (paused || !initialized) return;
  TenjinInstance().Connect();
}

void TenjinManager::IncrementConversionValueForImpression() {
  LoadOnce();
  const float t = static_cast<float>(TagManager::GetInitialCVThresholdForImpression());
  const float s = static_cast<float>(TagManager::GetCVStepForImpression());
  const float v = conversionValue;
  if (v < t) {
    conversionValue += 1.0f;
  } else {
    // Band k (0..8) is [t + k*s, t + (k+1)*s) and adds 1 / 2^(k+1); past band 8 nothing.
    float add = 0.5f;
    for (int k = 0; k < 9; ++k, add *= 0.5f) {
      if (v < t + static_cast<float>(k + 1) * s) {
        conversionValue += add;
        break;
      }
    }
  }
  StoreAndUpdateConversionValue();
}

// With the built-ins 25 and 5, an amount of 5 adds 25, then 5, and leaves d = 3.75. Widths 0.5, 1
// and 2 are filled for 5 each, and the last 0.25 covers part of width 4 for 0.25 * 5 / 4 = 0.3125,
// so the total is 45.3125. An amount below 1 adds nothing but still stores the value.
void TenjinManager::IncrementConversionValueForPurchase(int purchaseAmount) {
  LoadOnce();
  const float t = static_cast<float>(TagManager::GetInitialCVThresholdForPurchase());
  const float s = static_cast<float>(TagManager::GetCVStepForPurchase());
  if (purchaseAmount >= 1) conversionValue += t;
  if (purchaseAmount >= 2) {
    conversionValue += s;
    float d = static_cast<float>(purchaseAmount) - 1.25f;
    for (float w : {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f}) {
      if (d <= 0.0f) break;
      conversionValue += d >= w ? s : d * s / w;
      d -= w;
    }
  }
  StoreAndUpdateConversionValue();
}

void TenjinManager::StoreAndUpdateConversionValue() {
  if (conversionValue > kMaxConversionValue) conversionValue = kMaxConversionValue;
  eng::PlayerPrefs::SetFloat(KEY_CONVERSION_VALUE, conversionValue);
  const int whole = static_cast<int>(std::floor(conversionValue));
  if (whole - eng::PlayerPrefs::GetInt(KEY_LAST_SENT_CONVERSION_VALUE, 0) > 0) {
    CheckAndUpdateConversionTracking();
  }
}

void TenjinManager::CheckAndUpdateConversionTracking() {
  const int tracked = eng::PlayerPrefs::GetInt(KEY_IS_INSTALL_TRACKED, 0);
  if (tracked == 0) {
    eng::PlayerPrefs::SetInt(KEY_IS_INSTALL_TRACKED, 1);
    eng::PlayerPrefs::SetString(KEY_INSTALL_DATE_TIME, std::to_string(LocalTicksNow()));
    // The last sent value is left as it was, so the next store still finds the whole part ahead of
    // it and comes back here to report.
    return;
  }
  if (tracked != 1) return;
  const std::string stored = eng::PlayerPrefs::GetString(KEY_INSTALL_DATE_TIME, "");
  int64_t installTicks = 0;
  const char* end = stored.data() + stored.size();
  const auto [at, ec] = std::from_chars(stored.data(), end, installTicks);
  if (stored.empty() || ec != std::errc() || at != end) {
    eng::Log::Warn("TenjinManager: InstallDateTime '" + stored +
                   "' is not a tick count; conversion values are no longer reported");
    return;
  }
  const int64_t lifetime =
      static_cast<int64_t>(TagManager::GetConversionValueLifetime()) * kTicksPerHour;
  // An age exactly equal to the lifetime still reports, and so does a negative age after the clock
  // was set back.
  if (LocalTicksNow() - installTicks > lifetime) return;
  const int whole = static_cast<int>(std::floor(conversionValue));
  eng::PlayerPrefs::SetInt(KEY_LAST_SENT_CONVERSION_VALUE, whole);
  FirebaseManager::GetInstance()->Analytics_ConversionValueUpdated(whole);
  eng::GameEvent("conversion_value_updated").Int("value", whole).Emit();
  if (initialized) TenjinInstance().SendConversionValue(whole);
}

int64_t TenjinManager::LocalTicksNow() {
  const int64_t utc = plat::Clock::NowUtcSeconds();
  const int64_t local = utc + plat::Clock::LocalOffsetSeconds(utc);
  return local * 10'000'000 + kUnixEpochTicks;
}

void TenjinManagerObject::Awake() {
  gs::Services* services = gs::Services::Find();
  if (!services) return;
  if (launch == 0) launch = services->launch();  // made in this launch
  if (services->launch() != launch) return;
  TenjinManager& owner = services->tenjin();
  if (owner.object_ && owner.object_.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  owner.object_ = eng::Ref<TenjinManagerObject>(this);
}

void TenjinManagerObject::OnApplicationPause(bool paused) {
  gs::Services* services = gs::Services::Find();
  // Only the registered object forwards the pause, so a duplicate that Awake turned away cannot
  // connect a second time.
  if (!services || services->launch() != launch || services->tenjin().object_.get() != this) {
    return;
  }
  services->tenjin().OnApplicationPause(paused);
}

}  // namespace Morvik
