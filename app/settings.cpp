// The only file of app/ that includes nlohmann-json.
#include "app/settings.h"

#include <algorithm>
#include <set>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace gs::app {

namespace {

// 1 << 20 is 1,048,576 bytes.
constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

using Json = nlohmann::json;

// Walks the tree depth first, joining keys with dots: {"a":{"b":1}} yields "a.b" = "1". Entries
// stored before an error stay in out, so the caller passes a scratch map.
bool Flatten(const Json& node, const std::string& prefix, const std::string& origin,
             std::map<std::string, std::string>& out, std::string& error) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (it.key().empty()) {
      error = origin + ": an empty key" + (prefix.empty() ? "" : " inside '" + prefix + "'");
      return false;
    }
    const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    const Json& v = it.value();
    if (v.is_object()) {
      // An empty object adds no entry, not even for its own key.
      if (!Flatten(v, key, origin, out, error)) return false;
      continue;
    }
    std::string text;
    if (v.is_string()) {
      text = v.get<std::string>();
    } else if (v.is_null()) {
      text.clear();
    } else {
      text = v.dump();  // numbers, booleans and arrays as compact JSON text
    }
    // emplace does not overwrite, so a collision is caught here. Json iterates keys in sorted
    // order: with {"a.b":1,"a":{"b":2}}, "a" goes first and stores "a.b" = "2", then the literal
    // "a.b" fails.
    if (!out.emplace(key, std::move(text)).second) {
      error = origin + ": the setting '" + key + "' is given twice";
      return false;
    }
  }
  return true;
}

// Settings are flat in practice; a deep nest is a broken or hostile file, and walking it
// recursively could overflow the stack.
constexpr int kMaxSettingsDepth = 64;

// Counts brackets in the raw text without parsing it: {"a":[1]} gives 2. Brackets inside strings
// are skipped, and tracking escapes keeps \" from ending a string too early.
int NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
    else if (c == '}' || c == ']') --depth;
  }
  return deepest;
}

}  // namespace

std::string DefaultSettingsPath() {
  return std::string(GS_SOURCE_DIR) + "/config/settings.json";
}

bool FlattenSettingsJson(const std::string& text, const std::string& origin,
                         std::map<std::string, std::string>& out, std::string& error) {
  // Has to come before parsing and Flatten, which recurses once per nested object. The root counts
  // as a level, so 64 passes and 65 is refused.
  if (NestingDepth(text) > kMaxSettingsDepth) {
    error = origin + " nests objects or arrays more than " + std::to_string(kMaxSettingsDepth) +
            " levels deep";
    return false;
  }
  // The parser keeps the last of two equal keys in one object; note the first repeat instead.
  std::vector<std::set<std::string>> keysOfOpenObjects;
  std::string repeated;
  // Keeps a stack with one key set per open object, so only repeats within the same object count:
  // {"a":{"x":1},"b":{"x":2}} is fine.
  auto watchKeys = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      keysOfOpenObjects.emplace_back();
    } else if (event == Json::parse_event_t::object_end && !keysOfOpenObjects.empty()) {
      keysOfOpenObjects.pop_back();
    } else if (event == Json::parse_event_t::key && !keysOfOpenObjects.empty() &&
               !keysOfOpenObjects.back().insert(parsed.get<std::string>()).second &&
               repeated.empty()) {
      repeated = parsed.get<std::string>();
    }
    // Returning false would make the parser discard the value; this callback only observes.
    return true;
  };
  Json root;
  try {
    root = Json::parse(text, watchKeys);
  } catch (const Json::exception& e) {  // parse errors, and numbers out of range such as 1e400
    std::string why = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; keep "parse error at line...".
    size_t tag = why.find("] ");
    if (why.rfind("[json.exception", 0) == 0 && tag != std::string::npos) why = why.substr(tag + 2);
    error = origin + " is not valid JSON: " + why;
    return false;
  }
  if (!repeated.empty()) {
    error = origin + ": the key '" + repeated + "' is given twice in one object";
    return false;
  }
  // Flatten calls key() on its iterators, which throws for anything but an object, and it runs
  // outside the try block.
  if (!root.is_object()) {
    error = origin + " must hold one JSON object ({\"key\": value, ...})";
    return false;
  }
  // Filled on the side, so out keeps its contents on failure and is replaced, not merged, on
  // success.
  std::map<std::string, std::string> flat;
  if (!Flatten(root, "", origin, flat, error)) return false;
  out = std::move(flat);
  return true;
}

bool ReadSettingsFile(const std::string& path, std::map<std::string, std::string>& out,
                      std::string& error) {
  std::string text;
  std::string why;
  switch (eng::ReadRegularFile(path, text, kMaxSettingsBytes, &why)) {
    case eng::FileRead::Ok:
      break;
    case eng::FileRead::TooLarge:
      error = "the settings file '" + path + "' is larger than 1 MB";
      return false;
    default:
      error = "cannot read the settings file '" + path + "' (" + why + ")";
      return false;
  }
  return FlattenSettingsJson(text, "the settings file '" + path + "'", out, error);
}

// File and overrides are merged in a local map first, so a failed read returns before Clear and
// the current settings survive.
bool LoadSettings(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& overrides,
                  std::string& error) {
  std::map<std::string, std::string> values;
  if (!ReadSettingsFile(path, values, error)) return false;
  // Plain assignment lets an override replace a file value or add a new key; when one key is
  // overridden twice, the later value wins.
  for (const auto& [key, value] : overrides) values[key] = value;
  eng::Settings::Clear();
  for (const auto& [key, value] : values) eng::Settings::Set(key, value);
  return true;
}

}  // namespace gs::app
