// fuzz/game_content_entries: the entries for the runner's level files and the shop catalogue
// records (see fuzz/fuzz_entries.h for the contract every entry keeps). Kept apart from the
// engine-level entries because these modules are younger and their headers still move.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "fuzz/fuzz_entries.h"
#include "game/content/levels.h"
#include "game/ui/shop_catalogue.h"

namespace gs::fuzz {

// level_file: ParseLevelFile on the text, CheckLevel on what it accepted, LoadLevelFile on the
// same bytes as assets/levels/<id>.json (the parsed id, else 101), and a level that passes every
// rule built as its template would build it.
inline Outcome FuzzLevelFile(std::string_view input) {
  using namespace detail;
  Outcome o;
  const std::string text(input);
  gs::content::LevelFile level;
  std::string error;
  o.accepted = gs::content::ParseLevelFile(text, level, &error);
  std::vector<std::string> problems;
  if (!o.accepted) {
    Expect(o, !error.empty() && error.find('\n') == std::string::npos,
           "a refused level file's error is not one line: " + error);
  } else {
    for (const gs::content::LevelObject& obj : level.objects) {
      Expect(o, !obj.name.empty(), "a parsed object without a name");
      Expect(o, std::isfinite(obj.distance) && std::isfinite(obj.offset),
             "a parsed object at a distance or offset that is not finite");
    }
    for (const eng::Vector3& p : level.track.points) {
      Expect(o, std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
             "a parsed track point that is not finite");
    }
    Expect(o, std::isfinite(level.track.width) && level.track.width > 0.0f,
           "a parsed road width that is not a positive number");
  }
  // The parser only takes ids of one to six digits, so the id is a safe file name.
  const std::string fileId = o.accepted ? level.id : "101";
  if (o.accepted) problems = gs::content::CheckLevel(level, fileId);

  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("levels/" + fileId + ".json"), input)) return o;
  AssetRootGuard rootGuard;
  eng::Resources::SetRoot(dir.path());
  gs::content::LevelFile loaded;
  std::string loadError;
  const bool loadedOk = gs::content::LoadLevelFile(fileId, loaded, &loadError);
  Expect(o, loadedOk == (o.accepted && problems.empty()),
         "LoadLevelFile disagrees with ParseLevelFile plus CheckLevel");
  if (!loadedOk) {
    Expect(o, loadError.rfind("levels/" + fileId + ".json: ", 0) == 0,
           "the LoadLevelFile error does not name the file: " + loadError);
    return o;
  }
  eng::Engine engine;
  eng::GameObject* root = nullptr;
  eng::BuildTree([&] { root = gs::content::BuildLevel(loaded); });
  Expect(o, root != nullptr, "a level that passed every rule did not build");
  if (root) {
    Expect(o, root->transform()->Find("pathWAY") != nullptr, "a built level has no \"pathWAY\"");
    Expect(o, root->transform()->Find("BossPoint") != nullptr,
           "a built level has no \"BossPoint\"");
  }
  engine.Frame(1.0 / 60.0);
  return o;
}

// shop_catalogue: one catalogue record through ParseShopRecord.
inline Outcome FuzzShopCatalogue(std::string_view input) {
  using namespace detail;
  namespace shop = Gorgostomp_Mini_Game::Shop::Scripts;
  Outcome o;
  int id = 0, price = 0, index = 0;
  o.accepted = shop::ParseShopRecord(std::string(input), id, price, index);
  if (o.accepted) {
    size_t commas = 0;
    for (char c : input) commas += c == ',' ? 1 : 0;
    Expect(o, commas == 2, "an accepted record does not have exactly two commas");
    // The numbers read back from their own decimal text.
    int id2 = 0, price2 = 0, index2 = 0;
    const std::string again =
        std::to_string(id) + "," + std::to_string(price) + "," + std::to_string(index);
    Expect(o,
           shop::ParseShopRecord(again, id2, price2, index2) && id2 == id && price2 == price &&
               index2 == index,
           "an accepted record's numbers do not read back from their own text");
  }
  return o;
}

}  // namespace gs::fuzz
