// tests/game/runner/transform: a mini transform scene in a Sim, laid out as the scene builder
// lays out the real one, for the tests of the transform runner's components.
//
// - The rig: "Rig" (DTGoForward, DTController; runs along +Z) -> "PivotParent" turned
//   (0, -90, 0) -> "PlayerChild" -> "PlayerVisual" -> "MainParent" -> the spawned player (tag
//   "Player": DTCollsion, trigger box, Rigidbody, DTEndDetector) -> six form holders, each with
//   an Animator and three variant children. The main camera, FinalCamPos and FianlCamPos sit
//   under PivotParent; a DTWrapFX sits under the rig.
// - A DTGameManager with Hands {"DTTestHand", "DTOtherHand"} and one level template "DT_101"; a
//   DTUiManager with a Timer image and the panels; a DTFadeScript on the warning (0.3 s to
//   LevelFail); a DTSoundManager; a boss (tag "Boss", DTBoss, Animator, trigger box) with a
//   "Bad" trigger child, at kBossZ; the finish (tag "Finish") at kFinishZ.
// - Place* put trigger objects on the road at a world z; the player starts at z 0.
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/runner/transform/dt_boss.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_controller.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_gates.h"
#include "game/runner/transform/dt_go_forward.h"
#include "game/runner/transform/dt_types.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/runner/transform/dt_world.h"
#include "tests/support/sim.h"

namespace gs::testing {

struct DTSceneOptions {
  bool withBoss = true;
  float finishZ = 1000.0f;  // far away unless a test wants the finish
};

class DTScene {
 public:
  static constexpr float kBossZ = 6.0f;  // ahead of the finish by this much

  explicit DTScene(Sim& sim, DTSceneOptions options = {});

  Gorgostomp::DTGameManager* gm() const { return gm_.get(); }
  Gorgostomp::DTCollsion* body() const;
  Gorgostomp::DTGoForward* rig() const { return rig_.get(); }
  Gorgostomp::DTUiManager* hud() const { return hud_.get(); }
  Gorgostomp::DTBoss* boss() const { return boss_.get(); }
  eng::GameObject* wrapFx() const { return wrapFx_.get(); }
  float playerZ() const;

  // Starts the run (the HUD's start control).
  void Start() { gm()->StartIt(); }

  // A trigger box (2 x 2 x 0.5) tagged `tag` across the road at world z.
  eng::GameObject* Place(const std::string& tag, float z, bool solid = false);
  // One side of a form gate (with its pair) of `form` on `road` (default "other") at world z: the icons, the
  // visible part and the "Gate" trigger below it. Returns the side the player runs through.
  Gorgostomp::DTGates* PlaceGate(int form, float z, int road = 3);
  // A rock ("Rock" trigger with DTRock, children 0 and 1 its whole form, two pieces).
  eng::GameObject* PlaceRock(float z);
  // A wall the boss is rammed through: tagged "Wall", DTWall, one whole child and two pieces.
  eng::GameObject* PlaceWall(float z);

  // Runs until the player passes world z (or `seconds` pass); returns whether it got there.
  bool RunTo(float z, double seconds = 10.0);

 private:
  Sim& sim_;
  eng::Ref<Gorgostomp::DTGameManager> gm_;
  eng::Ref<Gorgostomp::DTGoForward> rig_;
  eng::Ref<Gorgostomp::DTUiManager> hud_;
  eng::Ref<Gorgostomp::DTBoss> boss_;
  eng::Ref<eng::GameObject> wrapFx_;
};

// Registers "DTTestHand", "DTOtherHand" and "DT_101" (idempotent).
void RegisterDTTestTemplates();

// Clears the transform events and puts time back (slow motion may have changed it).
void ResetDTState();

}  // namespace gs::testing
