#include "engine/core/object.h"

namespace eng {

namespace detail {

Handle ObjectRegistry::Add(Object* obj) {
  uint32_t index;
  if (freeHead_ != 0) {
    index = freeHead_;
    freeHead_ = slots_[index].nextFree;
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.object = obj;
  s.nextFree = 0;
  ++live_;
  return {index, s.generation};
}

void ObjectRegistry::Remove(Handle h) {
  if (h.index == 0 || h.index >= slots_.size()) return;
  Slot& s = slots_[h.index];
  if (s.generation != h.generation) return;
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // never hand out generation 0
  s.nextFree = freeHead_;
  freeHead_ = h.index;
  --live_;
}

ObjectRegistry& Registry() {
  static ObjectRegistry registry;
  return registry;
}

}  // namespace detail

Object::Object() : handle_(detail::Registry().Add(this)) {}

Object::~Object() { detail::Registry().Remove(handle_); }

}  // namespace eng
