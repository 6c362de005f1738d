// game/swap: dino_swap::CollsionDetector (a hero's body: collecting, growth, hazards),
// EndDetector (the trigger ahead of a hero: camera swing, lunges, fire) and MoveForward (the
// walker's lunge contact).
//
// Contract
// - CollsionDetector, Type 0 = the flyer, 1 = the walker; disabled until GM::StartIt (the
//   trigger callbacks check `enabled`). Entering a trigger:
//   "Gem" (either hero): Gem sound, the gem's first child hidden, its collider off, its second
//     child shown, UI::IncreasePoints(1).
//   "Bird" (flyer) / "Dino" (walker): the sound, ColleactableIncreae(1), the item's collider
//     off, GM's BirdLevel / DinoLevel = the count, "Attack", Scale(ScaleAmmount),
//     TextureUpdate, the item's first child hidden; trace "game" collect {hero, count}.
//   "Enemy": Lava kills the walker only; Spike kills either (sound, "isDied", GM::Reset; trace
//     death {hero, cause}). A Tank or Chopper above the hero's level kills it too (KEnemy).
// - Scale(a): only when CollectableCount > 1 and a multiple of 5, grows the model by a on each
//   axis over 0.3 s, up to kMaxModelScale (2) times its starting size (a bigger hero would hide
//   the road); the level label rises with the model. TextureUpdate: at a multiple of 10 (>= 2),
//   evolution: GM.p MaxSpeed += 0.25, Scale(0.3), Evolve sound and effect; otherwise a 0.15
//   bounce.
// - Kill(cause) is the one way a hero dies (once per hero).
// - EndDetector: "Blue" swings the camera to GM::FianlCamPos over 1.5 s; a Tank: the walker
//   lunges if its level suffices, the flyer fires; Ice: the walker lunges, the flyer fires; a
//   Chopper: a flyer at its level takes it (count += level, Scale(0.2), fires), otherwise the
//   walker lunges. A lunge moves DinoModel to local z 9.37 over 0.3 s, then BackToOld.
// - MoveForward (on DinoModel, a trigger): a Tank met while lunging is beaten (TankHit, count
//   += its level, Scale(0.2), its look swapped, its shooting stopped); Ice is smashed (Punch);
//   a Chopper only ends the lunge. BackToOld returns to StartPos over 0.2 s.
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace dino_swap {

class EndDetector;

class CollsionDetector : public eng::MonoBehaviour {
 public:
  static constexpr float kMaxModelScale = 2.0f;

  int32_t Type = 0;  // 0 = the flying hero, 1 = the walking dinosaur hero
  float ScaleAmmount = 0.3f;
  int32_t CollectableCount = 0;
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::Transform> modelHolder;
  eng::Ref<eng::GameObject> CollectableVFX;  // not driven by code
  std::string HitVFXDino;                    // template name of the hit effect
  eng::Ref<eng::ParticleSystem> EvolveVFX;
  eng::Ref<eng::TextMesh> LevelText;
  bool dead = false;

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void ColleactableIncreae(int n);
  void Scale(float amount);
  void TextureUpdate();
  void ScaleNormal(float amount);
  void Trigger(const char* state);
  void Kill(const char* cause);

  const char* HeroName() const { return Type == 0 ? "flyer" : "walker"; }
  // The animator of the shown model (the pair's models swap at StartIt), or null.
  eng::Animator* CurrentAnimator();
  // The scale the model is growing to (growth adds up even while a tween runs).
  eng::Vector3 targetScale() const { return targetScale_; }

 private:
  void KnowScale();
  eng::Vector3 targetScale_{1.0f, 1.0f, 1.0f};
  eng::Vector3 startScale_{1.0f, 1.0f, 1.0f};
  float labelY_ = 0.0f;
  bool scaleKnown_ = false;
};

class EndDetector : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Animator> Anim;
  eng::Ref<eng::Transform> SpawnPoint;
  std::string Projectile;
  eng::Ref<CollsionDetector> c;
  eng::Ref<eng::GameObject> Laser;
  float LaserTime = 0.6f;
  eng::Ref<eng::Transform> DinoModel;
  bool Charge = false;

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void Lunge();
  void Fire();

 private:
  bool IsWalker() const { return static_cast<bool>(DinoModel); }
};

class MoveForward : public eng::MonoBehaviour {
 public:
  eng::Ref<EndDetector> E;
  eng::Vector3 StartPos{};

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void BackToOld();
  void BackToOldAfter(float seconds);
};

}  // namespace dino_swap
