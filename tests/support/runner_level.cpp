/*
 * Sets up the runner scene with a single level picked by the test. The choice lives in one
 * process-wide object that is read when the scene is built, so the order is: register the scene,
 * set the choice, then load. The level is either a straight track made in code or one read from a
 * level file. The fixture's TearDown() resets the choice so that it does not leak into the next
 * test.
 */
#include "tests/support/runner_level.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/path/path.h"
#include "engine/prefs/prefs.h"
#include "game/content/level_info.h"
#include "game/content/levels.h"
#include "game/content/runner_scene.h"
#include "game/runner/game_manager.h"
#include "game/runner/level_details.h"
#include "tests/support/sim.h"

namespace gs::testing {

RunnerLevelChoice& RunnerTestLevel() {
  static RunnerLevelChoice choice;
  return choice;
}

void ResetRunnerTestLevel() {
  RunnerTestLevel() = {};
}

void RunnerSceneTest::SetUp() {
  eng::Settings::Clear();
  RegisterRunnerTestScene();
}

void RunnerSceneTest::TearDown() {
  ResetRunnerTestLevel();
  eng::Time::timeScale = 1.0f;
  eng::Time::fixedDeltaTime = 0.02f;
}

eng::Template StraightTestLevel() {
  // Copied now and captured by value, so the template keeps this setting even if the choice is
  // reset before it is built.
  const bool carry = RunnerTestLevel().carryBoss;
  return {"101", [carry] {
            eng::GameObject* root = eng::GameObject::Create("101");
            root->AddComponent<Gorgostomp::LevelDetails>();
            auto* info = root->AddComponent<gs::content::LevelInfo>();
            info->id = "101";
            info->maxSpeed = kTestLevelSpeed;
            info->carryBossEnd = carry;
            eng::GameObject* track = eng::GameObject::Create("pathWAY", root->transform());
            track->AddComponent<eng::PathCreator>()->SetBezierPath(eng::BezierPath::FromAnchors(
                {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 100.0f}}, false));
            return root;
          }};
}

// The file is read once, here, and the template shares ownership of the result, so it can be built
// after this function has returned. A file that cannot be loaded fails the running test and gives
// an empty template.
eng::Template ShippedLevel(const std::string& id) {
  auto level = std::make_shared<gs::content::LevelFile>();
  std::string error;
  if (!gs::content::LoadLevelFile(id, *level, &error)) {
    ADD_FAILURE() << error;
    return {};
  }
  return {id, [level] { return gs::content::BuildLevel(*level); }};
}

void RegisterRunnerTestScene() {
  gs::content::RegisterRunnerPrefabs();
  eng::SceneManager::Register("Gorgostomp", [] {
    gs::content::BuildRunnerScene();
    const RunnerLevelChoice& choice = RunnerTestLevel();
    // Replaces the whole list, so index 0 is the one entry whichever level was chosen.
    eng::FindObjectOfType<Gorgostomp::GameManager>(true)->LevelPrefabs = {
        choice.shippedId.empty() ? StraightTestLevel() : ShippedLevel(choice.shippedId)};
  });
}

bool LoadRunnerTestScene(Sim& sim) {
  // A shipped id must start with a number, as std::stoi throws otherwise.
  const std::string& id = RunnerTestLevel().shippedId;
  // The stored index names the level: "101" is 0, "105" is 4.
  eng::PlayerPrefs::SetInt("current_scene", id.empty() ? 0 : std::stoi(id) - 101);
  if (!sim.LoadScene("Gorgostomp")) return false;
  sim.Step();
  return Gorgostomp::GameManager::Instance.get() != nullptr;
}

}  // namespace gs::testing
