#include "game/services/native_wrapper.h"

#include "engine/core/core.h"
#include "platform/device/device.h"

namespace Morvik {
namespace {
constexpr const char* kPlayerClass = "eng.AndroidPlayer";
constexpr const char* kActivity = "currentActivity";
}  // namespace

std::string NativeWrapper::GetCountryCode() {
  return GetDeviceCountryCodeAndroid();
}

std::string NativeWrapper::GetDeviceCountryCodeAndroid() {
  InitializePlugin(kLocationAccessor);
  if (!pluginInstance.empty()) {
    // The plug-in's static GetDeviceCountryCode(activity); "" stands for its null answer.
    std::string answer = plat::Device::CountryCode();
    if (!answer.empty()) countryCode = std::move(answer);
  }
  return countryCode;
}

void NativeWrapper::InitializePlugin(const std::string& pluginName) {
  playerClass = kPlayerClass;
  currentActivity = kActivity;
  // The only plug-in class this platform provides is the location accessor.
  pluginInstance = pluginName == kLocationAccessor ? pluginName : std::string();
  if (pluginInstance.empty()) eng::Log::Info("TRASHLOG: Plugin instance NULL!!!");
}

}  // namespace Morvik
