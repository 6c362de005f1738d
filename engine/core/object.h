// Part of engine/core (include "engine/core/core.h"): objects and generation-checked handles.
//
// Every engine object (game objects and components) registers in one slot table and gets a
// Handle {index, generation}. Destroying the object bumps the slot's generation, so every Ref<T>
// made from it reads as null from then on. Refs are the only way to hold on to an object across
// frames: they never dangle. Index 0 is never used, so a zero Handle is the null handle.
//
// Objects are allocated from pools by size (main thread only, like the rest of the world): the
// objects made together sit together in memory, so a phase's calls walk dense memory. Pooled
// memory is reused for later objects and kept for the process. Sanitizer builds use the
// global heap instead, so use-after-free stays visible.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object;

namespace detail {

// The slot table. Lives for the process; slots are reused with a bumped generation.
class ObjectRegistry {
 public:
  Handle Add(Object* obj);
  void Remove(Handle h);
  Object* Get(Handle h) const {
    if (h.index == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.object : nullptr;
  }
  size_t liveCount() const { return live_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(1);
  uint32_t freeHead_ = 0;
  size_t live_ = 0;
};

ObjectRegistry& Registry();

}  // namespace detail

// Base of everything the engine can destroy and hand out Refs to.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  Handle handle() const { return handle_; }
  int GetInstanceID() const { return static_cast<int>(handle_.index); }

  // Destroys a game object (with its children and components) or a single component at the end
  // of this frame, or `delaySeconds` of scaled time later. Destroying null or twice is harmless.
  static void Destroy(Object* obj, float delaySeconds = 0.0f);
  // Keeps a root game object (or the object a component sits on) alive across scene loads.
  static void DontDestroyOnLoad(Object* obj);

  // True once Destroy has been called; the object is still usable until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t al) { return ::operator new(size, al); }
  static void operator delete(void* p, std::size_t size, std::align_val_t al) noexcept {
    ::operator delete(p, size, al);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 protected:
  Object();

 private:
  friend class World;
  Handle handle_;
  bool destroyRequested_ = false;
};

// A generation-checked reference. Reads as null once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) : handle_(obj ? static_cast<const Object*>(obj)->handle() : Handle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return static_cast<T*>(detail::Registry().Get(handle_)); }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing a null or destroyed Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  Handle handle() const { return handle_; }
  void reset() { handle_ = {}; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  Handle handle_;
};

}  // namespace eng
