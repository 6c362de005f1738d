// The Bullet side of engine/physics: the world, the per-step sync, trigger and contact diffing,
// the callbacks and the scene queries.
//
// How colliders map to Bullet
// - A collider without a Rigidbody, and every trigger, has its own btCollisionObject. It lives
//   only in the broadphase, not in the dynamics world's object list, so Bullet's per-object
//   passes never visit it; the sync refreshes its AABB when its transform moved.
// - The solid colliders of a Rigidbody are children of its btCompoundShape; the body is one
//   btRigidBody in the dynamics world. Compound child indices map back to colliders through
//   BodyNode::solids.
// - Filter groups: colliders of a body are kGroupBody and meet everything; the others are
//   kGroupStatic and meet only kGroupBody, so static pairs never reach the pair cache.
// - Bullet never runs narrowphase on pairs with a trigger (the dispatcher refuses them). After
//   the step we walk the broadphase pair cache, test each trigger pair exactly (tight AABBs,
//   then Bullet's closest-point algorithm) and diff the overlap set against the previous
//   step's. Solid pairs come from the contact manifolds Bullet refreshed during the step.
// - Nothing tells us when a transform or a field changes, so every step compares each collider
//   with what was last applied; Watch keeps that test to one sequential read per collider.
#include "engine/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace eng {

