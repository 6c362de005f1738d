// game/defense: dino_defense::playerControllerSpawner, the player's spawner (tower).
//
// Contract
// - Every frame while the game is not over:
//   1. Input: a touch down hides the tutorial hand on the first touch ever (`started`),
//      remembers the finger's x and sets spawnActive; a touch up forgets it, zeroes
//      deltaMousePositionX and clears spawnActive; otherwise deltaMousePositionX is the finger's
//      x movement since the last frame.
//   2. Movement: targetRotation += rotationSpeed x frame time x deltaMousePositionX, clamped to
//      minRotationAngle..maxRotationAngle; the local x moves toward center's local z +
//      targetRotation by clamp01(pathRotationSmoothing / 10) of the rest per frame.
//   3. Release while spawnActive and Time::time >= Timer: the charge bar (fillImg) gains 0.05;
//      when it reaches 1 it empties and a big dinosaur (Bigminion) is released, sliding to the
//      spawner's x - 0.5 over 0.5 s; otherwise a small one (minion). Timer = now + spawnDelay.
//      From an empty bar the 20th, 40th, ... release is big. Each release plays a random
//      release sound (the big one two). Releases come from the level's DefenseCrowd pools
//      (instantiated from the templates when there is no crowd).
//   4. health <= 0: the destroy sound and particle, the visible body hidden, isGameOver set,
//      the fail panel asked for (after 1 s), the spawner destroyed after 1 s.
// - TakeHit(): an enemy dinosaur got through: health - 1, a random tower-hit sound and the
//   damage particle, a "game" trace line spawner_hit {side:"player", hp}. Ignored once over or at 0.
// - releases / bigReleases count what it released (for the HUD and checks).
// - Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace dino_defense {

class playerControllerSpawner : public eng::MonoBehaviour {
 public:
  std::optional<float> lastMousePoint;
  float deltaMousePositionX = 0.0f;
  eng::Ref<eng::Transform> center;
  float maxRotationAngle = 2.5f;
  float minRotationAngle = -2.5f;
  float pathRotationSmoothing = 0.8f;
  float rotationSpeed = 10.0f;
  float targetRotation = 0.0f;
  eng::Template minion;
  eng::Template Bigminion;
  int32_t health = 10;
  eng::Ref<eng::GameObject> destroyParticle;
  eng::Ref<eng::GameObject> spawnObjectVisual;
  eng::Ref<eng::ParticleSystem> damageParticle;
  bool started = false;
  float Timer = 0.0f;
  float spawnDelay = 0.35f;
  bool spawnActive = false;
  eng::Ref<eng::Image> fillImg;

  int releases = 0;
  int bigReleases = 0;

  void Start() override;
  void Update() override;
  void TakeHit();

 private:
  void Release();
  eng::GameObject* Spawn(const eng::Template& tmpl, int kind, eng::Vector3 at);
  bool fallen_ = false;
};

}  // namespace dino_defense
