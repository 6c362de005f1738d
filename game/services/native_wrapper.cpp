/*
 * Finds the country code by selecting a plug-in by name, asking the device, and caching the answer
 * in the launch's shared instance. InitializePlugin has to run before the question, because the
 * handle it leaves in pluginInstance decides whether the device is asked at all.
 */
#include "game/services/native_wrapper.h"

#include "engine/core/core.h"
#include "game/core/services.h"
#include "platform/device/device.h"

namespace Morvik {
namespace {
constexpr const char* kPlayerClass = "eng.AndroidPlayer";
constexpr const char* kActivity = "currentActivity";
}  // namespace

NativeWrapper& NativeWrapper::Shared() {
  return gs::Services::Current().nativeWrapper();
}

std::string NativeWrapper::GetCountryCode() {
  return GetDeviceCountryCodeAndroid();
}

std::string NativeWrapper::GetDeviceCountryCodeAndroid() {
  InitializePlugin(kLocationAccessor);
  NativeWrapper& self = Shared();
  if (!self.pluginInstance.empty()) {
    // The plug-in's static GetDeviceCountryCode(activity); "" stands for its null answer.
    std::string answer = plat::Device::CountryCode();
    // An empty answer leaves the earlier code in place, so callers get the last known country
    // rather than a blank.
    if (!answer.empty()) self.countryCode = std::move(answer);
  }
  return self.countryCode;
}

void NativeWrapper::InitializePlugin(const std::string& pluginName) {
  NativeWrapper& self = Shared();
  self.playerClass = kPlayerClass;
  // Each call overwrites all three handles, so an unknown name also clears an earlier plug-in.
  self.currentActivity = kActivity;
  // The only plug-in class this platform provides is the location accessor.
  self.pluginInstance = pluginName == kLocationAccessor ? pluginName : std::string();
  if (self.pluginInstance.empty()) eng::Log::Info("TRASHLOG: Plugin instance NULL!!!");
}

}  // namespace Morvik