namespace {

constexpr int kGroupBody = 1;
constexpr int kGroupStatic = 2;
constexpr int kTagCollider = 1;
constexpr int kTagBody = 2;
constexpr float kContactSlop = 0.01f;  // a solid pair touches while a point is this close
constexpr float kFriction = 0.6f;
constexpr float kMaxRayLength = 1e5f;     // "infinite" rays stop here
constexpr float kInsideFraction = 1e-6f;  // ray hits this early started inside the shape

btVector3 Bt(Vector3 v) {
  return {v.x, v.y, v.z};
}
btQuaternion Bt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
Vector3 Eng(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quaternion Eng(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

bool Same(Vector3 a, Vector3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

struct Pose {
  Vector3 pos;
  Quaternion rot;
  Vector3 scale = Vector3::one();
};
// A collider's fields as last synced, for the change test.
struct ShapeFields {
  Vector3 center;
  Vector3 size;
  float radius = 0.0f;
  float height = 0.0f;
  int32_t direction = 0;
  int32_t trigger = 0;
};

// Bit differences, for change tests without branches or temporaries: -0 and 0 differ and NaN
// equals itself, which only ever costs one extra resync.
inline uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}
inline uint32_t DiffBits(Vector3 a, Vector3 b) {
  return (Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z));
}
inline uint32_t DiffBits(Quaternion a, Quaternion b) {
  return (Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z)) |
         (Bits(a.w) ^ Bits(b.w));
}

// World pose of a transform in one walk up the parents, with a hash of the parent chain so
// re-parenting is noticed. Bit-identical for an unchanged hierarchy, so exact compares work.
// Every collider runs this every step, so roots take a short path.
inline Pose WorldPose(const Transform* t, uint64_t* chain = nullptr) {
  Pose p{t->localPosition(), t->localRotation(), t->localScale()};
  uint64_t h = reinterpret_cast<uintptr_t>(t);
  const Transform* q = t->parent();
  if (!q) {
    if (chain) *chain = h;
    return p;
  }
  for (; q; q = q->parent()) {
    p.pos = q->localPosition() + q->localRotation() * Vector3::Scale(q->localScale(), p.pos);
    p.rot = q->localRotation() * p.rot;
    p.scale = Vector3::Scale(q->localScale(), p.scale);
    h = (h ^ reinterpret_cast<uintptr_t>(q)) * 0x9E3779B97F4A7C15ull;
  }
  if (chain) *chain = h;
  return p;
}

uint64_t KeyOf(const Object* o) {
  Handle h = o->handle();
  return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

// Bullet's damping multiplies velocity by (1 - d)^dt; the familiar drag takes (1 - drag * dt)
// off per step.
float DampingFor(float drag, float dt) {
  if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
  float keep = std::max(0.0f, 1.0f - drag * dt);
  return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

PhysicsWorld* g_physics = nullptr;
PhysicsWorld::Impl* g_impl = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes: the Bullet state behind each collider and body.

namespace detail {

struct ColliderNode {
  Collider* owner = nullptr;
  Transform* transform = nullptr;       // the owner's, cached at registration
  PhysicsWorld::Impl* world = nullptr;  // set while registered (enabled)
  bool bound = false;                   // its Bullet shape exists and is in the world
  // What was applied, for the change test.
  uint32_t epoch = 0;
  bool trigger = false;
  Pose pose;           // world pose of the transform (scale included)
  ShapeFields fields;  // the collider's fields
  ShapeDesc desc;

  size_t slot = 0;
  BodyNode* body = nullptr;  // the body it belongs to, when bound
  int child = -1;            // index in the body's compound (solid body colliders)
  uint64_t chain = 0;
  ScaledShape scaled;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;       // own object (static colliders and triggers)
  btTransform local = btTransform::getIdentity();  // pose in the body (compound children)
};

struct BodyNode {
  Rigidbody* owner = nullptr;
  Transform* transform = nullptr;  // the owner's, cached at registration
  PhysicsWorld::Impl* world = nullptr;
  size_t slot = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  bool rebuild = true;  // take it out and add it again: structure, type or filter changed
  std::vector<ColliderNode*> solids;    // compound children, in child order
  std::vector<ColliderNode*> triggers;  // trigger colliders riding on the body

  // Applied state.
  bool kinematic = false;
  bool detect = true;
  float mass = -1.0f;
  float drag = -1.0f, angularDrag = -1.0f, dampingDt = -1.0f;
  bool useGravity = true;
  Vector3 gravity{NAN, NAN, NAN};
  int constraints = -1;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  bool hasPose = false;
  Vector3 pos;  // pose last synced or written back
  Quaternion rot;
  Vector3 preVelocity;

  // Requests made between steps.
  bool setVelocity = false, setAngular = false;
  Vector3 velocity, angular;
  Vector3 force, acceleration, impulse, velocityChange;
  Vector3 torque, angularAcceleration, torqueImpulse, angularVelocityChange;
  struct AtPoint {
    Vector3 force, point;
    ForceMode mode;
  };
  std::vector<AtPoint> atPoint;
  struct Blast {
    float force;
    Vector3 center;
    float radius, upwards;
    ForceMode mode;
  };
  std::vector<Blast> blasts;
  bool movePosition = false, moveRotation = false;
  Vector3 movePositionTo;
  Quaternion moveRotationTo;

  void ClearRequests() {
    setVelocity = setAngular = false;
    force = acceleration = impulse = velocityChange = Vector3::zero();
    torque = angularAcceleration = torqueImpulse = angularVelocityChange = Vector3::zero();
    atPoint.clear();
    blasts.clear();
  }
  bool dynamic() const { return inWorld && !kinematic; }
};

}  // namespace detail

using detail::BodyNode;
using detail::ColliderNode;

namespace {

ColliderNode* AsCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kTagCollider ? static_cast<ColliderNode*>(o->getUserPointer())
                                           : nullptr;
}

BodyNode* AsBody(const btCollisionObject* o) {
  return o->getUserIndex() == kTagBody ? static_cast<BodyNode*>(o->getUserPointer()) : nullptr;
}

// The collider behind a hit on `o`; `child` is the compound child index for bodies.
ColliderNode* Resolve(const btCollisionObject* o, int child) {
  if (ColliderNode* c = AsCollider(o)) return c;
  BodyNode* b = AsBody(o);
  if (!b || b->solids.empty()) return nullptr;
  if (child >= 0 && child < static_cast<int>(b->solids.size()))
    return b->solids[static_cast<size_t>(child)];
  return b->solids.size() == 1 ? b->solids[0] : nullptr;
}

// A touching pair, keyed by the colliders' handles (ka < kb).
struct PairRecord {
  uint64_t ka = 0, kb = 0;
  Ref<Collider> a, b;
  Ref<Rigidbody> ra, rb;
  Vector3 va, vb;  // body velocities before the step
  uint32_t firstContact = 0, contactCount = 0;
  bool operator<(const PairRecord& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
  bool SameKey(const PairRecord& o) const { return ka == o.ka && kb == o.kb; }
};

// A contact point as seen from collider a: the normal points from b towards a.
struct RawContact {
  Vector3 point, normal;
  float separation = 0.0f;
};

enum class EventKind {
  TriggerEnter,
  TriggerStay,
  TriggerExit,
  CollisionEnter,
  CollisionStay,
  CollisionExit
};

struct StepEvent {
  EventKind kind;
  PairRecord pair;  // contacts index into Impl::eventContacts
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The world.

struct PhysicsWorld::Impl {
  // Bullet narrowphase only for pairs that need a response: no triggers (we test those
  // ourselves), no pairs made only of static and kinematic colliders, no ignored pairs.
  // Our own queries run with `querying` set: several Bullet algorithms ask this same question
  // before they allocate the manifold they report through, so then the answer is always yes.
  struct Dispatcher : btCollisionDispatcher {
    Impl* impl;
    bool querying = false;
    Dispatcher(btCollisionConfiguration* c, Impl* i) : btCollisionDispatcher(c), impl(i) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      if (querying) return true;
      ColliderNode* ca = AsCollider(a);
      ColliderNode* cb = AsCollider(b);
      if ((ca && ca->trigger) || (cb && cb->trigger)) return false;
      BodyNode* ba = AsBody(a);
      BodyNode* bb = AsBody(b);
      bool dynamicA = ba && !ba->kinematic;
      bool dynamicB = bb && !bb->kinematic;
      if (!dynamicA && !dynamicB) return false;
      if (impl->ObjectsIgnored(a, b)) return false;
      return btCollisionDispatcher::needsCollision(a, b);
    }
  };

  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config, this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderNode*> colliders;
  // What the per-step change test reads, by collider slot and kept contiguous: a scene's many
  // colliders that never move then cost a sequential read plus their transforms and fields,
  // with no math. The chain holds the local pose of the collider's transform and of each
  // ancestor; deeper hierarchies take the full path every step.
  static constexpr int kWatchDepth = 6;
  struct LocalSnap {
    const Transform* transform = nullptr;
    Pose local;
  };
  struct Watch {
    const Collider* collider = nullptr;
    ShapeFields fields;
    uint32_t epoch = 0;
    detail::ShapeKind kind = detail::ShapeKind::Box;
    uint8_t depth = 0;  // entries in `chain`; 0: take the full path
    LocalSnap chain[kWatchDepth];
  };
  std::vector<Watch> watch;
  std::vector<BodyNode*> bodies;
  std::unordered_map<const Transform*, BodyNode*> bodyAt;
  uint32_t epoch = 1;        // bumped whenever a body comes or goes
  bool dirty = true;         // something registered since the last sync
  bool stepping = false;     // Bullet is stepping or being read: nothing may leave the world
  bool dispatching = false;  // callbacks are running
  Vector3 appliedGravity{NAN, NAN, NAN};
  std::set<std::pair<uint64_t, uint64_t>> ignored;

  std::vector<PairRecord> triggers, contacts;  // touching after the last step, sorted
  std::vector<RawContact> contactPoints;       // for `contacts`
  std::vector<PairRecord> scratchTriggers, scratchContacts;
  std::vector<RawContact> scratchPoints;
  struct Tagged {
    PairRecord pair;
    RawContact contact;
  };
  std::vector<Tagged> scratchRaw;
  std::vector<StepEvent> events;
  std::vector<RawContact> eventContacts;
  std::vector<size_t> diffStays;          // Diff's scratch: the pairs that stayed
  std::vector<StepEvent> dispatchBatch;    // Dispatch's copy of `events`
  std::vector<RawContact> dispatchPoints;  // and of `eventContacts`

  Impl() {
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = 10;
    // The per-step lists start with room for a busy scene, so the first touches of a run do
    // not grow them inside a frame; all of them keep their capacity.
    constexpr size_t kPairs = 256;
    for (auto* v : {&triggers, &contacts, &scratchTriggers, &scratchContacts}) v->reserve(kPairs);
    events.reserve(kPairs);
    dispatchBatch.reserve(kPairs);
    diffStays.reserve(kPairs);
  }

  ~Impl() {
    for (ColliderNode* n : colliders) {
      Unbind(n);
      n->world = nullptr;
    }
    for (BodyNode* b : bodies) {
      if (b->inWorld) world.removeRigidBody(b->body.get());
      b->inWorld = false;
      b->rebuild = true;
      b->world = nullptr;
      b->solids.clear();
      b->triggers.clear();
    }
  }

  // --- registration ------------------------------------------------------------------------

  void AddCollider(ColliderNode* n) {
    if (n->world) return;
    n->world = this;
    n->transform = n->owner->transform();
    n->slot = colliders.size();
    n->bound = false;
    colliders.push_back(n);
    watch.emplace_back();
    dirty = true;
  }

  void RemoveCollider(ColliderNode* n) {
    assert(!stepping && "colliders cannot leave the world during the step");
    if (n->world != this) return;
    Unbind(n);
    DropPairsOf(KeyOf(n->owner));
    colliders[n->slot] = colliders.back();
    colliders[n->slot]->slot = n->slot;
    colliders.pop_back();
    watch[n->slot] = watch.back();
    watch.pop_back();
    n->world = nullptr;
  }

  void AddBody(BodyNode* b) {
    if (b->world) return;
    b->world = this;
    b->transform = b->owner->transform();
    b->slot = bodies.size();
    bodies.push_back(b);
    bodyAt[b->transform] = b;
    b->rebuild = true;
    b->hasPose = false;
    ++epoch;
    dirty = true;
  }

  void RemoveBody(BodyNode* b) {
    assert(!stepping && "bodies cannot leave the world during the step");
    if (b->world != this) return;
    // Its colliders become static (or join a body further up) at the next sync.
    std::vector<ColliderNode*> riders = b->solids;
    riders.insert(riders.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderNode* n : riders) Unbind(n);
    if (b->inWorld) world.removeRigidBody(b->body.get());
    b->inWorld = false;
    b->rebuild = true;
    b->hasPose = false;
    b->ClearRequests();
    auto it = bodyAt.find(b->transform);
    if (it != bodyAt.end() && it->second == b) bodyAt.erase(it);
    bodies[b->slot] = bodies.back();
    bodies[b->slot]->slot = b->slot;
    bodies.pop_back();
    b->world = nullptr;
    ++epoch;
    dirty = true;
  }

  void DropPairsOf(uint64_t key) {
    auto drop = [key](std::vector<PairRecord>& v) {
      v.erase(std::remove_if(v.begin(), v.end(),
                             [key](const PairRecord& p) { return p.ka == key || p.kb == key; }),
              v.end());
    };
    drop(triggers);
    drop(contacts);  // their contact ranges stay valid: only whole records go
  }

  void ForgetIgnores(uint64_t key) {
    for (auto it = ignored.begin(); it != ignored.end();) {
      if (it->first == key || it->second == key) {
        it = ignored.erase(it);
      } else {
        ++it;
      }
    }
  }

  // --- ignore rules --------------------------------------------------------------------------

  static std::pair<uint64_t, uint64_t> IgnoreKey(uint64_t a, uint64_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
  }

  bool Ignored(const ColliderNode* a, const ColliderNode* b) const {
    return !ignored.empty() && ignored.count(IgnoreKey(KeyOf(a->owner), KeyOf(b->owner))) != 0;
  }

  // True when every collider behind `a` is ignored with every collider behind `b`.
  bool ObjectsIgnored(const btCollisionObject* a, const btCollisionObject* b) const {
    if (ignored.empty()) return false;
    auto list = [](const btCollisionObject* o,
                   ColliderNode*& single) -> const std::vector<ColliderNode*>* {
      single = AsCollider(o);
      if (single) return nullptr;
      BodyNode* body = AsBody(o);
      return body ? &body->solids : nullptr;
    };
    ColliderNode* sa = nullptr;
    ColliderNode* sb = nullptr;
    const std::vector<ColliderNode*>* la = list(a, sa);
    const std::vector<ColliderNode*>* lb = list(b, sb);
    std::vector<ColliderNode*> va = la ? *la : std::vector<ColliderNode*>{sa};
    std::vector<ColliderNode*> vb = lb ? *lb : std::vector<ColliderNode*>{sb};
    if (va.empty() || vb.empty()) return false;
    for (ColliderNode* x : va)
      for (ColliderNode* y : vb)
        if (!x || !y || !Ignored(x, y)) return false;
    return true;
  }

  btBroadphaseProxy* ProxyOf(ColliderNode* n) const {
    if (!n->bound) return nullptr;
    if (n->object) return n->object->getBroadphaseHandle();
    return n->body && n->body->inWorld ? n->body->body->getBroadphaseHandle() : nullptr;
  }

  // Drops Bullet's cached algorithms and manifolds for a collider, so a changed filter is not
  // answered by stale contact points.
  void CleanPairs(ColliderNode* n) {
    if (btBroadphaseProxy* p = ProxyOf(n))
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher);
  }

  // --- binding -------------------------------------------------------------------------------

  BodyNode* FindBody(const Transform* t) const {
    for (const Transform* q = t; q; q = q->parent()) {
      auto it = bodyAt.find(q);
      if (it != bodyAt.end()) return it->second;
    }
    return nullptr;
  }

  static std::unique_ptr<btCollisionShape> MakeShape(const detail::ScaledShape& s) {
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind) {
      case detail::ShapeKind::Box:
        shape = std::make_unique<btBoxShape>(Bt(s.halfExtents));
        break;
      case detail::ShapeKind::Sphere:
        shape = std::make_unique<btSphereShape>(s.radius);
        break;
      case detail::ShapeKind::Capsule:
        if (s.axis == 0) {
          shape = std::make_unique<btCapsuleShapeX>(s.radius, 2.0f * s.halfSegment);
        } else if (s.axis == 2) {
          shape = std::make_unique<btCapsuleShapeZ>(s.radius, 2.0f * s.halfSegment);
        } else {
          shape = std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfSegment);
        }
        break;
    }
    return shape;
  }

  // The shape's world pose: the transform's pose moved by the scaled centre.
  static btTransform ShapePose(const ColliderNode* n) {
    Vector3 c = n->pose.pos + n->pose.rot * n->scaled.center;
    return btTransform(Bt(n->pose.rot), Bt(c));
  }

  // The shape's pose in its body.
  static btTransform LocalPose(const ColliderNode* n, const BodyNode* b) {
    if (n->transform == b->transform)
      return btTransform(btQuaternion::getIdentity(), Bt(n->scaled.center));
    btTransform bodyPose(Bt(b->rot), Bt(b->pos));
    return bodyPose.inverse() * ShapePose(n);
  }

  // Colliders with their own object live only in the broadphase, never in the dynamics world's
  // object list: Bullet's per-object passes (AABB refresh, kinematic state, islands) then cost
  // nothing for them. Pairs, narrowphase, the solver (as fixed bodies) and queries all reach
  // them through the broadphase.
  void AddToBroadphase(btCollisionObject* o, int group, int mask) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    o->setBroadphaseHandle(broadphase.createProxy(
        mn - pad, mx + pad, o->getCollisionShape()->getShapeType(), o, group, mask, &dispatcher));
  }

