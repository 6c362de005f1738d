// game/core: Singleton::Singleton<T>, the base of components that exist once per scene or process.
//
// Contract
// - `class Foo : public Singleton::Singleton<Foo>` gives Foo a static Instance():
//   1. the registered instance, if it is still alive (a destroyed instance reads as absent: the
//      registration is an eng::Ref, so the next call searches again);
//   2. else the first active Foo in the loaded scenes, which is registered;
//   3. else a new object "[Singleton] Foo" with a Foo on it (logged), registered at once even
//      when it is created inside a scene build (its Awake then runs after the build).
//   While applicationIsQuitting is set, step 3 logs a warning and returns null instead.
// - IsInstanceNull() answers whether no live instance is registered; it never creates one.
// - Creation (Awake, sealed): the first copy registers itself; a later copy on another object
//   sets m_IsDestroyed, destroys its own game object (end of frame) and does nothing else.
//   Otherwise DontDestroyLoad moves the object to the root and keeps it across scene loads, and
//   then OnAwakeEvent() runs for the subclass's own creation work.
// - Start, OnDisable and OnDestroy do nothing here; a subclass that overrides Start calls
//   the base first. Inside the subclass the name `Singleton` means this base class (not the
//   namespace), so the call is written `Singleton::Start();` (or, spelled out in full,
//   `::Singleton::Singleton<Foo>::Start();`).
// - Main thread only.
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/find.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"

namespace Singleton {

namespace detail {
// The class name without its namespaces ("Gorgostomp::StorageManager" -> "StorageManager").
std::string ShortTypeName(const std::type_info& type);
}  // namespace detail

// Carries the creation handler every single-instance component runs.
template <class T>
class SingletonBase : public eng::MonoBehaviour {
 public:
  void Awake() override {}
};

class ISingelton {
 public:
  virtual ~ISingelton() = default;
  virtual bool IsSingletonLogsEnabled() const = 0;
  virtual void SetIsSingletonLogsEnabled(bool value) = 0;
};

template <class T>
class Singleton : public SingletonBase<T>, public ISingelton {
 public:
  static inline eng::Ref<T> s_Instance;
  static inline std::mutex _lock;  // reserved; nothing locks it
  static inline bool applicationIsQuittingFlag = false;
  static inline bool applicationIsQuitting = false;

  bool DontDestroyLoad = false;
  bool m_IsSingletonLogsEnabled = false;
  std::string emptyTitle;
  bool m_IsDestroyed = false;

  static T* Instance();
  static bool IsInstanceNull() { return !s_Instance; }

  // Keeps the object (moved to the root) alive across scene loads.
  void setDontDestroyOnLoad();

  void Awake() final;
  bool IsSingletonLogsEnabled() const override { return m_IsSingletonLogsEnabled; }
  void SetIsSingletonLogsEnabled(bool value) override { m_IsSingletonLogsEnabled = value; }
  // The subclass's creation-time work; runs only on the copy that stays.
  virtual void OnAwakeEvent() {}
  void Start() override {}
  void OnDisable() override {}
  void OnDestroy() override {}

  static std::string TypeName() { return detail::ShortTypeName(typeid(T)); }
};

template <class T>
T* Singleton<T>::Instance() {
  if (T* existing = s_Instance.get()) return existing;
  T* found = eng::FindObjectOfType<T>();
  if (!found) {
    if (applicationIsQuitting && eng::Application::isPlaying) {
      eng::Log::Warn("[Singleton] IsQuitting Instance '" + TypeName() + "' is null, returning.");
      return nullptr;
    }
    eng::GameObject* go = eng::GameObject::Create();
    T* created = go->AddComponent<T>();
    // Outside a build Awake has registered it already; inside one it runs when the build ends.
    if (!s_Instance) s_Instance = created;
    go->name = "[Singleton] " + TypeName();
    eng::Log::Info("[Singleton] An instance of '" + TypeName() + "' was created: " + go->name +
                   " (GameObject)");
    return s_Instance.get();
  }
  s_Instance = found;
  if (found->IsSingletonLogsEnabled()) {
    eng::Log::Info("[Singleton] Found instance of '" + TypeName() + "': " + found->name());
  }
  return found;
}

template <class T>
void Singleton<T>::setDontDestroyOnLoad() {
  DontDestroyLoad = true;
  this->transform()->SetParent(nullptr);
  eng::Object::DontDestroyOnLoad(this->gameObject());
}

template <class T>
void Singleton<T>::Awake() {
  T* self = static_cast<T*>(this);
  if (!s_Instance) {
    s_Instance = self;
  } else if (s_Instance.get() != self) {
    m_IsDestroyed = true;
    eng::Object::Destroy(this->gameObject());
    return;
  }
  if (DontDestroyLoad) setDontDestroyOnLoad();
  OnAwakeEvent();
}

}  // namespace Singleton
