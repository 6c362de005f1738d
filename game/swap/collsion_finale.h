// game/swap: dino_swap::Collsion, the finale on the hero pair: finish line, tap charge, shot.
//
// Contract
// - Awake records Hero1/Hero2's local positions (H1start, H2Start); Start disables the main
//   camera's animator (when it has one).
// - OnTriggerEnter with a "FinishLine" object (once): disables both heroes' steering, sets
//   GM::GameEnd, moves the heroes back to H1start/H2Start (0.3 s), turns Target (and itself,
//   unless it is the path follower) to local rotation zero and moves itself to local
//   (0, 0.88, 0) (0.2 s; again not on the follower, whose pose is the path's), then the stop
//   routine (camera to GM's FianlCamPos in 1 s; the follower's MaxSpeed eases to 0.3 over
//   that second (the pair stops short of the boss); 1 s: follower speed/MaxSpeed 0.3; 1.1 s:
//   follower off, charge balls and the UI's TapFastPanel shown, tapping counts) and the
//   tap-fast routine (4 s: tapping stops, heroes "Attack", balls hidden; 4.1 s: FinalShoot;
//   4.4 s: TapFastPanel hidden; 4.7 s: camera animator on, camera to local z -5.8 in 0.3 s).
// - Tapping, every frame while StartTapRoutine: a touch-down (or a click, or Space) while the
//   UI's timerInitvalue < 1 adds kTapStep, plays a tap haptic of the fill before the tap, grows
//   each ball to kBallStartScale + value (0.1 s), shakes the camera and tweens its field of view
//   to 60; then, while the
//   value is > 0, it drains by kDrainPerFrame (so it can end one step below 0). The bar (UI
//   Timer) shows the value.
// - FinalShoot spawns the templates FinalShootProjectile at ShootPos and FinalShootProjectile1
//   at ShootPos1, scale a tenth of Sphere's scale, turned so that their right axis (the way
//   they fly) points down the boss's track (a missing template logs one line).
// - ShootBossRoutine (started by a LastProjectile hitting the boss; only the first start
//   counts): the camera's tweens stop, it becomes a child of Boss1 and cuts to boss-local
//   (1.83, 3.2, -7.12) looking at the boss's chest; one frame later the
//   frozen value is graded (GradeFor), the boss model plays "Hit", the boss moves to local z
//   DistanceZ over the grade's duration with `ease` and its model plays "Death" when it lands;
//   writes the "game" line shot {fill, grade}. 5 s after the hit the UI's CompleteUI shows.
// - Main thread only. Nothing here touches another scene.
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/tween/tween.h"

namespace dino_swap {

inline constexpr float kTapStep = 0.176f;
inline constexpr float kDrainPerFrame = 0.0075f;
inline constexpr float kTapSeconds = 4.0f;
inline constexpr float kBallStartScale = 0.4f;  // a charge ball's size before the first tap

struct ShotGrade {
  const char* word = "ok";
  float distanceZ = -1.21f;
  float duration = 0.8f;
};

// The grade table of the frozen charge v (below 0: "ok" -4.4; then 0.2-wide bands up to
// "perfect" at 0.8 or more).
ShotGrade GradeFor(float v);

// One frame of tapping: a tap while value < 1 adds kTapStep; then a positive value drains by
// kDrainPerFrame. Answers the new value.
float TapChargeStep(float value, bool tapped);

class Collsion : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> Target;
  eng::Ref<eng::GameObject> Hero1;  // the flying hero
  eng::Ref<eng::GameObject> Hero2;  // the dinosaur hero
  eng::Vector3 H1start{};
  eng::Vector3 H2Start{};
  eng::Ref<eng::GameObject> Shadow1;
  eng::Ref<eng::GameObject> Shadow2;
  eng::Ref<eng::GameObject> Connector;
  eng::Ref<eng::GameObject> Hero1ModelPos;  // not driven by code
  eng::Ref<eng::GameObject> Hero1Model;     // plays "Attack"
  eng::Ref<eng::GameObject> Hero2Model;     // plays "Attack"
  float DistanceZ = 0.0f;
  bool StartTapRoutine = false;
  eng::Ease ease = eng::Ease::OutQuad;
  eng::Ref<eng::GameObject> Boss1;
  eng::Ref<eng::GameObject> Sphere;
  eng::Ref<eng::GameObject> Sphere1;
  eng::Ref<eng::Transform> ShootPos;
  eng::Ref<eng::Transform> ShootPos1;
  std::string FinalShootProjectile;   // template names (eng::Templates)
  std::string FinalShootProjectile1;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void FinalShoot();
  void ShootBossRoutine();

  // The scene's finale (the first active Collsion), or null.
  static Collsion* Find();

  bool finished() const { return finished_; }
  bool shotStarted() const { return shot_; }
  const std::string& grade() const { return grade_; }

 private:
  void StopRoutine();
  void TapFastRoutine();
  eng::Routine HitRoutine();
  bool finished_ = false;
  bool shot_ = false;
  std::string grade_;
};

}  // namespace dino_swap
