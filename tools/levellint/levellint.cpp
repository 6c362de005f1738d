// levellint: checks every runner level file in a folder (see docs/levels.md), the
// transform runner's levels (docs/transform-levels.md), the dino-defence levels
// (docs/defense-levels.md) and the dino-swap levels (docs/swap-levels.md).
//
//   levellint DIR            checks DIR/*.json, and DIR/transform/*.json, DIR/defense/*.json and
//                            DIR/swap/*.json when those folders exist
//   levellint FILE.json ...  checks the given files (a file in a folder named "transform" is a
//                            transform level, one in "defense" a defence level, one in "swap" a
//                            dino-swap level)
//
// Prints one line per problem ("101.json: objects[4] (food at 52.0 m): ...") and exits with 1
// when there is any, 0 when every file is good, 2 on a usage error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/content/levels.h"
#include "game/content/transform_levels.h"
#include "game/defense/level_template.h"
#include "game/swap/level_template.h"

namespace fs = std::filesystem;

namespace {

bool IsTransformLevel(const fs::path& file) {
  return file.parent_path().filename() == "transform";
}

bool IsDefenseLevel(const fs::path& file) {
  return file.parent_path().filename() == "defense";
}

// Prints the problems of one defence level file and returns how many there are.
int CheckDefenseFile(const fs::path& file, const std::string& text) {
  const std::string shown = "defense/" + file.filename().string();
  std::string error;
  const auto level = dino_defense::ParseLevelTemplate(text, file.stem().string(), error);
  if (!level) {
    std::cout << shown << ": " << error << "\n";
    return 1;
  }
  const std::vector<std::string> problems = dino_defense::LintLevelTemplate(*level);
  for (const std::string& p : problems) std::cout << shown << ": " << p << "\n";
  return static_cast<int>(problems.size());
}

bool IsSwapLevel(const fs::path& file) { return file.parent_path().filename() == "swap"; }

// Prints the problems of one dino-swap level file and returns how many there are.
int CheckSwapFile(const fs::path& file, const std::string& text) {
  const std::string shown = "swap/" + file.filename().string();
  std::string error;
  const auto level = dino_swap::ParseSwapLevelTemplate(text, file.stem().string(), error);
  if (!level) {
    std::cout << shown << ": " << error << "\n";
    return 1;
  }
  const std::vector<std::string> problems = dino_swap::LintSwapLevelTemplate(*level);
  for (const std::string& p : problems) std::cout << shown << ": " << p << "\n";
  return static_cast<int>(problems.size());
}

// Prints the problems of one transform level file and returns how many there are.
int CheckTransformFile(const fs::path& file, const std::string& text) {
  const std::string shown = "transform/" + file.filename().string();
  gs::content::TransformLevelFile level;
  std::string error;
  if (!gs::content::ParseTransformLevelFile(text, level, &error)) {
    std::cout << shown << ": " << error << "\n";
    return 1;
  }
  const std::vector<std::string> problems =
      gs::content::CheckTransformLevel(level, file.stem().string());
  for (const std::string& p : problems) std::cout << shown << ": " << p << "\n";
  return static_cast<int>(problems.size());
}

int CheckFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cout << file.filename().string() << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (IsTransformLevel(file)) return CheckTransformFile(file, text.str());
  if (IsDefenseLevel(file)) return CheckDefenseFile(file, text.str());
  if (IsSwapLevel(file)) return CheckSwapFile(file, text.str());
  gs::content::LevelFile level;
  std::string error;
  if (!gs::content::ParseLevelFile(text.str(), level, &error)) {
    std::cout << file.filename().string() << ": " << error << "\n";
    return 1;
  }
  const std::vector<std::string> problems = gs::content::CheckLevel(level, file.stem().string());
  for (const std::string& p : problems) std::cout << file.filename().string() << ": " << p << "\n";
  return static_cast<int>(problems.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: levellint DIR | FILE.json...\n";
    return 2;
  }
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (const auto& entry : fs::directory_iterator(arg, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
          files.push_back(entry.path());
        }
      }
      for (const char* sub : {"transform", "defense", "swap"}) {
        const fs::path folder = arg / sub;
        std::error_code none;
        if (!ec && fs::is_directory(folder, none)) {
          for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
              files.push_back(entry.path());
            }
          }
        }
      }
      if (ec) {
        std::cerr << "levellint: cannot list " << arg.string() << ": " << ec.message() << "\n";
        return 2;
      }
    } else if (fs::is_regular_file(arg, ec)) {
      files.push_back(arg);
    } else {
      std::cerr << "levellint: no such file or folder: " << arg.string() << "\n";
      return 2;
    }
  }
  if (files.empty()) {
    std::cout << "levellint: no level files found\n";
    return 1;
  }
  std::sort(files.begin(), files.end());
  int problems = 0;
  for (const fs::path& f : files) problems += CheckFile(f);
  if (problems > 0) {
    std::cout << "levellint: " << problems << " problem(s) in " << files.size() << " file(s)\n";
    return 1;
  }
  std::cout << "levellint: " << files.size() << " level file(s) OK\n";
  return 0;
}
