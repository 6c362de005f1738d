// game/defense: dino_defense::DefenseCrowd, the one behaviour that walks every dinosaur on the
// defence field, finds their contacts and keeps the pools they are released from.
//
// Contract
// - One per level (set up by the scene builder), reachable through Current() while it lives.
// - A dinosaur (PlayerMoverDefense) joins the crowd when it is enabled and leaves when it is
//   disabled or destroyed; the crowd keeps it only in between.
// - Every physics step, for each member in turn:
//   1. Once the game is over, every member not already dying bursts (Die) and the rest of the
//      step is skipped.
//   2. A dying member is left alone until its time is up, then recycled.
//   3. Otherwise it walks forward by speed x step, turns about y to face its lookObject when
//      lookActive, and past the lane's ends (z < -4 or z > laneEnd + 4) it is recycled; with
//      health <= 0 it dies: speed 0, its body hidden, its burst shown, recycled 0.5 s later.
//      A copy's contacts come back on when its collider time is up.
// - Contacts, after the walk, only between members that are not dying and whose contacts are
//   on; a member's contact shape is a circle of its radius on the ground (x, z):
//   - a player's and an enemy's circles overlapping: the kill sound (once a step however many
//     pairs meet, as is the gate sound), both lose 1 health (an
//     enemy dinosaur has 1, so it dies at the next step and the pair never counts twice). Same
//     side members pass through each other.
//   - enemy over a "lookLine" band / player over a "lookLineEnemy" band: lookActive, lookObject
//     = that line's target.
//   - enemy reaching the player's base band / player reaching the enemy's: that spawner's
//     TakeHit, and the dinosaur stops where it is and is recycled 0.5 s later (no burst).
//   - player over a gate (not the one it came out of): the gate sound, the gate's crossings
//     + 1, gateValue copies of the same kind at its position, copy i sliding over 0.5 s to
//     x + PlayerMoverDefense::CopyOffset(i), its contacts off for 1 s, coming from that gate and
//     looking where the crosser looked; the crosser is recycled at the end of the step.
// - Recycling: the object's body is shown, its burst hidden and it is deactivated into the
//   pool of its kind. Spawn(kind, ...) takes a pooled object (making one from kinds[kind] when
//   the pool is empty), resets it (health, speed, look, gate, slide) and activates it. Start
//   fills each pool to poolSize[kind]; Reserve adds more: they are made and started out of
//   sight (x = 1000, not crowd members, the burst shown so it starts too) and go into the pool
//   at the crowd's next step or update, whichever comes first. Dinosaurs taken from the pool
//   queue no start and their bursts have their particle room.
// - Steady steps allocate nothing: the member list, contact buckets and pools are reserved
//   (the member list grows only past its reserve).
// - Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/core.h"

namespace dino_defense {

class PlayerMoverDefense;
class gateScript;

enum DinoKind : int { kSmallDino = 0, kBigDino = 1, kEnemyDino = 2, kDinoKinds = 3 };

class DefenseCrowd : public eng::MonoBehaviour {
 public:
  struct GateBand {
    eng::Ref<gateScript> gate;
    float x = 0.0f, z = 0.0f, halfWidth = 1.5f, halfDepth = 0.1f;
  };
  struct LookBand {
    bool enemySide = true;  // turns the enemy's dinosaurs
    float z = 0.0f, halfDepth = 0.1f;
    eng::Ref<eng::Transform> target;
  };

  eng::Template kinds[kDinoKinds];
  int poolSize[kDinoKinds] = {0, 0, 0};
  std::vector<GateBand> gates;
  std::vector<LookBand> lookLines;
  float laneHalfWidth = 6.5f;   // half the width of every band
  float playerBaseEdge = 0.4f;  // the far edge (z) of the player's base band
  float enemyBaseEdge = 29.6f;  // the near edge (z) of the enemy's base band
  int32_t levelNo = 0;          // "current_Level_defense", read at Awake

  static DefenseCrowd* Current() { return s_current.get(); }

  // A dinosaur of `kind` at `at`, from the pool; null only when the kind has no template.
  eng::GameObject* Spawn(int kind, eng::Vector3 at, eng::Quaternion rotation);
  // Makes `count` more pooled dinosaurs of `kind` (scene set-up only).
  void Reserve(int kind, int count);
  int members() const { return static_cast<int>(members_.size()); }
  int pooled(int kind) const { return static_cast<int>(pool_[kind].size()); }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  // Called by PlayerMoverDefense when it is enabled / disabled.
  void Join(PlayerMoverDefense* mover);
  void Leave(PlayerMoverDefense* mover);
  // Marks `mover` for recycling at the end of this step (or at once outside the step).
  void Recycle(PlayerMoverDefense* mover);

 private:
  struct Member {
    PlayerMoverDefense* mover = nullptr;  // valid while joined (Leave drops it)
    eng::Transform* t = nullptr;
    float x = 0.0f, z = 0.0f;
  };

  void Walk(float now, float dt);
  void Contacts();
  void Bands(int i);
  void Multiply(int i, const GateBand& band);
  void Flush();
  void Unpark();
  void Store(eng::GameObject* go, int kind);

  std::vector<Member> members_;
  std::vector<eng::Ref<eng::GameObject>> pool_[kDinoKinds];
  std::vector<PlayerMoverDefense*> recycle_;
  std::vector<eng::Ref<PlayerMoverDefense>> parked_;
  // Contact buckets along z, one counting sort per side each step.
  std::vector<int> bucketStart_[2];
  std::vector<int> sorted_[2];
  std::vector<int> bucketOf_;
  bool stepping_ = false;
  bool killSounded_ = false;  // the kill and gate sounds play at most once a step
  bool gateSounded_ = false;

  static inline eng::Ref<DefenseCrowd> s_current;
};

}  // namespace dino_defense
