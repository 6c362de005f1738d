// game/runner: Gorgostomp::PathFollower, moves the player rig along the level's track.
//
// Contract
// - Lives on the player rig, disabled until the run starts (GameManager::StartIt enables it; the
//   player body disables it at death and at the finish).
// - Every physics step while enabled: pathCreator = the level manager's track; a speed that is
//   not above 0 becomes 0; before the run starts or once the boss is down speed is 0, otherwise
//   it grows by IncreazseMultiplier per second while it is not above MaxSpeed. A speed above
//   MaxSpeed (a boost, a ramp) is kept as it is: nothing here slows it down. With a track,
//   distanceTravelled grows by speed x step and the rig takes the track's world point and
//   rotation at that distance (with endOfPathInstruction).
// - Start: subscribes to the track's change notification (on a change, distanceTravelled becomes
//   the track distance closest to the rig) and places the rig at distanceTravelled. The
//   subscription is dropped when the follower is destroyed while the track still lives.
// - Without a level manager or a track the follower moves nothing.
// - Trace (kind "game"): "run_progress" {template, distance, speed, length (the track's)} every
//   kProgressEvery seconds of game time while it moves the player in a started run: where a
//   run that never ends got to.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/path/path.h"

namespace Gorgostomp {

class PathFollower : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::PathCreator> pathCreator;
  eng::EndOfPathInstruction endOfPathInstruction = eng::EndOfPathInstruction::Stop;
  float speed = 0.0f;
  float MaxSpeed = 8.0f;
  float IncreazseMultiplier = 0.1f;
  float distanceTravelled = 1.1f;
  // Not used by the runner.
  float BotSpeed = 4.0f;
  float TimeLeft = 30.0f;
  float MinSpeed = 0.0f;

  static constexpr float kProgressEvery = 5.0f;

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Puts the rig at distanceTravelled on the current track (nothing without one).
  void PlaceOnPath();

 private:
  void OnPathChanged();
  void Subscribe();

  void TraceProgress(float step);

  eng::Ref<eng::PathCreator> subscribedTo_;
  float sinceProgress_ = 0.0f;
  int subscription_ = 0;
};

}  // namespace Gorgostomp
