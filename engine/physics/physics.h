// engine/physics: colliders, rigid bodies, trigger and collision callbacks, and scene queries,
// over Bullet 3 (kept out of this header).
//
// Contract
// - One PhysicsWorld exists while the engine runs; it registers itself as Current. Step(dt) runs
//   one fixed step: (1) transforms moved by code (static colliders, kinematic bodies, and dynamic
//   bodies whose transform changed since the last step) are synced into Bullet, together with
//   any changed collider or body fields; (2) Bullet takes exactly one step of dt; (3) dynamic
//   bodies write their poses back to their transforms; (4) trigger overlaps and solid contacts
//   are found and diffed against the previous step's; (5) the callbacks are sent, after Bullet
//   has finished, so nothing a callback does can change the world mid-step.
// - Colliders join the world when enabled (on an active object) and leave when disabled,
//   deactivated or destroyed. Field changes (isTrigger, center, size, radius, height, direction,
//   Rigidbody fields), scale changes and re-parenting take effect at the next step.
// - Triggers: a pair reports only when one side is a trigger and at least one side has a
//   Rigidbody (kinematic counts). Two colliders of one Rigidbody never pair, nor do pairs made
//   ignored with IgnoreCollision, nor colliders of a body with detectCollisions off.
//   Solid contacts report only when at least one side is a non-kinematic Rigidbody.
// - Enter fires on the first step a pair touches, Stay on every later step while it touches,
//   Exit on the first step it no longer does. Within one step: trigger exits, enters, stays,
//   then collision exits, enters, stays. Both sides are called: every behaviour (enabled or not)
//   on the collider's object, and on the Rigidbody's object when the collider sits on a child.
// - A pair that ends because a collider was disabled, deactivated or destroyed sends no Exit
//   (as in the original engine). Callbacks buffered for a step are all sent, to both sides, as
//   long as both colliders still exist; what a callback changes takes effect at the next step.
// - Kinematic and static colliders meet triggers on the exact step they overlap; a dynamic body
//   that moves into a trigger may be reported one step later (its new pose reaches the
//   broadphase at the next step). Exits are always found on the step the overlap ends.
// - Shapes follow the transform's lossy scale: box size per axis; sphere radius by the largest
//   axis; capsule radius by the larger cross axis and height (caps included) by its own axis.
// - Solid colliders of a Rigidbody (on its object or its children) form one compound body whose
//   centre of mass is the Rigidbody's transform origin. IgnoreCollision between two colliders
//   is exact for callbacks; for the contact response of a body with several solid colliders it
//   applies only once all of them are ignored. Disabling a Rigidbody is the same as removing it.
// - Box, Sphere and CapsuleCollider are the only collider kinds (the classes are final).
// - Queries see colliders at their poses as of the last step (or SyncTransforms), plus colliders
//   enabled since then. Rays ignore colliders that contain their origin. Layer masks test
//   (1 << gameObject->layer).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/core.h"

namespace eng {

class Rigidbody;
class PhysicsWorld;

namespace detail {
struct ColliderNode;
struct BodyNode;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// What a collider's shape is, before scale: compared every step to find edits.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  Vector3 size = Vector3::one();  // box
  float radius = 0.5f;            // sphere, capsule
  float height = 2.0f;            // capsule, caps included
  int direction = 1;              // capsule axis: 0 X, 1 Y, 2 Z
  Vector3 center;                 // the collider's centre, local
  bool operator==(const ShapeDesc& o) const {
    return kind == o.kind && size.x == o.size.x && size.y == o.size.y && size.z == o.size.z &&
           radius == o.radius && height == o.height && direction == o.direction &&
           center.x == o.center.x && center.y == o.center.y && center.z == o.center.z;
  }
};

// A shape with the transform's lossy scale applied, as Bullet gets it.
struct ScaledShape {
  ShapeKind kind = ShapeKind::Box;
  Vector3 halfExtents;       // box
  float radius = 0.0f;       // sphere, capsule
  float halfSegment = 0.0f;  // capsule: half the distance between the cap centres
  int axis = 1;              // capsule
  Vector3 center;            // scaled local offset of the shape from the transform
};
ScaledShape Scale(const ShapeDesc& desc, Vector3 lossyScale);
// World bounds of a scaled shape placed at `position`, `rotation` (the transform's pose).
Bounds ShapeBounds(const ScaledShape& s, Vector3 position, Quaternion rotation);
}  // namespace detail

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
enum class CollisionDetectionMode {
  Discrete,
  Continuous,
  ContinuousDynamic,
  ContinuousSpeculative
};
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Freeze flags for Rigidbody::constraints (bit values as in the original engine).
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 2;
  static constexpr int FreezePositionY = 4;
  static constexpr int FreezePositionZ = 8;
  static constexpr int FreezeRotationX = 16;
  static constexpr int FreezeRotationY = 32;
  static constexpr int FreezeRotationZ = 64;
  static constexpr int FreezePosition = 14;
  static constexpr int FreezeRotation = 112;
  static constexpr int FreezeAll = 126;
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;           // points from the other collider towards this one
  float separation = 0.0f;  // negative when penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What the receiver of OnCollision* learns about the other side.
