/*
 * Gives objects their memory and their handles. Creating one takes a block from the pool for its
 * size, then the constructor registers it; destroying one retires the handle, then returns the
 * block for reuse. Pools and slot table are shared and unlocked, so both belong to one thread.
 */
#include "engine/core/object.h"

#include <array>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GS_OBJECT_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GS_OBJECT_POOLS 0
#endif
#endif
#ifndef GS_OBJECT_POOLS
#define GS_OBJECT_POOLS 1
#endif

namespace eng {

namespace {

// Size classes of 16 bytes up to kMaxPooled; each class carves blocks out of chunks and keeps
// freed blocks on a list, most recently freed first.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kChunkBytes = 16 * 1024;

// The link is stored inside the freed block itself, so the list needs no memory of its own.
struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* cursor = nullptr;  // the unused tail of the newest chunk
  char* end = nullptr;
};

struct Pools {
  std::array<SizeClass, kMaxPooled / kGranule> classes{};
  std::vector<void*> chunks;  // kept for the process
};

Pools& ThePools() {
  static Pools* pools = new Pools();  // never destroyed: objects may outlive static teardown
  return *pools;
}

// Rounds up to a class: 16 gives 0, 17 gives 1, 1024 gives 63. Size 0 would wrap around, so
// callers rule it out first.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* Object::operator new(std::size_t size) {
  if (!GS_OBJECT_POOLS || size == 0 || size > kMaxPooled) return ::operator new(size);
  Pools& pools = ThePools();
  SizeClass& sc = pools.classes[ClassOf(size)];
  if (FreeBlock* b = sc.free) {
    sc.free = b->next;
    return b;
  }
  const std::size_t block = (ClassOf(size) + 1) * kGranule;
  if (sc.cursor == nullptr || static_cast<std::size_t>(sc.end - sc.cursor) < block) {
    // At the present limits kChunkBytes wins: 1024 * 8 is 8192, below 16384.
    const std::size_t bytes = block * 8 > kChunkBytes ? block * 8 : kChunkBytes;
    char* chunk = static_cast<char*>(::operator new(bytes));
    pools.chunks.push_back(chunk);
    sc.cursor = chunk;
    sc.end = chunk + bytes;
  }
  void* p = sc.cursor;
  sc.cursor += block;
  return p;
}

// The size has to match the one given to new, or the block would join the wrong class. The virtual
// destructor supplies the real type's size.
void Object::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!GS_OBJECT_POOLS || size == 0 || size > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  SizeClass& sc = ThePools().classes[ClassOf(size)];
  auto* b = static_cast<FreeBlock*>(p);
  b->next = sc.free;
  sc.free = b;
}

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
  // A stale handle stops here, so a slot cannot be freed twice.
  if (s.generation != h.generation) return;
  s.object = nullptr;
  // Handle {5, 3} stops matching once slot 5 moves to generation 4.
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

// The base destructor runs last, so the handle still resolves while derived destructors run.
Object::~Object() { detail::Registry().Remove(handle_); }

}  // namespace eng
