// engine/core: game objects, components, the lifecycle, time, scenes, routines and events.
//
// Contract
// - A GameObject owns its components; its first component is its Transform. Objects are made with
//   GameObject::Create or Instantiate(template) and die with Object::Destroy, which takes effect at
//   the end of the frame (or after a delay). Hold objects across frames only through Ref<T>.
// - Lifecycle, per component: Awake (once, when its object is first active), OnEnable, Start
//   (once, before its first FixedUpdate or Update), FixedUpdate, trigger/collision callbacks,
//   Update, LateUpdate, OnDisable, OnDestroy; OnApplicationPause(bool) when the app pauses.
//   Objects built by a template or a scene builder get Awake/OnEnable only after the whole tree
//   is built, so references set by the builder are in place when Awake runs.
// - Deactivating an object calls OnDisable on its enabled behaviours (and its children's) and
//   stops their routines. Trigger and collision callbacks reach disabled behaviours too.
// - Only behaviours that override Update/FixedUpdate/LateUpdate are called for them: override
//   them as public members.
// - Scenes are built by name through registered builders. LoadScene takes effect at the end of the
//   frame; objects marked DontDestroyOnLoad survive it.
// - Everything here runs on the main thread. MainThread::Post is the only thread-safe entry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
class World;

// ---------------------------------------------------------------------------------------------
// Time, screen, application and random: engine-wide values with the familiar names.

struct Time {
  static inline float deltaTime = 0.0f;           // scaled; fixedDeltaTime inside FixedUpdate
  static inline float unscaledDeltaTime = 0.0f;
  static inline float time = 0.0f;                // scaled seconds since start
  static inline double timeAsDouble = 0.0;
  static inline float unscaledTime = 0.0f;
  static inline double realtimeSinceStartup = 0.0;  // unscaled; deterministic in headless runs
  static inline float fixedDeltaTime = 0.02f;     // may change at run time
  static inline float fixedTime = 0.0f;
  static inline float timeScale = 1.0f;           // may change at run time
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline int frameCount = 0;
  static inline bool inFixedTimeStep = false;
};

enum class RuntimePlatform { LinuxPlayer = 0, Android = 11 };

struct Application {
  static inline bool isEditor = false;
  static inline bool isPlaying = true;
  static inline bool isFocused = true;
  static inline RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  static inline int targetFrameRate = 60;
  static inline std::string persistentDataPath;
  static inline std::string version = "1.0.0";
  static inline std::string identifier = "com.morvik.gorgostomp";
  // Asks the engine to stop after this frame.
  static void Quit();
  static bool quitRequested();
};

struct Screen {
  static inline int width = 720;
  static inline int height = 1280;
  static inline float dpi = 320.0f;
  static inline Rect safeArea = {0, 0, 720, 1280};
};

// Seedable, deterministic random numbers (xoshiro128**).
struct Random {
  static void InitState(uint32_t seed);
  static float value();                       // [0, 1]
  static float Range(float minInclusive, float maxInclusive);
  static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static Quaternion rotation();
};

// Thread-safe queue of work for the main thread, drained at the start of every frame.
struct MainThread {
  static void Post(std::function<void()> fn);
  static size_t Drain();  // engine use
};

// ---------------------------------------------------------------------------------------------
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

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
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

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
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
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Finds a descendant by name; "a/b" walks a path of names. Inactive children count.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  void DetachChildren();
  const std::vector<Transform*>& children() const { return children_; }

 private:
  friend class World;
  friend class GameObject;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;         // maintained by the engine, never dangling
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

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  int sceneId_ = 0;
  bool dontDestroyOnLoad_ = false;
  bool inBuild_ = false;  // created by a build batch that has not ended yet
  size_t worldIndex_ = 0;
};

// Finds the first component of type T on any object (active objects only unless asked).
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// ---------------------------------------------------------------------------------------------
// Templates ("prefabs"): named factories that build a fresh object tree and return its root.

struct Template {
  std::string name;
  std::function<GameObject*()> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

struct Templates {
  static void Register(const std::string& name, std::function<GameObject*()> build);
  static Template Find(const std::string& name);  // empty template when unknown
  static std::vector<std::string> Names();
};

// Builds the template, names the root "<name>(Clone)", places it and wakes it.
// An empty template logs an error and returns null.
GameObject* Instantiate(const Template& tmpl, Vector3 position = Vector3::zero(),
                        Quaternion rotation = Quaternion::identity(), Transform* parent = nullptr);
GameObject* Instantiate(const Template& tmpl, Transform* parent, bool worldPositionStays = false);

// Runs `fn`, which creates objects, and wakes what it created only after it returns.
void BuildTree(const std::function<void()>& fn);

// ---------------------------------------------------------------------------------------------
// Scenes.

struct Scene {
  std::string name;
  int buildIndex = -1;
  int handle = 0;
  bool IsValid() const { return handle != 0; }
};

class SceneManager {
 public:
  // A builder creates the scene's objects. Register every scene before the first load.
  // Scenes, the build order and templates belong to the running engine; what is registered
  // while none runs goes to the next one, so a new engine starts with only that.
  static void Register(const std::string& name, std::function<void()> builder);
  static void SetBuildOrder(const std::vector<std::string>& names);
  static bool HasScene(std::string_view name);
  // Both take effect at the end of the frame. Unknown names or indices log and return false.
  static bool LoadScene(std::string_view name);
  static bool LoadScene(int buildIndex);
  static Scene GetActiveScene();
  static int sceneCountInBuildSettings();
  static std::string NameOfBuildIndex(int buildIndex);
  // Raised after a scene has been built and woken.
  static inline constinit Event sceneLoaded;
};

// ---------------------------------------------------------------------------------------------
// The world: owns the objects and runs their lifecycle. One exists while an Engine runs;
// game code never touches it directly.

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();

