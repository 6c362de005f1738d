// game/runner/world: Egg (waits for the run to start) and Rotator (spins its object).
//
// Contract
// - Egg::Start disables the Rotator and the AudioSource on its own object and subscribes
//   EnableRotator and EnableAudio to GameManager::OnGameStartEvent; OnDestroy unsubscribes both.
//   A missing rotator or source is simply skipped. A source without a clip gets kEggClip (a
//   baby dinosaur's chirp) and plays when enabled (playOnAwake), so each egg chirps once as the
//   run starts. The event is StartEvent() (a twin, DTEgg, answers its own level manager's).
// - Rotator turns its transform by speed (degrees per second, local Euler) each frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

namespace Gorgostomp {

inline constexpr const char* kEggClip = "sounds/Colleactable2";

class Rotator : public eng::MonoBehaviour {
 public:
  eng::Vector3 speed{0.0f, 90.0f, 0.0f};

  void Update() override;
};

class Egg : public eng::MonoBehaviour {
 public:
  void Start() override;
  void OnDestroy() override;

  void EnableRotator();
  void EnableAudio();

 protected:
  // The event the egg waits for (a twin waits for its own level manager's).
  virtual eng::Event& StartEvent();

 private:
  bool subscribed_ = false;
};

}  // namespace Gorgostomp