struct Collision {
  Collider* collider = nullptr;        // the other collider
  Rigidbody* rigidbody = nullptr;      // its Rigidbody, or null
  GameObject* gameObject = nullptr;    // the Rigidbody's object if it has one, else the collider's
  Transform* transform = nullptr;      // likewise
  Vector3 relativeVelocity;            // the other's velocity minus this one's, before the step
  std::vector<ContactPoint> contacts;  // empty on Exit
  int contactCount() const { return static_cast<int>(contacts.size()); }
  ContactPoint GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's transform
  Rigidbody* rigidbody = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Colliders.

class Collider : public Behaviour {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vector3 center;  // in the collider's local space

  // The enabled Rigidbody on this object or the nearest parent, or null.
  Rigidbody* attachedRigidbody() const;
  // World-space bounds; empty (zero size at the origin) while the collider is disabled.
  Bounds bounds() const;
  Vector3 ClosestPointOnBounds(Vector3 position) const { return bounds().ClosestPoint(position); }

  void OnEnable() override;
  void OnDisable() override;

  virtual detail::ShapeDesc shapeDesc() const = 0;

 protected:
  Collider();

 private:
  friend class PhysicsWorld;
  friend struct Physics;
  detail::ColliderNode* node_ = nullptr;  // owned; registered with the world while enabled
};

class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();
  detail::ShapeDesc shapeDesc() const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  detail::ShapeDesc shapeDesc() const override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0 X, 1 Y, 2 Z
  detail::ShapeDesc shapeDesc() const override;
};

// ---------------------------------------------------------------------------------------------
// Rigid bodies. Disabling one is the same as removing it: its colliders become static.

class Rigidbody final : public Behaviour {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;
  bool detectCollisions = true;
  int constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;  // kept; steps are fixed

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vector3 w);
  // The body's pose: its transform's world pose.
  Vector3 position() const;
  Quaternion rotation() const;

  // Forces, torques and explosions are applied at the next step; kinematic bodies ignore them.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `explosionPosition`, measured to the closest point of its bounds:
  // full force at the centre falling linearly to zero at `explosionRadius` (no force beyond it;
  // a radius of 0 means full force at any distance). `upwardsModifier` lowers the apparent
  // centre for the direction, so bodies are also lifted.
  void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
  // Moves the body to the pose at the next step (kinematic bodies sweep and push what they meet).
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  detail::BodyNode* node_ = nullptr;  // owned
};

// ---------------------------------------------------------------------------------------------
// Scene queries and global settings. Queries with no PhysicsWorld find nothing.

struct Physics {
  static inline Vector3 gravity = {0.0f, -9.81f, 0.0f};
  static inline bool queriesHitTriggers = true;
  static constexpr int AllLayers = -1;

  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance = INFINITY, int layerMask = AllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
                      int layerMask = AllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every collider along the ray (one hit each), nearest first.
  static std::vector<RaycastHit> RaycastAll(
      Vector3 origin, Vector3 direction, float maxDistance = INFINITY, int layerMask = AllLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(
      Vector3 center, float radius, int layerMask = AllLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(Collider* a, Collider* b);
  // Pushes transforms moved by code into the world now, for queries before the next step.
  static void SyncTransforms();
};

// The simulation. The engine owns one; tests may construct one after their Engine.
class PhysicsWorld {
 public:
  // Resets Physics::gravity and queriesHitTriggers to their defaults and picks up every
  // collider and body already enabled.
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Current();

  // One fixed step of dt seconds, then the step's callbacks. dt <= 0 does nothing.
  void Step(float dt);

  // Counters, for tests and benchmarks.
  size_t colliderCount() const;
  size_t bodyCount() const;
  size_t triggerPairCount() const;  // trigger pairs touching after the last step
  size_t contactPairCount() const;  // solid pairs touching after the last step

  struct Impl;  // Bullet side, in physics.cpp

 private:
  Impl* impl_ = nullptr;
};

}  // namespace eng
