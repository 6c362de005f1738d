// Part of engine/core (the whole module: "engine/core/core.h"): Component, Behaviour (the lifecycle
// calls) and MonoBehaviour (routines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
class World;

// Components.

class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;  // the owner always outlives its components
};

// A component that can be enabled and receives the lifecycle calls.
//
// Dispatch order: each of FixedUpdate, Update and LateUpdate calls its behaviours in the order
// they were enabled; a re-enabled behaviour goes to the end. During a phase, a behaviour
// enabled by an earlier call is first called in the next phase, and one disabled (or whose
// object is deactivated) is not called again. Destroy is deferred, so a behaviour destroyed
// during a phase is still called until the frame ends.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return callbacksOn_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

 private:
  friend class World;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool callbacksOn_ = false;     // OnEnable called without a matching OnDisable
  bool startQueued_ = false;
  uint8_t phases_ = 0;           // which of FixedUpdate/Update/LateUpdate it overrides
  int phaseSlot_[3] = {-1, -1, -1};
};

// A behaviour that can run routines.
class MonoBehaviour : public Behaviour {
 public:
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();
  // Calls fn after `delaySeconds` of scaled time, unless the behaviour stops first.
  Coroutine Invoke(std::function<void()> fn, float delaySeconds);
};

}  // namespace eng
