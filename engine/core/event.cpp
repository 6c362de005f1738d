#include "engine/core/event.h"

#include <algorithm>

namespace eng {

uint64_t Event::Add(std::function<void()> fn) {
  Entry e;
  e.id = nextId_++;
  e.call = std::move(fn);
  entries_.push_back(std::move(e));
  return entries_.back().id;
}

void Event::Remove(uint64_t id) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].live && entries_[i].id == id) {
      Kill(i);
      return;
    }
  }
}

void Event::RemoveAll(const void* obj) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].live && entries_[i].obj == obj) Kill(i);
}

void Event::Clear() {
  for (size_t i = 0; i < entries_.size(); ++i) Kill(i);
}

size_t Event::count() const {
  size_t n = 0;
  for (const auto& e : entries_) n += e.live ? 1 : 0;
  return n;
}

void Event::Kill(size_t i) {
  entries_[i].live = false;
  if (depth_ > 0) {
    dirty_ = true;  // the vector is being walked; compact when the outermost Invoke ends
  } else {
    Compact();
  }
}

void Event::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return !e.live; }),
                 entries_.end());
  dirty_ = false;
}

void Event::Invoke() {
  ++depth_;
  size_t n = entries_.size();  // handlers added during this call wait for the next one
  for (size_t i = 0; i < n; ++i) {
    if (!entries_[i].live) continue;
    if (entries_[i].owner && !detail::Registry().Get(entries_[i].owner)) {
      Kill(i);
      continue;
    }
    // Copy: the handler may add handlers and reallocate the vector.
    std::function<void()> call = entries_[i].call;
    call();
  }
  if (--depth_ == 0 && dirty_) Compact();
}

}  // namespace eng
