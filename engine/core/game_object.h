// Part of engine/core (the whole module: "engine/core/core.h"): Transform (the hierarchy) and
// GameObject (owns its components).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

// The frame in which Translate and Rotate read their arguments. Both default to Self, so a caller
// who means world axes has to pass World.
enum class Space { World, Self };

// Stores only the pose relative to the parent. No world pose is kept in the fields, so a change to
// an ancestor needs no update here.
class Transform final : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  // Normalized on each store, so rounding from repeated products cannot build up into a rotation
  // that also stretches what it turns.
  void SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  // Only the quaternion is kept, not the angles, so reading localEulerAngles back may give other
  // numbers for the same rotation.
  void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
  }

  // These turn a fixed axis by the world rotation. Scale plays no part, so a scaled object still
  // gives unit directions.
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Matrix4x4 localToWorldMatrix() const;
  // Builds and inverts the whole matrix on each call, so keep the result when converting many
  // points. A scale of zero on an axis flattens the matrix, which then has no inverse.
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  // Applies rotation alone: position and scale are left out, so the length of d is kept.
  // InverseTransformDirection undoes exactly this.
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const {
    return Quaternion::Inverse(rotation()) * d;
  }
  Vector3 TransformVector(Vector3 v) const;

  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
  // A null target leaves the rotation as it was.
  void LookAt(const Transform* target, Vector3 worldUp = Vector3::up()) {
    if (target) LookAt(target->position(), worldUp);
  }

  Transform* parent() const { return parent_; }
  // Keeps the world pose by default, as the original engine does.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // 1 << 30 is 1073741824, far beyond a real child count. It relies on SetSiblingIndex to bring
  // the index into range.
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Finds a descendant by name; "a/b" walks a path of names. Inactive children count.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  void DetachChildren();
  // Refers to the live list, so reparenting a child inside a loop over it upsets the loop. Copy
  // the list first in that case.
  const std::vector<Transform*>& children() const { return children_; }

 private:
  friend class World;
  friend class GameObject;
  Vector3 localPosition_;
  Quaternion localRotation_;
  // One, not zero: a zero scale would collapse the object and everything below it.
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;         // maintained by the engine, never dangling
  // Non-owning. The child searches visit children in this order.
  std::vector<Transform*> children_;
};

// ---------------------------------------------------------------------------------------------
// Game objects.

class GameObject final : public Object {
 public:
  // Creates an empty active object in the scene being built or the active scene.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() const { return transform_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The same into `out` (cleared first), which keeps its capacity across calls.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  void SetActive(bool value);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  bool CompareTag(std::string_view t) const { return tag == t; }
  int sceneId() const { return sceneId_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Calls fn for every behaviour on this object, enabled or not (used for trigger callbacks).
  void ForEachBehaviour(const std::function<void(Behaviour&)>& fn) const;

  // Active objects only, as in the original engine.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string n);
  void AttachComponent(std::unique_ptr<Component> c, uint8_t phases);

  // The child searches dereference this unchecked, so it has to be set before the first of them
  // runs.
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  // Starts false although activeSelf_ starts true, so searches limited to active objects pass over
  // a new object until the engine sets this.
  bool activeInHierarchy_ = false;
  int sceneId_ = 0;
  bool dontDestroyOnLoad_ = false;
  bool inBuild_ = false;  // created by a build batch that has not ended yet
  size_t worldIndex_ = 0;
};

// Template definitions.

namespace detail {

// One bit per phase, so a mask can hold several: Update with LateUpdate is 2 | 4 = 6.
enum : uint8_t { kPhaseFixed = 1, kPhaseUpdate = 2, kPhaseLate = 4 };

// Works out at compile time which per-frame calls T overrides. A component that is not a Behaviour
// gets 0. The mask goes to AttachComponent with the new component.
template <class T>
constexpr uint8_t PhasesOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    // Naming a private or protected override from here is an error, and the assert turns that into
    // a readable message.
    static_assert(requires { &T::Update; } && requires { &T::FixedUpdate; } &&
                      requires { &T::LateUpdate; },
                  "override Update/FixedUpdate/LateUpdate as public members");
    uint8_t m = 0;
    // The type of a member pointer names the class that declares the function. If T only inherits
    // FixedUpdate, the type is void (Behaviour::*)() and the bit stays clear; an override in T, or
    // in a class between the two, changes the type and sets it.
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) m |= kPhaseFixed;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kPhaseLate;
    return m;
  }
}

template <class T>
void CollectInChildren(const Transform* t, bool includeInactive, std::vector<T*>& out, bool firstOnly);

}  // namespace detail

// Builds the component, then hands ownership to this object; the returned pointer does not own it.
// The phases come from T as written in the call, so T has to be the concrete type, not a base of
// it.
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  // Taken before the move, which leaves `owned` null.
  T* raw = owned.get();
  AttachComponent(std::move(owned), detail::PhasesOf<T>());
  return raw;
}

// Returns the first match in stored order, or null. dynamic_cast tests the real type, so T may be
// a base class or an interface. Disabled components and those already marked for destruction match
// too.
template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* p = dynamic_cast<T*>(c.get())) return p;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
  }
  return out;
}

namespace detail {
// Walks depth first, each object before its children: a root with children A and B, where A has a
// child A1, gives root, A, A1, B. The starting object is included, and matches are appended to
// `out`.
template <class T>
void CollectInChildren(const Transform* t, bool includeInactive, std::vector<T*>& out,
                       bool firstOnly) {
  GameObject* go = t->gameObject();
  // Ends the whole branch: the children of an inactive object are not looked at.
  if (!includeInactive && !go->activeInHierarchy()) return;
  for (const auto& c : go->components()) {
    if (auto* p = dynamic_cast<T*>(c.get())) {
      out.push_back(p);
      if (firstOnly) return;
    }
  }
  for (Transform* child : t->children()) {
    CollectInChildren(child, includeInactive, out, firstOnly);
    // Tests the whole of `out`, so a firstOnly search has to start with it empty.
    if (firstOnly && !out.empty()) return;
  }
}
}  // namespace detail

namespace detail {
// The first T in the subtree, depth first, without a list.
template <class T>
T* FirstInChildren(const Transform* t, bool includeInactive) {
  GameObject* go = t->gameObject();
  if (!includeInactive && !go->activeInHierarchy()) return nullptr;
  for (const auto& c : go->components()) {
    if (auto* p = dynamic_cast<T*>(c.get())) return p;
  }
  for (Transform* child : t->children()) {
    // A null result rules out this child's branch only; the loop then tries the next sibling.
    if (T* p = FirstInChildren<T>(child, includeInactive)) return p;
  }
  return nullptr;
}
}  // namespace detail

// The search begins at this object, so its own match wins over one in a child.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  return detail::FirstInChildren<T>(transform_, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  detail::CollectInChildren(transform_, includeInactive, out, false);
  return out;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  detail::CollectInChildren(transform_, includeInactive, out, false);
}

// Begins at this object and climbs to the root, so the nearest match wins. Unlike the child
// searches, it does not skip inactive objects.
template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent()) {
    if (T* p = t->gameObject()->GetComponent<T>()) return p;
  }
  return nullptr;
}

// These forwarders sit here because they need the full GameObject definition. gameObject_ is used
// unchecked, and AddComponent runs the constructor before attaching, so a component's own
// constructor is too early to call them.
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
template <class T> std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}

}  // namespace eng
