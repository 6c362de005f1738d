/*
 * Keeps a path's authored curve, transform and spacing together and tells subscribers when one
 * changes. Setters store the new value first and raise the event last, so a handler that asks for
 * the path already sees the change. Curve and spacing changes only mark the samples stale, and
 * path() resamples on demand. PathCreator pushes the object's transform through the same setter
 * before it reads the path.
 */
#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/path/path.h"

namespace eng {

int PathChangedEvent::Subscribe(std::function<void()> handler) {
  if (!handler) {
    Log::Warn("PathChangedEvent: ignoring an empty handler");
    return 0;
  }
  int id = nextId_++;
  entries_.push_back({id, std::move(handler)});
  return id;
}

void PathChangedEvent::Unsubscribe(int id) {
  // An entry cleared during a raise keeps its id until compaction, so the handler test makes a
  // second unsubscribe do nothing.
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [id](const Entry& e) { return e.id == id && e.handler; });
  if (it == entries_.end()) return;
  if (raising_ > 0) {
    // The raise loop walks the list by index; clear now, compact when the raise ends.
    it->handler = nullptr;
  } else {
    entries_.erase(it);
  }
}

int PathChangedEvent::subscriberCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const Entry& e) { return bool(e.handler); }));
}

void PathChangedEvent::Raise() {
  ++raising_;
  // Entries are never erased while a raise runs, so indices below this count stay valid even if
  // handlers unsubscribe.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!entries_[i].handler) continue;
    // A copy, because the handler may subscribe and so move the list it lives in.
    std::function<void()> handler = entries_[i].handler;
    handler();
  }
  // Only the outermost raise compacts; a nested one would shift entries under the loop still
  // running.
  if (--raising_ == 0) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handler; }),
        entries_.end());
  }
}

void PathData::SetBezierPath(BezierPath bezier) {
  bezier_ = std::move(bezier);
  dirty_ = true;
  OnPathChanged.Raise();
}

void PathData::SetTransform(Vector3 position, Quaternion rotation, Vector3 scale) {
  if (position == position_ && rotation == rotation_ && scale == scale_) return;
  position_ = position;
  rotation_ = rotation;
  scale_ = scale;
  // Moving the path keeps its samples; only the world-space copy is redone.
  if (!dirty_) vertex_.SetTransform(position_, rotation_, scale_);
  OnPathChanged.Raise();
}

void PathData::SetVertexSpacing(float spacing) {
  // Written as a negation so that NaN is rejected too.
  if (!(spacing > 0.0f)) {
    Log::Warn("PathData: vertex spacing must be positive; keeping " + std::to_string(spacing_));
    return;
  }
  if (spacing == spacing_) return;
  spacing_ = spacing;
  dirty_ = true;
  OnPathChanged.Raise();
}

const VertexPath& PathData::path() {
  if (dirty_) {
    vertex_ = VertexPath(bezier_, spacing_);
    // A newly built vertex path has the identity transform, so the stored one must be applied
    // again.
    vertex_.SetTransform(position_, rotation_, scale_);
    dirty_ = false;
  }
  return vertex_;
}

const VertexPath& PathCreator::path() {
  const Transform* t = transform();
  data_.SetTransform(t->position(), t->rotation(), t->lossyScale());
  return data_.path();
}

}  // namespace eng
