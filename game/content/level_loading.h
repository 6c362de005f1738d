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
// - RegisterLevelsOnDemand: the same templates, one per file read; each file is parsed and
//   checked when its template is first built (what the game does at start, so
//   only the level being played is loaded). A bad file is logged once when first built, and the
//   first good file after it is built in its place.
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

// The files of one folder, parsed and checked only when a level is first built.
template <class Level>
class OnDemandLevels {
 public:
  OnDemandLevels(const LevelFormat<Level>& format,
                 std::vector<std::shared_ptr<eng::TextAsset>> files)
      : format_(format), files_(std::move(files)), slots_(files_.size()) {}

  // Builds the level of file `index`; when that file is bad, says so once and builds the first
  // good one after it (wrapping), or nothing when none is good.
  eng::GameObject* Build(size_t index) {
    for (size_t step = 0; step < files_.size(); ++step) {
      const size_t i = (index + step) % files_.size();
      if (const Level* level = Get(i)) {
        if (step > 0) {
          eng::Log::Warn(std::string(format_.folder) + ": playing \"" + files_[i]->name +
                         "\" instead of \"" + files_[index]->name + "\"");
        }
        return format_.build(*level);
      }
    }
    return nullptr;
  }

 private:
  struct Slot {
    bool read = false;
    std::optional<Level> level;
  };

  const Level* Get(size_t i) {
    Slot& slot = slots_[i];
    if (!slot.read) {
      slot.read = true;
      Level level;
      std::string error;
      if (ReadLevel(format_, files_[i]->text, files_[i]->name, level, error)) {
        slot.level = std::move(level);
      } else {
        eng::Log::Error(std::string(format_.folder) + "/" + files_[i]->name +
                        ".json skipped: " + error);
      }
    }
    return slot.level ? &*slot.level : nullptr;
  }

  LevelFormat<Level> format_;
  std::vector<std::shared_ptr<eng::TextAsset>> files_;
  std::vector<Slot> slots_;
};

// Like RegisterLevels, but parses nothing now: one template per file of the folder, named
// templateName(file name); the file is parsed and checked when its template is first built (a
// bad one logs "<folder>/<id>.json skipped: <why>" once, and the first good file after it is
// built instead). Returns the number of files read.
template <class Level>
int RegisterLevelsOnDemand(const LevelFormat<Level>& format) {
  std::vector<std::shared_ptr<eng::TextAsset>> files =
      eng::Resources::LoadAll<eng::TextAsset>(format.folder);
  if (files.empty()) {
    eng::Log::Error(std::string("levels: no ") + format.kindForLog + "level files under " +
                    eng::Resources::root() + "/" + format.folder);
    return 0;
  }
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(format.templateName(file->name));
  auto levels = std::make_shared<OnDemandLevels<Level>>(format, std::move(files));
  for (size_t i = 0; i < names.size(); ++i) {
    eng::Templates::Register(names[i], [levels, i] { return levels->Build(i); });
  }
  return static_cast<int>(names.size());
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
