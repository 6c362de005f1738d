// tests/support: the runner scene "Gorgostomp" as game tests load it, with the level they pick.
//
// - RunnerTestLevel() is the level the scene's GameManager gets as its only LevelPrefab:
//   by default a straight 100 m track along +Z named "101" (LevelInfo maxSpeed 8, carry-the-boss
//   when carryBoss is set); with shippedId set ("105"), that real level file read through the
//   level loader from the source tree's assets, built by the level template code.
// - RegisterRunnerTestScene() registers the runner prefabs and the "Gorgostomp" scene with that
//   level (read when the scene is built, so a test sets the choice before loading).
// - LoadRunnerTestScene(sim) stores "current_scene" for the chosen level, loads the scene and
//   steps one frame so every Start has run; returns whether the level manager is up.
// - ResetRunnerTestLevel() goes back to the default (call it in TearDown).
// - RunnerSceneTest is the fixture for tests of the runner scene: SetUp clears the settings and
//   registers the scene; TearDown goes back to the default level and puts the time scale and the
//   fixed step back (slow motion may have changed them). `sim` is the game.
// - Links with the game; only game test binaries build it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "tests/support/sim.h"

namespace gs::testing {

struct RunnerLevelChoice {
  bool carryBoss = false;  // the straight test level only
  std::string shippedId;   // "" = the straight test level
};

RunnerLevelChoice& RunnerTestLevel();
void ResetRunnerTestLevel();

// The straight test level's speed (its LevelInfo maxSpeed).
inline constexpr float kTestLevelSpeed = 8.0f;

eng::Template StraightTestLevel();
eng::Template ShippedLevel(const std::string& id);

void RegisterRunnerTestScene();
bool LoadRunnerTestScene(Sim& sim);

class RunnerSceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Sim sim;
};

}  // namespace gs::testing