  void RemoveFromBroadphase(btCollisionObject* o) {
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy) return;
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    o->setBroadphaseHandle(nullptr);
  }

  void Bind(ColliderNode* n, BodyNode* body) {
    n->shape = MakeShape(n->scaled);
    n->body = body;
    if (body && !n->trigger) {
      n->local = LocalPose(n, body);
      n->child = body->compound->getNumChildShapes();
      body->compound->addChildShape(n->local, n->shape.get());
      body->solids.push_back(n);
      body->rebuild = true;
    } else {
      n->object = std::make_unique<btCollisionObject>();
      btCollisionObject& o = *n->object;
      o.setCollisionShape(n->shape.get());
      o.setWorldTransform(ShapePose(n));
      o.setInterpolationWorldTransform(o.getWorldTransform());
      int flags =
          body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      if (n->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o.setCollisionFlags(flags);
      o.setFriction(kFriction);
      o.setUserIndex(kTagCollider);
      o.setUserPointer(n);
      o.forceActivationState(ISLAND_SLEEPING);
      if (body) {
        AddToBroadphase(&o, kGroupBody, kGroupBody | kGroupStatic);
        body->triggers.push_back(n);
      } else {
        AddToBroadphase(&o, kGroupStatic, kGroupBody);
      }
    }
    n->bound = true;
  }

  void Unbind(ColliderNode* n) {
    if (!n->bound) return;
    BodyNode* b = n->body;
    if (n->object) {
      RemoveFromBroadphase(n->object.get());
      n->object.reset();
      if (b)
        b->triggers.erase(std::remove(b->triggers.begin(), b->triggers.end(), n),
                          b->triggers.end());
    } else if (b) {
      int i = n->child;
      b->compound->removeChildShapeByIndex(i);  // moves the last child into slot i
      b->solids[static_cast<size_t>(i)] = b->solids.back();
      b->solids[static_cast<size_t>(i)]->child = i;
      b->solids.pop_back();
      b->compound->recalculateLocalAabb();
      b->rebuild = true;
    }
    n->shape.reset();
    n->bound = false;
    n->body = nullptr;
    n->child = -1;
    if (n->world == this) watch[n->slot].depth = 0;
  }

  // --- per-step sync -------------------------------------------------------------------------

  void CreateBody(BodyNode* b) {
    b->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b->compound.get());
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kTagBody);
    b->body->setUserPointer(b);
  }

  void SyncBody(BodyNode* b) {
    Rigidbody& rb = *b->owner;
    if (!b->body) CreateBody(b);
    Transform* t = b->transform;
    if (b->movePosition) t->SetPosition(b->movePositionTo);
    if (b->moveRotation) t->SetRotation(b->moveRotationTo);
    b->movePosition = b->moveRotation = false;
    if (rb.isKinematic != b->kinematic || rb.detectCollisions != b->detect || !b->inWorld)
      b->rebuild = true;

    Pose p = WorldPose(t);
    if (b->hasPose && Same(p.pos, b->pos) && Same(p.rot, b->rot)) return;
    btTransform pose(Bt(p.rot), Bt(p.pos));
    b->body->setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the interpolation pose: Bullet derives its
    // velocity from the two, so it pushes what it meets. Anything else is teleported.
    if (!b->kinematic || !b->hasPose) b->body->setInterpolationWorldTransform(pose);
    if (!b->kinematic && b->inWorld) b->body->activate(true);
    b->pos = p.pos;
    b->rot = p.rot;
    b->hasPose = true;
  }

  void SyncCollider(ColliderNode* n) {
    Collider& c = *n->owner;
    uint64_t chain = 0;
    Pose p = WorldPose(n->transform, &chain);
    BodyNode* want = n->body;
    if (!n->bound || chain != n->chain || epoch != n->epoch) {
      want = FindBody(n->transform);
      n->chain = chain;
      n->epoch = epoch;
    }
    detail::ShapeDesc d = c.shapeDesc();
    bool trigger = c.isTrigger;
    if (!n->bound || want != n->body || trigger != n->trigger || !(d == n->desc) ||
        !Same(p.scale, n->pose.scale)) {
      Unbind(n);
      n->desc = d;
      n->scaled = detail::Scale(d, p.scale);
      n->trigger = trigger;
      n->pose = p;
      n->fields = ReadFields(c, d.kind);
      Bind(n, want);
      return;
    }
    n->fields = ReadFields(c, d.kind);
    bool moved = !Same(p.pos, n->pose.pos) || !Same(p.rot, n->pose.rot);
    n->pose = p;
    if (moved) Place(n);
  }

  // The collider's fields without a virtual call: the collider classes are final, so the kind
  // seen at binding names the class.
  static ShapeFields ReadFields(const Collider& c, detail::ShapeKind kind) {
    ShapeFields f;
    f.center = c.center;
    f.trigger = c.isTrigger ? 1 : 0;
    switch (kind) {
      case detail::ShapeKind::Box:
        f.size = static_cast<const BoxCollider&>(c).size;
        break;
      case detail::ShapeKind::Sphere:
        f.radius = static_cast<const SphereCollider&>(c).radius;
        break;
      case detail::ShapeKind::Capsule: {
        const auto& k = static_cast<const CapsuleCollider&>(c);
        f.radius = k.radius;
        f.height = k.height;
        f.direction = k.direction;
        break;
      }
    }
    return f;
  }

  // Records what the next step's quick test compares against.
  void Mirror(const ColliderNode* n) {
    Watch& w = watch[n->slot];
    w.collider = n->owner;
    w.fields = n->fields;
    w.epoch = n->epoch;
    w.kind = n->desc.kind;
    w.depth = 0;
    if (!n->bound) return;
    int depth = 0;
    for (const Transform* t = n->transform; t; t = t->parent()) {
      if (depth == kWatchDepth) return;  // too deep: always the full path
      w.chain[depth++] = {t, {t->localPosition(), t->localRotation(), t->localScale()}};
    }
    w.depth = static_cast<uint8_t>(depth);
  }

  // The common case, cheaply: a bound collider whose transform, ancestors and fields did not
  // change since the last sync.
  bool Unchanged(const Watch& w) const {
    if (w.depth == 0 || w.epoch != epoch) return false;
    uint32_t diff = 0;
    for (int i = 0; i < w.depth; ++i) {
      const LocalSnap& s = w.chain[i];
      const Transform* t = s.transform;
      const Transform* parent = i + 1 < w.depth ? w.chain[i + 1].transform : nullptr;
      if (t->parent() != parent) return false;
      diff |= DiffBits(t->localPosition(), s.local.pos) |
              DiffBits(t->localRotation(), s.local.rot) | DiffBits(t->localScale(), s.local.scale);
    }
    const ShapeFields& f = w.fields;
    const Collider& c = *w.collider;
    diff |= DiffBits(c.center, f.center) | static_cast<uint32_t>((c.isTrigger ? 1 : 0) ^ f.trigger);
    switch (w.kind) {
      case detail::ShapeKind::Box:
        diff |= DiffBits(static_cast<const BoxCollider&>(c).size, f.size);
        break;
      case detail::ShapeKind::Sphere:
        diff |= Bits(static_cast<const SphereCollider&>(c).radius) ^ Bits(f.radius);
        break;
      case detail::ShapeKind::Capsule: {
        const auto& k = static_cast<const CapsuleCollider&>(c);
        diff |= (Bits(k.radius) ^ Bits(f.radius)) | (Bits(k.height) ^ Bits(f.height)) |
                static_cast<uint32_t>(k.direction ^ f.direction);
        break;
      }
    }
    return diff == 0;
  }

  // Moves a bound collider to its current n->pose.
  void Place(ColliderNode* n) {
    if (n->object) {
      n->object->setWorldTransform(ShapePose(n));
      world.updateSingleAabb(n->object.get());
      return;
    }
    BodyNode* b = n->body;
    btTransform local = LocalPose(n, b);
    if (local.getOrigin() == n->local.getOrigin() && local.getBasis() == n->local.getBasis())
      return;
    n->local = local;
    b->compound->updateChildTransform(n->child, local, true);
    if (b->dynamic()) b->body->activate(true);
  }

  void ApplyMass(BodyNode* b, float mass) {
    mass = std::max(mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (b->compound->getNumChildShapes() > 0) b->compound->calculateLocalInertia(mass, inertia);
    if (!(inertia.x() > 0 && inertia.y() > 0 && inertia.z() > 0)) {
      float i = 0.1f * mass;  // a solid ball of radius 0.5
      inertia = btVector3(i, i, i);
    }
    b->body->setMassProps(mass, inertia);
    b->body->updateInertiaTensor();
    b->mass = b->owner->mass;
  }

  // Type, filter, mass and the other fields; run after the colliders were bound.
  void FinishBody(BodyNode* b, float dt) {
    Rigidbody& rb = *b->owner;
    btRigidBody& body = *b->body;
    bool rebuilt = false;
    if (b->rebuild) {
      if (b->inWorld) world.removeRigidBody(&body);
      bool typeChanged = b->inWorld && b->kinematic != rb.isKinematic;
      b->kinematic = rb.isKinematic;
      b->detect = rb.detectCollisions;
      b->compound->recalculateLocalAabb();
      if (b->kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));  // Bullet also marks it static
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->mass = -1.0f;
      } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        ApplyMass(b, rb.mass);
      }
      if (typeChanged) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
      }
      body.setInterpolationWorldTransform(body.getWorldTransform());
      world.addRigidBody(&body, kGroupBody, b->detect ? (kGroupBody | kGroupStatic) : 0);
      if (b->kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
      } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
      }
      b->inWorld = true;
      b->rebuild = false;
      rebuilt = true;
    }
    if (!b->kinematic && rb.mass != b->mass) ApplyMass(b, rb.mass);
    if (dt > 0.0f &&
        (rb.drag != b->drag || rb.angularDrag != b->angularDrag || dt != b->dampingDt)) {
      body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
      b->drag = rb.drag;
      b->angularDrag = rb.angularDrag;
      b->dampingDt = dt;
    }
    Vector3 g = rb.useGravity ? Physics::gravity : Vector3::zero();
    if (rebuilt || rb.useGravity != b->useGravity || !Same(g, b->gravity)) {
      int f = body.getFlags();
      body.setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY)
                                  : (f | BT_DISABLE_WORLD_GRAVITY));
      body.setGravity(Bt(g));
      b->useGravity = rb.useGravity;
      b->gravity = g;
    }
    if (rb.constraints != b->constraints) {
      int c = rb.constraints;
      auto axis = [c](int bit) { return (c & bit) ? 0.0f : 1.0f; };
      body.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                     axis(RigidbodyConstraints::FreezePositionY),
                                     axis(RigidbodyConstraints::FreezePositionZ)));
      body.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                      axis(RigidbodyConstraints::FreezeRotationY),
                                      axis(RigidbodyConstraints::FreezeRotationZ)));
      b->constraints = c;
    }
    if (rebuilt || rb.collisionDetectionMode != b->ccd) {
      b->ccd = rb.collisionDetectionMode;
      if (b->ccd == CollisionDetectionMode::Discrete || b->compound->getNumChildShapes() == 0) {
        body.setCcdMotionThreshold(0.0f);
      } else {
        btVector3 mn, mx;
        b->compound->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 size = mx - mn;
        float smallest = std::max(1e-3f, std::min({size.x(), size.y(), size.z()}));
        body.setCcdMotionThreshold(0.5f * smallest);
        body.setCcdSweptSphereRadius(0.4f * smallest);
      }
    }
  }

  void Sync(float dt) {
    if (!Same(Physics::gravity, appliedGravity)) {
      world.setGravity(Bt(Physics::gravity));
      appliedGravity = Physics::gravity;
    }
    for (BodyNode* b : bodies) SyncBody(b);
    for (size_t i = 0; i < colliders.size(); ++i) {
      if (Unchanged(watch[i])) continue;
      SyncCollider(colliders[i]);
      Mirror(colliders[i]);
    }
    for (BodyNode* b : bodies) FinishBody(b, dt);
    dirty = false;
  }

  // Queries made before the first step after an enable still see the new collider.
  void SyncIfDirty() {
    if (dirty && !stepping) Sync(0.0f);
  }

  // Forces, velocities and explosions asked for since the last step.
  void ApplyRequests(BodyNode* b) {
    if (!b->dynamic()) {
      b->ClearRequests();
      return;
    }
    btRigidBody& body = *b->body;
    float mass = std::max(b->owner->mass, 1e-7f);
    bool touched = b->setVelocity || b->setAngular || !b->atPoint.empty() || !b->blasts.empty();
    if (b->setVelocity) body.setLinearVelocity(Bt(b->velocity));
    if (b->setAngular) body.setAngularVelocity(Bt(b->angular));
    Vector3 force = b->force + b->acceleration * mass;
    Vector3 impulse = b->impulse + b->velocityChange * mass;
    touched = touched || force != Vector3::zero() || impulse != Vector3::zero();
    body.applyCentralForce(Bt(force));
    body.applyCentralImpulse(Bt(impulse));

    btMatrix3x3 inertia = body.getInvInertiaTensorWorld();
    bool invertible = std::fabs(inertia.determinant()) > 1e-20f;
    if (invertible) inertia = inertia.inverse();
    Vector3 torque = b->torque;
    Vector3 torqueImpulse = b->torqueImpulse;
    if (invertible) {
      torque += Eng(inertia * Bt(b->angularAcceleration));
      torqueImpulse += Eng(inertia * Bt(b->angularVelocityChange));
    }
    touched = touched || torque != Vector3::zero() || torqueImpulse != Vector3::zero();
    body.applyTorque(Bt(torque));
    body.applyTorqueImpulse(Bt(torqueImpulse));

    for (const BodyNode::Blast& e : b->blasts) ResolveBlast(b, e);
    btVector3 com = body.getCenterOfMassPosition();
    for (const BodyNode::AtPoint& f : b->atPoint) {
      btVector3 rel = Bt(f.point) - com;
      switch (f.mode) {
        case ForceMode::Force:
          body.applyForce(Bt(f.force), rel);
          break;
        case ForceMode::Acceleration:
          body.applyForce(Bt(f.force * mass), rel);
          break;
        case ForceMode::Impulse:
          body.applyImpulse(Bt(f.force), rel);
          break;
        case ForceMode::VelocityChange:
          body.applyImpulse(Bt(f.force * mass), rel);
          break;
      }
    }
    if (touched) body.activate(true);
    b->ClearRequests();
  }

  // Turns an explosion into a force at the body's point nearest to the blast.
  void ResolveBlast(BodyNode* b, const BodyNode::Blast& e) {
    btVector3 mn, mx;
    bool any = false;
    if (b->compound->getNumChildShapes() > 0) {
      b->body->getAabb(mn, mx);
      any = true;
    }
    for (ColliderNode* t : b->triggers) {
      btVector3 a0, a1;
      t->object->getCollisionShape()->getAabb(t->object->getWorldTransform(), a0, a1);
      if (!any) {
        mn = a0;
        mx = a1;
      } else {
        mn.setMin(a0);
        mx.setMax(a1);
      }
      any = true;
    }
    Vector3 com = Eng(b->body->getCenterOfMassPosition());
    Vector3 closest = any ? Bounds::FromMinMax(Eng(mn), Eng(mx)).ClosestPoint(e.center) : com;
    Vector3 dir = closest - e.center;
    float dist = dir.magnitude();
    if (e.radius > 0.0f && dist > e.radius) return;
    Vector3 from = e.center;
    from.y -= e.upwards;
    dir = closest - from;
    if (dir.sqrMagnitude() < 1e-12f) dir = com - from;
    if (dir.sqrMagnitude() < 1e-12f) dir = Vector3::up();
    float falloff = e.radius > 0.0f ? 1.0f - dist / e.radius : 1.0f;
    b->atPoint.push_back({dir.normalized() * (e.force * falloff), closest, e.mode});
  }

  void WriteBack() {
    for (BodyNode* b : bodies) {
      if (!b->dynamic() || !b->body->isActive()) continue;
      const btTransform& t = b->body->getWorldTransform();
      Transform* tr = b->transform;
      tr->SetPosition(Eng(t.getOrigin()));
      tr->SetRotation(Eng(t.getRotation()));
      // Read the pose back through the hierarchy so the next step's change test is exact.
      Pose p = WorldPose(tr);
      b->pos = p.pos;
      b->rot = p.rot;
      for (ColliderNode* n : b->triggers) {
        Pose q = WorldPose(n->transform);
        n->pose.pos = q.pos;
        n->pose.rot = q.rot;
        Place(n);
        Mirror(n);
      }
    }
  }

  // --- pairs ---------------------------------------------------------------------------------

  // Trigger rules: a Rigidbody on at least one side, not the same body, not ignored, and no
  // body with detectCollisions off.
  bool TriggerAllowed(const ColliderNode* a, const ColliderNode* b) const {
    if (!a->body && !b->body) return false;
    if (a->body == b->body) return false;
    if ((a->body && !a->body->detect) || (b->body && !b->body->detect)) return false;
    return !Ignored(a, b);
  }

  PairRecord MakePair(ColliderNode* x, ColliderNode* y) const {
    if (KeyOf(y->owner) < KeyOf(x->owner)) std::swap(x, y);
    PairRecord p;
    p.ka = KeyOf(x->owner);
    p.kb = KeyOf(y->owner);
    p.a = x->owner;
    p.b = y->owner;
    p.ra = x->body ? x->body->owner : nullptr;
    p.rb = y->body ? y->body->owner : nullptr;
    p.va = x->body ? x->body->preVelocity : Vector3::zero();
    p.vb = y->body ? y->body->preVelocity : Vector3::zero();
    return p;
  }

  // Bullet's closest-point result, reduced to "do they overlap".
  struct OverlapResult : btManifoldResult {
    bool hit = false;
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
      if (depth <= 0.0f) hit = true;
    }
  };

  // A box whose world axes are the world's axes is exactly its AABB.
  static bool AxisAlignedBox(const btCollisionShape* s, const btTransform& t) {
    if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btMatrix3x3& m = t.getBasis();
    float sum = 0.0f;
    for (int r = 0; r < 3; ++r)
      sum += std::fabs(m[r].x()) + std::fabs(m[r].y()) + std::fabs(m[r].z());
    return sum < 3.0f + 1e-5f;  // a rotation's entries sum to 3 in magnitude only when aligned
  }

  // Exact overlap of two convex shapes: tight AABBs first, then Bullet's closest-point
  // algorithm for the pair (GJK, or the dedicated box and sphere tests).
  bool Overlap(const btCollisionShape* sa, const btTransform& ta, const btCollisionObject* oa,
               const btCollisionShape* sb, const btTransform& tb, const btCollisionObject* ob) {
    btVector3 a0, a1, b0, b1;
    sa->getAabb(ta, a0, a1);
    sb->getAabb(tb, b0, b1);
    if (!TestAabbAgainstAabb2(a0, a1, b0, b1)) return false;
    if (AxisAlignedBox(sa, ta) && AxisAlignedBox(sb, tb)) return true;
    btCollisionObjectWrapper wa(nullptr, sa, oa, ta, -1, -1);
    btCollisionObjectWrapper wb(nullptr, sb, ob, tb, -1, -1);
    dispatcher.querying = true;
    btCollisionAlgorithm* algorithm =
        dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    bool hit = false;
    if (algorithm) {
      OverlapResult result(&wa, &wb);
      algorithm->processCollision(&wa, &wb, world.getDispatchInfo(), &result);
      algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(algorithm);
      hit = result.hit;
    }
    dispatcher.querying = false;
    return hit;
  }

  void FindTriggerPairs(std::vector<PairRecord>& out) {
    out.clear();
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* o0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* o1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      ColliderNode* c0 = AsCollider(o0);
      ColliderNode* c1 = AsCollider(o1);
      bool t0 = c0 && c0->trigger;
      bool t1 = c1 && c1->trigger;
      if (!t0 && !t1) continue;
      if (c0 && c1) {
        if (TriggerAllowed(c0, c1) && Overlap(o0->getCollisionShape(), o0->getWorldTransform(), o0,
                                              o1->getCollisionShape(), o1->getWorldTransform(), o1))
          out.push_back(MakePair(c0, c1));
        continue;
      }
      // A trigger against a body's compound: one pair per overlapping solid child.
      ColliderNode* trig = c0 ? c0 : c1;
      btCollisionObject* trigObject = c0 ? o0 : o1;
      btCollisionObject* bodyObject = c0 ? o1 : o0;
      BodyNode* body = AsBody(bodyObject);
      if (!body || !body->detect || trig->body == body) continue;
      if (trig->body && !trig->body->detect) continue;
      const btTransform& bodyPose = bodyObject->getWorldTransform();
      for (ColliderNode* solid : body->solids) {
        if (Ignored(trig, solid)) continue;
        if (Overlap(trigObject->getCollisionShape(), trigObject->getWorldTransform(), trigObject,
                    solid->shape.get(), bodyPose * solid->local, bodyObject))
          out.push_back(MakePair(trig, solid));
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(),
                          [](const PairRecord& x, const PairRecord& y) { return x.SameKey(y); }),
              out.end());
  }

  void FindContactPairs(std::vector<PairRecord>& out, std::vector<RawContact>& points) {
    out.clear();
    points.clear();
    scratchRaw.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int n = m->getNumContacts();
      if (n == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > kContactSlop) continue;
        ColliderNode* a = Resolve(o0, pt.m_index0);
        ColliderNode* b = Resolve(o1, pt.m_index1);
        if (!a || !b || a == b || a->trigger || b->trigger) continue;
        if (a->body == b->body) continue;
        bool dynamicSide = (a->body && !a->body->kinematic) || (b->body && !b->body->kinematic);
        if (!dynamicSide || Ignored(a, b)) continue;
        RawContact c;
        c.point = Eng((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
        c.normal = Eng(pt.m_normalWorldOnB);  // from o1 towards o0, so from b towards a
        c.separation = pt.getDistance();
        PairRecord p = MakePair(a, b);
        if (p.ka != KeyOf(a->owner)) c.normal = -c.normal;  // a became the pair's second side
        scratchRaw.push_back({p, c});
      }
    }
    std::stable_sort(scratchRaw.begin(), scratchRaw.end(),
                     [](const Tagged& x, const Tagged& y) { return x.pair < y.pair; });
    for (const Tagged& t : scratchRaw) {
      if (out.empty() || !out.back().SameKey(t.pair)) {
        out.push_back(t.pair);
        out.back().firstContact = static_cast<uint32_t>(points.size());
        out.back().contactCount = 0;
      }
      points.push_back(t.contact);
      ++out.back().contactCount;
    }
  }

  // Diffs `now` against `before`, appending exits, enters and stays in that order.
  void Diff(const std::vector<PairRecord>& before, const std::vector<PairRecord>& now,
            const std::vector<RawContact>* nowPoints, EventKind enter, EventKind stay,
            EventKind exit) {
    auto push = [&](EventKind kind, const PairRecord& p, bool withContacts) {
      StepEvent e{kind, p};
      if (withContacts && nowPoints) {
        e.pair.firstContact = static_cast<uint32_t>(eventContacts.size());
        for (uint32_t k = 0; k < p.contactCount; ++k)
          eventContacts.push_back((*nowPoints)[p.firstContact + k]);
      } else {
        e.pair.contactCount = 0;
      }
      events.push_back(std::move(e));
    };
    // exits
    for (size_t i = 0, j = 0; i < before.size(); ++i) {
      while (j < now.size() && now[j] < before[i]) ++j;
      if (j >= now.size() || !now[j].SameKey(before[i])) push(exit, before[i], false);
    }
    std::vector<size_t>& stays = diffStays;
    stays.clear();
    for (size_t i = 0, j = 0; j < now.size(); ++j) {
      while (i < before.size() && before[i] < now[j]) ++i;
      if (i < before.size() && before[i].SameKey(now[j])) {
        stays.push_back(j);
      } else {
        push(enter, now[j], true);
      }
    }
    for (size_t j : stays) push(stay, now[j], true);
  }

  void FindEvents() {
    events.clear();
    eventContacts.clear();
    FindTriggerPairs(scratchTriggers);
    FindContactPairs(scratchContacts, scratchPoints);
    Diff(triggers, scratchTriggers, nullptr, EventKind::TriggerEnter, EventKind::TriggerStay,
         EventKind::TriggerExit);
    Diff(contacts, scratchContacts, &scratchPoints, EventKind::CollisionEnter,
         EventKind::CollisionStay, EventKind::CollisionExit);
    triggers.swap(scratchTriggers);
    contacts.swap(scratchContacts);
    contactPoints.swap(scratchPoints);
  }

  // --- callbacks -----------------------------------------------------------------------------

  static void ForTargets(Collider* self, Rigidbody* body,
                         const std::function<void(Behaviour&)>& fn) {
    GameObject* go = self->gameObject();
    go->ForEachBehaviour(fn);
    if (body && body->gameObject() != go) body->gameObject()->ForEachBehaviour(fn);
  }

  void Deliver(const StepEvent& e, const std::vector<RawContact>& points, bool sideB) {
    const PairRecord& p = e.pair;
    Collider* self = sideB ? p.b.get() : p.a.get();
    Collider* other = sideB ? p.a.get() : p.b.get();
    if (!self || !other) return;
    Rigidbody* selfBody = (sideB ? p.rb : p.ra).get();
    Rigidbody* otherBody = (sideB ? p.ra : p.rb).get();
    switch (e.kind) {
      case EventKind::TriggerEnter:
        ForTargets(self, selfBody, [other](Behaviour& b) { b.OnTriggerEnter(other); });
        return;
      case EventKind::TriggerStay:
        ForTargets(self, selfBody, [other](Behaviour& b) { b.OnTriggerStay(other); });
        return;
      case EventKind::TriggerExit:
        ForTargets(self, selfBody, [other](Behaviour& b) { b.OnTriggerExit(other); });
        return;
      default:
        break;
    }
    Collision c;
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
    c.transform = c.gameObject->transform();
    c.relativeVelocity = sideB ? p.va - p.vb : p.vb - p.va;
    c.contacts.reserve(p.contactCount);
    for (uint32_t k = 0; k < p.contactCount; ++k) {
      const RawContact& r = points[p.firstContact + k];
      c.contacts.push_back({r.point, sideB ? -r.normal : r.normal, r.separation, self, other});
    }
    const Collision& cref = c;
    switch (e.kind) {
      case EventKind::CollisionEnter:
        ForTargets(self, selfBody, [&cref](Behaviour& b) { b.OnCollisionEnter(cref); });
        break;
      case EventKind::CollisionStay:
        ForTargets(self, selfBody, [&cref](Behaviour& b) { b.OnCollisionStay(cref); });
        break;
      case EventKind::CollisionExit:
        ForTargets(self, selfBody, [&cref](Behaviour& b) { b.OnCollisionExit(cref); });
        break;
      default:
        break;
    }
  }

  void Dispatch() {
    // Callbacks may enable, disable or destroy colliders and even query the world; they work on
    // this copy, and whatever they change takes effect at the next step. The copies are
    // members swapped with the step's lists, so both keep their capacity.
    dispatchBatch.clear();
    dispatchBatch.swap(events);
    dispatchPoints.clear();
    dispatchPoints.swap(eventContacts);
    for (const StepEvent& e : dispatchBatch) {
      Deliver(e, dispatchPoints, false);
      Deliver(e, dispatchPoints, true);
    }
  }

  void Step(float dt) {
    stepping = true;
    Sync(dt);
    for (BodyNode* b : bodies) {
      ApplyRequests(b);
      b->preVelocity = b->inWorld ? Eng(b->body->getLinearVelocity()) : Vector3::zero();
    }
    world.stepSimulation(dt, 0);
    WriteBack();
    FindEvents();
    stepping = false;
    dispatching = true;
    Dispatch();
    dispatching = false;
  }

  // --- queries -------------------------------------------------------------------------------

  static bool Accepts(const ColliderNode* n, int layerMask, bool hitTriggers) {
    if (n->trigger && !hitTriggers) return false;
    int layer = n->owner->gameObject()->layer;
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(layerMask) >> layer) & 1u);
  }

  struct RayQuery : btCollisionWorld::RayResultCallback {
    int layerMask = -1;
    bool hitTriggers = true;
    bool all = false;
    struct Hit {
      ColliderNode* node = nullptr;
      float fraction = 1.0f;
      btVector3 normal;
    };
    Hit best;
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (const ColliderNode* n = AsCollider(o)) return Accepts(n, layerMask, hitTriggers);
      return AsBody(o) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderNode* n = Resolve(r.m_collisionObject, child);
      if (!n || !Accepts(n, layerMask, hitTriggers) || r.m_hitFraction <= kInsideFraction)
        return m_closestHitFraction;
      btVector3 normal =
          normalInWorld ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      Hit h{n, r.m_hitFraction, normal};
      if (all) {
        hits.push_back(h);
        return m_closestHitFraction;
      }
      best = h;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      return r.m_hitFraction;
    }
  };

  static RaycastHit ToHit(const RayQuery::Hit& h, Vector3 origin, Vector3 dir, float length) {
    RaycastHit out;
    out.distance = h.fraction * length;
    out.point = origin + dir * out.distance;
    out.normal = Eng(h.normal).normalized();
    out.collider = h.node->owner;
    out.transform = out.collider->transform();
    out.rigidbody = h.node->body ? h.node->body->owner : nullptr;
    return out;
  }

  struct SphereQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    int layerMask = -1;
    bool hitTriggers = true;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (const ColliderNode* n = AsCollider(o)) return Accepts(n, layerMask, hitTriggers);
      return AsBody(o) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0.0f) return 0;
      bool firstIsProbe = w0->getCollisionObject() == probe;
      ColliderNode* n = Resolve(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(),
                                firstIsProbe ? i1 : i0);
      if (!n || !Accepts(n, layerMask, hitTriggers)) return 0;
      if (std::find(found.begin(), found.end(), n->owner) == found.end()) found.push_back(n->owner);
      return 0;
    }
  };
};

