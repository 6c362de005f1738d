// game/content: how both kinds of level file are read from the asset root and registered as
// templates: parse, check, one line per fault.
//
// Contract
// - LevelFormat<Level>: the asset folder ("levels", "levels/transform"), the parser, the
//   checker, the builder and the registered name of a level id.
// - ReadLevel: parses and checks one file's text; `error` gets the parser's line or the first
//   problem (with a count of the rest: "(and N more; run levellint)").
// - LoadLevel: reads "<folder>/<fileId>"; a fault sets *error to "<folder>/<fileId>.json: <why>"
//   ("missing or unreadable" when there is no such asset) and returns false.
// - RegisterLevels: every file directly in the folder (sorted by name); each good one registers
//   a template named templateName(id) that builds that level; each bad one is logged
//   ("<folder>/<id>.json skipped: <why>"), an empty folder once. Returns the number registered.
// - ReadFolder(folder, parse, lint): every file directly in the folder (sorted by name), parsed
//   by parse(text, id, error) (an optional level) and checked by lint(level) (its problems);
//   each bad one is logged ("<folder>/<id>.json skipped: <why>") and left out. For the
//   mini-games' level files, which are read, not registered.
// - Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/resources/resources.h"

namespace gs::content::level_loading {

template <class Level>
struct LevelFormat {
  const char* folder = "";
  bool (*parse)(const std::string& json, Level& out, std::string* error) = nullptr;
  std::vector<std::string> (*check)(const Level& level, const std::string& fileId) = nullptr;
  eng::GameObject* (*build)(const Level& level) = nullptr;
  std::string (*templateName)(const std::string& id) = nullptr;
  const char* kindForLog = "";  // "" or "transform ", in the empty-folder line
};

// The first problem of a checked level, with a count of the rest; false when there are any.
inline bool NoProblems(const std::vector<std::string>& problems, std::string& error) {
  if (problems.empty()) return true;
  error = problems.front();
  if (problems.size() > 1) {
    error += " (and " + std::to_string(problems.size() - 1) + " more; run levellint)";
  }
  return false;
}

template <class Level>
bool ReadLevel(const LevelFormat<Level>& format, const std::string& text,
               const std::string& fileId, Level& out, std::string& error) {
  Level level;
  if (!format.parse(text, level, &error)) return false;
  if (!NoProblems(format.check(level, fileId), error)) return false;
  out = std::move(level);
  return true;
}

template <class Level>
bool LoadLevel(const LevelFormat<Level>& format, const std::string& fileId, Level& out,
               std::string* error) {
  const std::string path = std::string(format.folder) + "/" + fileId;
  std::string why;
  auto asset = eng::Resources::Load<eng::TextAsset>(path);
  if (!asset) {
    why = "missing or unreadable";
  } else if (ReadLevel(format, asset->text, fileId, out, why)) {
    return true;
  }
  if (error) *error = path + ".json: " + why;
  return false;
}

template <class Level>
int RegisterLevels(const LevelFormat<Level>& format) {
  const std::vector<std::shared_ptr<eng::TextAsset>> files =
      eng::Resources::LoadAll<eng::TextAsset>(format.folder);
  if (files.empty()) {
    eng::Log::Error(std::string("levels: no ") + format.kindForLog + "level files under " +
                    eng::Resources::root() + "/" + format.folder);
    return 0;
  }
  int registered = 0;
  for (const auto& file : files) {
    auto level = std::make_shared<Level>();
    std::string error;
    // The asset's name is the file's name without its folder and extension: the file id.
    if (!ReadLevel(format, file->text, file->name, *level, error)) {
      eng::Log::Error(std::string(format.folder) + "/" + file->name + ".json skipped: " + error);
      continue;
    }
    std::shared_ptr<const Level> shared = std::move(level);
    const auto build = format.build;
    eng::Templates::Register(format.templateName(shared->id),
                             [shared, build] { return build(*shared); });
    ++registered;
  }
  return registered;
}

template <class Level, class Parse, class Lint>
std::vector<Level> ReadFolder(const char* folder, Parse parse, Lint lint) {
  std::vector<Level> out;
  // LoadAll answers the files sorted by name; the asset's name is the file's base name.
  for (const std::shared_ptr<eng::TextAsset>& file : eng::Resources::LoadAll<eng::TextAsset>(folder)) {
    std::string error;
    std::optional<Level> level = parse(file->text, file->name, error);
    if (level && !NoProblems(lint(*level), error)) level.reset();
    if (!level) {
      eng::Log::Warn(std::string(folder) + "/" + file->name + ".json skipped: " + error);
      continue;
    }
    out.push_back(std::move(*level));
  }
  return out;
}

}  // namespace gs::content::level_loading
