/*
 * Carries an object along the game manager's track. Each fixed step takes the current track, works
 * out the speed, adds to distanceTravelled and places the object from that distance, so the
 * transform follows from the distance. The reverse happens only when the track reports a change:
 * the distance is then worked out from the position.
 */
#include "game/runner/path_follower.h"

#include "game/runner/game_manager.h"

namespace Gorgostomp {

void PathFollower::Start() {
  if (!pathCreator) {
    if (GameManager* gm = GameManager::Instance.get()) pathCreator = gm->pathCreator;
  }
  Subscribe();
  PlaceOnPath();
}

void PathFollower::FixedUpdate() {
  GameManager* gm = GameManager::Instance.get();
  if (gm) pathCreator = gm->pathCreator;
  if (!(speed > 0.0f)) speed = 0.0f;
  if (!gm || !gm->StartGame || gm->GameOver) {
    speed = 0.0f;
  } else if (!(speed > MaxSpeed)) {
    // Added until speed has passed MaxSpeed: with MaxSpeed 10 and a step of 0.1, a speed of 10.0
    // still goes to 10.1 and then stays.
    speed += IncreazseMultiplier * eng::Time::fixedDeltaTime;
  }
  if (pathCreator) {
    if (subscribedTo_.get() != pathCreator.get()) Subscribe();
    distanceTravelled += speed * eng::Time::fixedDeltaTime;
    PlaceOnPath();
    if (gm && gm->StartGame) TraceProgress(eng::Time::fixedDeltaTime);
  }
}

void PathFollower::TraceProgress(float step) {
  sinceProgress_ += step;
  if (sinceProgress_ < kProgressEvery) return;
  sinceProgress_ = 0.0f;
  GameManager* gm = GameManager::Instance.get();
  eng::GameEvent("run_progress")
      .Str("template", gm ? gm->currentLevelId() : "")
      .Num("distance", distanceTravelled)
      .Num("speed", speed)
      .Num("length", pathCreator ? pathCreator->path().length() : 0.0f)
      .Emit();
}

void PathFollower::PlaceOnPath() {
  if (!pathCreator) return;
  const eng::VertexPath& path = pathCreator->path();
  transform()->SetPositionAndRotation(
      path.GetPointAtDistance(distanceTravelled, endOfPathInstruction),
      path.GetRotationAtDistance(distanceTravelled, endOfPathInstruction));
}

// Takes the nearest point of the changed track, so the object stays close to where it is instead
// of jumping to the old distance.
void PathFollower::OnPathChanged() {
  if (!pathCreator) return;
  distanceTravelled = pathCreator->path().GetClosestDistanceAlongPath(transform()->position());
}

// Drops the old subscription first, so at most one track calls back; without a track it ends
// unsubscribed.
void PathFollower::Subscribe() {
  if (eng::PathCreator* old = subscribedTo_.get())
    old->data().OnPathChanged.Unsubscribe(subscription_);
  subscribedTo_.reset();
  subscription_ = 0;
  if (!pathCreator) return;
  pathCreator->path();  // syncs the track with its transform first: that is no change to follow
  eng::Ref<PathFollower> self(this);
  subscription_ = pathCreator->data().OnPathChanged.Subscribe([self] {
    if (PathFollower* follower = self.get()) follower->OnPathChanged();
  });
  subscribedTo_ = pathCreator;
}

// Goes by subscribedTo_ because pathCreator may already name another track.
void PathFollower::OnDestroy() {
  if (eng::PathCreator* track = subscribedTo_.get())
    track->data().OnPathChanged.Unsubscribe(subscription_);
  subscribedTo_.reset();
}

}  // namespace Gorgostomp
