// game/services: Morvik::TenjinManager, the attribution service and its conversion value.
//
// Contract
// - The state is per launch: Shared() is the launch's instance, owned by gs::Services.
//   GetInstance() is the same instance, after making sure the launch has its scene object
//   "TenjinManager" (a TenjinManagerObject, kept across scene loads); making it loads
//   `conversionValue` from the prefs key "ConversionValue". A second copy of that object
//   destroys itself when it wakes. The object reaches only the launch that made it.
// - TenjinInstance() is the launch's SDK instance (platform/attribution) for tenjinApiKey()
//   (the setting `attribution.api_key`), made on first use.
// - Init() (static) is called by the game loader's start-up routine at boot, and again by
//   FirebaseManager when the remote-configuration fetch ends (its default StartAttribution).
//   When not `initialized` and TagManager::IsTenjinEnabled(): sets `initialized` and asks the
//   SDK to connect (a refused key leaves `initialized` set; the SDK logs why). Each call writes
//   the trace line "attribution_init" (kind "game") with `enabled` and `connected`
//   (`initialized` after the call).
// - Back in the foreground (OnApplicationPause(false) of the scene object) with `initialized`
//   set, the SDK is asked to connect again.
// - Conversion value (0..63, a 32-bit float, prefs "ConversionValue"): the impression and
//   purchase steps grow it by the remote settings' thresholds and steps, then
//   StoreAndUpdateConversionValue caps it at 63, stores it and, when its whole part passed
//   "LastSentConversionValue", runs CheckAndUpdateConversionTracking. That records the install
//   time on its first run ("IsInstallTracked" 1, "InstallDateTime" in .NET ticks of local
//   time) and reports nothing; later, inside "ConversionValueLifetimeInHour" hours of the
//   install time, it stores the whole value in "LastSentConversionValue", logs the analytics
//   event "conversion_value_updated" (integer "Conversion_Value") and, when `initialized`, sends
//   it to the SDK. An unreadable "InstallDateTime" is one warning and counts as outside.
// - Nothing in the game calls the increments.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/attribution/attribution.h"

namespace Morvik {

class TenjinManagerObject;

class TenjinManager {
 public:
  static constexpr const char* kObjectName = "TenjinManager";
  static constexpr const char* KEY_CONVERSION_VALUE = "ConversionValue";
  static constexpr const char* KEY_LAST_SENT_CONVERSION_VALUE = "LastSentConversionValue";
  static constexpr const char* KEY_IS_INSTALL_TRACKED = "IsInstallTracked";
  static constexpr const char* KEY_INSTALL_DATE_TIME = "InstallDateTime";
  static constexpr float kMaxConversionValue = 63.0f;
  static constexpr int64_t kTicksPerHour = 36'000'000'000;
  // Ticks from 0001-01-01 to 1970-01-01.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  static TenjinManager& Shared();
  static TenjinManager* GetInstance();
  static plat::attribution::Instance& TenjinInstance();
  static std::string tenjinApiKey();

  // The service was connected in this launch.
  bool initialized = false;
  float conversionValue = 0.0f;

  static void Init();
  // From the scene object: back in the foreground connects again.
  void OnApplicationPause(bool paused);

  void IncrementConversionValueForImpression();
  void IncrementConversionValueForPurchase(int purchaseAmount);
  void StoreAndUpdateConversionValue();
  void CheckAndUpdateConversionTracking();

  // Now, in 100-nanosecond ticks since 0001-01-01 of local time (plat::Clock).
  static int64_t LocalTicksNow();

 private:
  friend class TenjinManagerObject;
  void LoadOnce();

  eng::Ref<TenjinManagerObject> object_;
  std::unique_ptr<plat::attribution::Instance> sdk_;
  bool loaded_ = false;
};

// The manager's scene object's component: registers itself and forwards the foreground.
class TenjinManagerObject : public eng::MonoBehaviour {
 public:
  // The launch (gs::Services::launch()) this object belongs to; 0 takes the live one when the
  // object wakes.
  uint64_t launch = 0;

  void Awake() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace Morvik
