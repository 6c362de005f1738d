// Part of engine/core (the whole module: "engine/core/core.h"): the settings.
//
// - Settings are flat string keys with string values, loaded by the app from the settings file
//   and --set. Each reader names its default; docs/settings.md lists every key.
#pragma once

#include <map>
#include <string>

namespace eng {

class Settings {
 public:
  static std::string GetString(const std::string& key, const std::string& def = "");
  static int GetInt(const std::string& key, int def);
  static double GetFloat(const std::string& key, double def);
  static bool GetBool(const std::string& key, bool def);
  static bool Has(const std::string& key);
  static void Set(const std::string& key, const std::string& value);
  static void Clear();
  static std::map<std::string, std::string> All();
};

}  // namespace eng