  // Frame phases, called by the engine runtime in this order.
  void RunPendingStarts();
  void FixedUpdate();
  void ResumeFixedRoutines();
  void Update();
  void ResumeFrameRoutines();
  void LateUpdate();
  void ProcessDestroys();
  bool ProcessSceneLoad();  // true when a scene was loaded
  void SendApplicationPause(bool paused);
  // Destroys every object now (shutdown and tests).
  void DestroyAll();

  // Object management used by GameObject, Component and the statics above.
  GameObject* CreateObject(std::string name, Transform* parent);
  void RequestDestroy(Object* obj, float delay);
  void MarkDontDestroyOnLoad(GameObject* go);
  void OnComponentAdded(GameObject* go, Component* c);
  void RefreshActive(GameObject* go);
  void OnBehaviourEnabledChanged(Behaviour* b);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size(); }

  // Construction batches: objects created inside wake together when the outermost ends.
  void BeginBuild();
  void EndBuild();

  // Routines.
  Coroutine StartRoutine(MonoBehaviour* owner, Routine routine);
  void StopRoutine(Coroutine c);
  void StopRoutinesOf(const MonoBehaviour* owner);
  size_t routineCount() const;

  // Scenes.
  Scene activeScene;
  std::string pendingScene;   // empty when none
  int nextSceneHandle = 1;

 private:
  struct Routines;
  void Wake(GameObject* go);
  void SetActiveRecursive(GameObject* go, bool parentActive);
  void EnableCallbacks(Behaviour* b);
  void DisableCallbacks(Behaviour* b);
  void QueueStart(Behaviour* b);
  void AddToPhases(Behaviour* b);
  void RemoveFromPhases(Behaviour* b);
  void DestroyNow(Object* obj);
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CompactPhases();
  template <class Fn> void RunPhase(int phase, Fn&& call);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> phaseLists_[3];
  bool phaseDirty_ = false;
  std::vector<Behaviour*> startQueue_;
  int buildDepth_ = 0;
  std::vector<Handle> buildCreated_;   // objects created in the current build batch
  struct PendingDestroy {
    Handle handle;
    double at = 0.0;
  };
  std::vector<PendingDestroy> destroys_;
  std::unique_ptr<Routines> routines_;
};

// ---------------------------------------------------------------------------------------------
// Template definitions.

namespace detail {

enum : uint8_t { kPhaseFixed = 1, kPhaseUpdate = 2, kPhaseLate = 4 };

template <class T>
constexpr uint8_t PhasesOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    static_assert(requires { &T::Update; } && requires { &T::FixedUpdate; } &&
                      requires { &T::LateUpdate; },
                  "override Update/FixedUpdate/LateUpdate as public members");
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) m |= kPhaseFixed;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kPhaseLate;
    return m;
  }
}

template <class T>
void CollectInChildren(const Transform* t, bool includeInactive, std::vector<T*>& out, bool firstOnly);

}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned), detail::PhasesOf<T>());
  return raw;
}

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
template <class T>
void CollectInChildren(const Transform* t, bool includeInactive, std::vector<T*>& out,
                       bool firstOnly) {
  GameObject* go = t->gameObject();
  if (!includeInactive && !go->activeInHierarchy()) return;
  for (const auto& c : go->components()) {
    if (auto* p = dynamic_cast<T*>(c.get())) {
      out.push_back(p);
      if (firstOnly) return;
    }
  }
  for (Transform* child : t->children()) {
    CollectInChildren(child, includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}
}  // namespace detail

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  detail::CollectInChildren(transform_, includeInactive, out, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  detail::CollectInChildren(transform_, includeInactive, out, false);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent()) {
    if (T* p = t->gameObject()->GetComponent<T>()) return p;
  }
  return nullptr;
}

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
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  World* w = World::Current();
  if (!w) return out;
  for (const auto& go : w->objects()) {
    if (go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    }
  }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
  World* w = World::Current();
  if (!w) return nullptr;
  for (const auto& go : w->objects()) {
    if (go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    }
  }
  return nullptr;
}

}  // namespace eng
