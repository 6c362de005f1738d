// Part of engine/core (include "engine/core/core.h"): the parameterless event.
//
//   GameManager::OnGameStart.Add(this, &Player::HandleStart);
//   GameManager::OnGameStart.Remove(this, &Player::HandleStart);
//   GameManager::OnGameStart.Invoke();
//
// - Handlers run in subscription order. Invoking with no handlers does nothing.
// - Removing a handler during Invoke is safe: a removed handler that has not run yet does not run.
//   Handlers added during Invoke first run on the next Invoke.
// - A handler whose object is an engine Object that has been destroyed is skipped and dropped.
// - Adding the same (object, member) twice subscribes it twice, as with C# delegates; Remove takes
//   the last one off.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Event {
 public:
  template <class T>
  void Add(T* obj, void (T::*method)()) {
    Entry e;
    e.obj = obj;
    if constexpr (std::is_base_of_v<Object, T>) e.owner = static_cast<const Object*>(obj)->handle();
    static_assert(sizeof(method) <= sizeof(e.key), "member pointer too large");
    std::memcpy(e.key, &method, sizeof(method));
    e.keySize = sizeof(method);
    e.call = [obj, method] { (obj->*method)(); };
    entries_.push_back(std::move(e));
  }
  template <class T>
  void Remove(T* obj, void (T::*method)()) {
    for (size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.live && e.obj == obj && e.keySize == sizeof(method) &&
          std::memcmp(e.key, &method, sizeof(method)) == 0) {
        Kill(i);
        return;
      }
    }
  }
  // A free-standing handler; the returned id removes it.
  uint64_t Add(std::function<void()> fn);
  void Remove(uint64_t id);
  // Drops every handler of this object (handy in OnDestroy).
  void RemoveAll(const void* obj);
  void Clear();

  void Invoke();
  void operator()() { Invoke(); }
  size_t count() const;

 private:
  struct Entry {
    const void* obj = nullptr;
    Handle owner;           // set when obj is an engine Object
    char key[16] = {};
    size_t keySize = 0;
    uint64_t id = 0;
    bool live = true;
    std::function<void()> call;
  };
  void Kill(size_t i);
  void Compact();

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;         // nesting of Invoke
  bool dirty_ = false;    // entries were killed while invoking
};

}  // namespace eng
