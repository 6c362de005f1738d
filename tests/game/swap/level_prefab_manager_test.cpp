// The dino-swap level pick: the swap level's own key to an id, the id to a loaded template, and
// the random fallbacks; on a real launch (Sim), so the manager is the launch's service.
#include "game/swap/level_prefab_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/core/progress.h"
#include "tests/support/sim.h"

namespace {

using Patrolix::Scripts::LevelPrefabManager;
using dino_swap::SwapLevelTemplate;

std::vector<SwapLevelTemplate> Named(const std::vector<std::string>& ids) {
  std::vector<SwapLevelTemplate> out;
  for (const std::string& id : ids) {
    SwapLevelTemplate t = dino_swap::BuiltInSwapLevelTemplate();
    t.id = id;
    out.push_back(t);
  }
  return out;
}

class SwapLevelPickTest : public ::testing::Test {
 protected:
  Sim sim_;
};

TEST_F(SwapLevelPickTest, TheStoredSwapLevelPicksTheShippedFile) {
  LevelPrefabManager& levels = LevelPrefabManager::Instance();
  EXPECT_EQ(levels.levelIdList, (std::vector<std::string>{"101", "102", "103", "104", "105"}));
  struct Case {
    int stored;
    const char* id;
  };
  for (const Case& c : {Case{0, "101"}, Case{1, "102"}, Case{4, "105"}}) {
    gs::progress::SetSwapLevel(c.stored);
    EXPECT_EQ(levels.GetCurrentLevelId(), c.id) << c.stored;
    // The shipped files all load, so the pick is the file of that id, not a fallback.
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    const SwapLevelTemplate level = levels.GetCurrentLevelPrefab();
    EXPECT_EQ(level.id, c.id) << c.stored;
    EXPECT_FALSE(level.items.empty()) << c.stored;
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings) << c.stored;
  }
}

// The swap level has its own key: the runner's level number does not move it, and back.
TEST_F(SwapLevelPickTest, TheRunnersLevelDoesNotChooseTheSwapLevel) {
  eng::PlayerPrefs::SetInt(gs::progress::kCurrentSceneKey, 3);
  EXPECT_EQ(LevelPrefabManager::Instance().GetCurrentLevelId(), "101");
  gs::progress::SetSwapLevel(2);
  EXPECT_EQ(LevelPrefabManager::Instance().GetCurrentLevelId(), "103");
  EXPECT_EQ(eng::PlayerPrefs::GetInt(gs::progress::kCurrentSceneKey), 3);
}

TEST_F(SwapLevelPickTest, BeyondTheListEveryCallDrawsOneOfTheFive) {
  LevelPrefabManager& levels = LevelPrefabManager::Instance();
  const std::set<std::string> five(levels.levelIdList.begin(), levels.levelIdList.end());
  for (int stored : {5, 7, 1000, -1}) {
    gs::progress::SetSwapLevel(stored);
    eng::Random::InitState(20);
    std::set<std::string> seen;
    for (int draw = 0; draw < 60; ++draw) seen.insert(levels.GetCurrentLevelId());
    for (const std::string& id : seen) EXPECT_TRUE(five.count(id)) << stored << ": " << id;
    // Drawn anew at every call: replays of the same level differ.
    EXPECT_GT(seen.size(), 1u) << stored;
  }
  // The same seed replays the same draws.
  gs::progress::SetSwapLevel(7);
  eng::Random::InitState(5);
  const std::string first = levels.GetCurrentLevelId();
  eng::Random::InitState(5);
  EXPECT_EQ(levels.GetCurrentLevelId(), first);
}

TEST_F(SwapLevelPickTest, AMissingIdFallsBackToARandomTemplate) {
  LevelPrefabManager& levels = LevelPrefabManager::Instance();
  const std::vector<SwapLevelTemplate> without103 = Named({"101", "102", "104", "105"});
  gs::progress::SetSwapLevel(2);  // "103"
  eng::Random::InitState(3);
  std::set<std::string> seen;
  for (int draw = 0; draw < 40; ++draw) {
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    seen.insert(levels.GetCurrentLevelPrefab(without103).id);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1) << "one line per fallback";
  }
  EXPECT_EQ(seen.count("103"), 0u);
  EXPECT_GT(seen.size(), 1u) << "a random one, not always the same";

  // The first of the list with the id wins; nothing is logged.
  std::vector<SwapLevelTemplate> twice = Named({"103", "103"});
  twice[1].theme = "snow";
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  EXPECT_EQ(levels.GetCurrentLevelPrefab(twice).theme, "meadow");
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings);

  // Nothing to choose from: the built-in level, logged.
  const SwapLevelTemplate none = levels.GetCurrentLevelPrefab({});
  EXPECT_EQ(none.id, "builtin");
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
}

// Each launch makes its own manager, so a change to the list does not outlive the launch.
TEST_F(SwapLevelPickTest, ANewLaunchStartsWithTheFiveIds) {
  LevelPrefabManager::Instance().levelIdList = {"999"};
  sim_.Relaunch();
  EXPECT_EQ(LevelPrefabManager::Instance().levelIdList.size(), 5u);
}

}  // namespace
