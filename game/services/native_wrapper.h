// game/services: Morvik::NativeWrapper, the device's country code from the country-code plug-in.
//
// Contract
// - GetCountryCode() asks the plug-in "com.morvikl.nativekit.LocationAccessor" (on this
//   platform: plat::Device::CountryCode()) and keeps its answer in `countryCode`. When the
//   plug-in cannot be created, or answers nothing, `countryCode` keeps its previous value,
//   initially "01".
// - InitializePlugin(name) looks up the player class and the current activity, then creates the
//   plug-in object of class `name`; a class this platform does not provide yields no object
//   and the line "TRASHLOG: Plugin instance NULL!!!".
// - The answers are per launch: Shared() is the launch's instance, owned by gs::Services.
// - Main thread only.
#pragma once

#include <string>

namespace Morvik {

class NativeWrapper {
 public:
  static NativeWrapper& Shared();

  static constexpr const char* kLocationAccessor = "com.morvikl.nativekit.LocationAccessor";

  std::string countryCode = "01";
  // Handles kept from the last plug-in call: the class names of the objects found or created,
  // empty when there is none.
  std::string playerClass;
  std::string currentActivity;
  std::string pluginInstance;

  static std::string GetCountryCode();
  static std::string GetDeviceCountryCodeAndroid();
  static void InitializePlugin(const std::string& pluginName);
};

}  // namespace Morvik