// ---------------------------------------------------------------------------------------------
// PhysicsWorld.

PhysicsWorld::PhysicsWorld() {
  assert(!g_physics && "only one PhysicsWorld may exist at a time");
  Physics::gravity = {0.0f, -9.81f, 0.0f};
  Physics::queriesHitTriggers = true;
  impl_ = new Impl();
  g_physics = this;
  g_impl = impl_;
  for (Rigidbody* rb : FindObjectsOfType<Rigidbody>())
    if (rb->isActiveAndEnabled()) impl_->AddBody(rb->node_);
  for (Collider* c : FindObjectsOfType<Collider>())
    if (c->isActiveAndEnabled()) impl_->AddCollider(c->node_);
}

PhysicsWorld::~PhysicsWorld() {
  delete impl_;
  g_physics = nullptr;
  g_impl = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
  return g_physics;
}

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0.0f)) return;
  if (impl_->dispatching) {
    Log::Error("PhysicsWorld::Step: called from inside a physics callback; ignored");
    return;
  }
  impl_->Step(dt);
}

size_t PhysicsWorld::colliderCount() const {
  return impl_->colliders.size();
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.size();
}
size_t PhysicsWorld::triggerPairCount() const {
  return impl_->triggers.size();
}
size_t PhysicsWorld::contactPairCount() const {
  return impl_->contacts.size();
}

