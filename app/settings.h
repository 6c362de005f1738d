// app/settings: the settings file and --set overrides, loaded into eng::Settings.
//
// Contract
// - The file is one JSON object. Nested objects flatten into dotted keys
//   ({"ads":{"fill_rate":1}} -> "ads.fill_rate"); strings stay as they are, numbers and booleans
//   become their JSON text ("1", "0.7", "true"), null becomes "", and an array is kept as its
//   compact JSON text for the reader to parse.
// - An unreadable file, bad JSON, a top level that is not an object, an empty key, or one
//   key given twice, in one object ({"a":1,"a":2}) or once flattened ({"a.b":1,"a":{"b":2}}),
//   fails with a message naming the file. So do a file over 1 MB and anything but a regular
//   file (a directory, a FIFO, a device, a dangling link), which is refused without opening.
// - LoadSettings clears eng::Settings, loads the file, then applies the overrides in order.
//   Nothing is changed when the file fails.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gs::app {

// The settings file used without --config: config/settings.json of the source tree.
std::string DefaultSettingsPath();

// Flattens the JSON text of a settings file. `origin` names it in the error message.
bool FlattenSettingsJson(const std::string& text, const std::string& origin,
                         std::map<std::string, std::string>& out, std::string& error);

// Reads and flattens one settings file.
bool ReadSettingsFile(const std::string& path, std::map<std::string, std::string>& out,
                      std::string& error);

// Clears eng::Settings, loads `path`, then applies `overrides` (KEY, VALUE) in order.
bool LoadSettings(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& overrides,
                  std::string& error);

}  // namespace gs::app