// ---------------------------------------------------------------------------------------------
// Colliders.

Collider::Collider() : node_(new detail::ColliderNode) {
  node_->owner = this;
}

Collider::~Collider() {
  if (node_->world) node_->world->RemoveCollider(node_);
  if (g_impl) g_impl->ForgetIgnores(KeyOf(this));
  delete node_;
}

void Collider::OnEnable() {
  if (g_impl) g_impl->AddCollider(node_);
}

void Collider::OnDisable() {
  if (node_->world) node_->world->RemoveCollider(node_);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (node_->world && node_->bound && node_->body && node_->epoch == node_->world->epoch)
    return node_->body->owner;
  for (const Transform* t = transform(); t; t = t->parent()) {
    for (Rigidbody* rb : t->gameObject()->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Rigidbody.

Rigidbody::Rigidbody() : node_(new detail::BodyNode) {
  node_->owner = this;
}

Rigidbody::~Rigidbody() {
  if (node_->world) node_->world->RemoveBody(node_);
  delete node_;
}

void Rigidbody::OnEnable() {
  if (g_impl) g_impl->AddBody(node_);
}

void Rigidbody::OnDisable() {
  if (node_->world) node_->world->RemoveBody(node_);
}

Vector3 Rigidbody::velocity() const {
  if (node_->setVelocity) return node_->velocity;
  if (node_->inWorld) return Eng(node_->body->getLinearVelocity());
  return {};
}

void Rigidbody::SetVelocity(Vector3 v) {
  node_->setVelocity = true;
  node_->velocity = v;
}

Vector3 Rigidbody::angularVelocity() const {
  if (node_->setAngular) return node_->angular;
  if (node_->inWorld) return Eng(node_->body->getAngularVelocity());
  return {};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  node_->setAngular = true;
  node_->angular = w;
}

Vector3 Rigidbody::position() const {
  return transform()->position();
}
Quaternion Rigidbody::rotation() const {
  return transform()->rotation();
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      node_->force += f;
      break;
    case ForceMode::Acceleration:
      node_->acceleration += f;
      break;
    case ForceMode::Impulse:
      node_->impulse += f;
      break;
    case ForceMode::VelocityChange:
      node_->velocityChange += f;
      break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) {
  AddForce(transform()->rotation() * f, mode);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      node_->torque += t;
      break;
    case ForceMode::Acceleration:
      node_->angularAcceleration += t;
      break;
    case ForceMode::Impulse:
      node_->torqueImpulse += t;
      break;
    case ForceMode::VelocityChange:
      node_->angularVelocityChange += t;
      break;
  }
}

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
  if (isKinematic) return;
  node_->atPoint.push_back({f, p, mode});
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
  if (isKinematic) return;
  node_->blasts.push_back(
      {explosionForce, explosionPosition, explosionRadius, upwardsModifier, mode});
}

void Rigidbody::MovePosition(Vector3 p) {
  node_->movePosition = true;
  node_->movePositionTo = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
  node_->moveRotation = true;
  node_->moveRotationTo = q;
}

void Rigidbody::Sleep() {
  if (!node_->dynamic()) return;
  node_->body->setLinearVelocity(btVector3(0, 0, 0));
  node_->body->setAngularVelocity(btVector3(0, 0, 0));
  node_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (node_->dynamic()) node_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return node_->dynamic() && !node_->body->isActive();
}

// ---------------------------------------------------------------------------------------------
// Physics statics.

namespace {

bool HitTriggers(QueryTriggerInteraction q) {
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    default:
      return Physics::queriesHitTriggers;
  }
}

// Normalises a ray; false when it cannot hit anything.
bool PrepareRay(Vector3 direction, float maxDistance, Vector3& dir, float& length) {
  float m = direction.magnitude();
  if (!(m > 1e-12f) || !(maxDistance > 0.0f)) return false;
  dir = direction / m;
  length = std::min(maxDistance, kMaxRayLength);
  return true;
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
  Vector3 dir;
  float length = 0.0f;
  if (!g_impl || !PrepareRay(direction, maxDistance, dir, length)) return false;
  g_impl->SyncIfDirty();
  PhysicsWorld::Impl::RayQuery query;
  query.layerMask = layerMask;
  query.hitTriggers = HitTriggers(q);
  g_impl->world.rayTest(Bt(origin), Bt(origin + dir * length), query);
  if (!query.best.node) return false;
  hit = PhysicsWorld::Impl::ToHit(query.best, origin, dir, length);
  return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit ignoredHit;
  return Raycast(origin, direction, ignoredHit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  Vector3 dir;
  float length = 0.0f;
  if (!g_impl || !PrepareRay(direction, maxDistance, dir, length)) return out;
  g_impl->SyncIfDirty();
  PhysicsWorld::Impl::RayQuery query;
  query.layerMask = layerMask;
  query.hitTriggers = HitTriggers(q);
  query.all = true;
  g_impl->world.rayTest(Bt(origin), Bt(origin + dir * length), query);
  std::sort(query.hits.begin(), query.hits.end(),
            [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (const auto& h : query.hits) {
    bool seen = std::any_of(out.begin(), out.end(),
                            [&h](const RaycastHit& r) { return r.collider == h.node->owner; });
    if (!seen) out.push_back(PhysicsWorld::Impl::ToHit(h, origin, dir, length));
  }
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  if (!g_impl || !(radius >= 0.0f)) return {};
  g_impl->SyncIfDirty();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
  PhysicsWorld::Impl::SphereQuery query;
  query.probe = &probe;
  query.layerMask = layerMask;
  query.hitTriggers = HitTriggers(q);
  g_impl->dispatcher.querying = true;
  g_impl->world.contactTest(&probe, query);
  g_impl->dispatcher.querying = false;
  return query.found;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b) {
    Log::Error("Physics::IgnoreCollision: a collider is null");
    return;
  }
  if (!g_impl) {
    Log::Warn("Physics::IgnoreCollision: no physics world is running");
    return;
  }
  auto key = PhysicsWorld::Impl::IgnoreKey(KeyOf(a), KeyOf(b));
  bool changed = ignore ? g_impl->ignored.insert(key).second : g_impl->ignored.erase(key) > 0;
  if (!changed || g_impl->stepping) return;
  g_impl->CleanPairs(a->node_);
  g_impl->CleanPairs(b->node_);
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
  if (!a || !b || !g_impl) return false;
  return g_impl->ignored.count(PhysicsWorld::Impl::IgnoreKey(KeyOf(a), KeyOf(b))) != 0;
}

void Physics::SyncTransforms() {
  if (g_impl && !g_impl->stepping) g_impl->Sync(0.0f);
}

}  // namespace eng
