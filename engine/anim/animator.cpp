/*
 * Keeps an animator's parameters, pending triggers and current state in plain containers. Calls
 * that set a parameter or trigger or switch the state first go through Record, which logs them
 * with the game time. SetTrigger, Play and CrossFade then share EnterState, which turns a fraction
 * of the state's length into seconds. Update empties the pending triggers and moves that time on.
 * Set a state's length before entering it, because EnterState uses the length known at that
 * moment.
 */
#include <algorithm>

#include "engine/anim/anim.h"

namespace eng {

Animator::Animator() {
  history_.reserve(32);
  triggers_.reserve(4);
}

void Animator::Record(AnimatorCallKind kind, std::string_view name, float value) {
  // At 256 entries the oldest 64 go, leaving 192, and the push below makes 193, so the history
  // never exceeds kHistoryLimit.
  if (history_.size() >= kHistoryLimit) {
    // Drop the oldest quarter at once so recording stays cheap.
    history_.erase(history_.begin(), history_.begin() + kHistoryLimit / 4);
  }
  history_.push_back({kind, std::string(name), value, Time::timeAsDouble});
}

void Animator::EnterState(std::string_view state, float normalizedTime) {
  state_ = std::string(state);
  float length = 1.0f;
  if (auto it = stateLengths_.find(state); it != stateLengths_.end()) length = it->second;
  stateTime_ = std::max(0.0f, normalizedTime) * length;
}

void Animator::SetTrigger(std::string_view name) {
  Record(AnimatorCallKind::Trigger, name, 1.0f);
  lastTrigger_ = std::string(name);
  // A name is pending at most once, but setting it again still restarts its state from 0.
  if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) {
    triggers_.emplace_back(name);
  }
  auto it = triggerStates_.find(name);
  EnterState(it == triggerStates_.end() ? name : std::string_view(it->second), 0.0f);
}

void Animator::ResetTrigger(std::string_view name) {
  Record(AnimatorCallKind::ResetTrigger, name, 0.0f);
  // Only the pending mark is withdrawn; the state that the trigger entered stays current.
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::SetBool(std::string_view name, bool value) {
  Record(AnimatorCallKind::Bool, name, value ? 1.0f : 0.0f);
  bools_.insert_or_assign(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
  Record(AnimatorCallKind::Float, name, value);
  floats_.insert_or_assign(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::SetInteger(std::string_view name, int value) {
  // The history holds floats, so integers beyond 2^24 may be rounded there; ints_ keeps the exact
  // value.
  Record(AnimatorCallKind::Integer, name, static_cast<float>(value));
  ints_.insert_or_assign(std::string(name), value);
}

int Animator::GetInteger(std::string_view name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::Play(std::string_view stateName, int /*layer*/, float normalizedTime) {
  Record(AnimatorCallKind::Play, stateName, normalizedTime);
  EnterState(stateName, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration,
                         int /*layer*/, float normalizedTimeOffset) {
  Record(AnimatorCallKind::CrossFade, stateName, normalizedTransitionDuration);
  EnterState(stateName, normalizedTimeOffset);
}

void Animator::SetStateForTrigger(std::string_view trigger, std::string_view state) {
  triggerStates_.insert_or_assign(std::string(trigger), std::string(state));
}

void Animator::SetStateLength(std::string_view state, float seconds) {
  // The floor keeps normalizedTime() from dividing by zero.
  stateLengths_.insert_or_assign(std::string(state), std::max(1e-6f, seconds));
}

float Animator::normalizedTime() const {
  float length = 1.0f;
  if (auto it = stateLengths_.find(state_); it != stateLengths_.end()) length = it->second;
  return stateTime_ / length;
}

void Animator::Update() {
  triggers_.clear();  // consumed by the transitions they started
  float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime
                                                            : Time::deltaTime;
  // The time is not wrapped at the state's length, so normalizedTime() can pass 1. A negative
  // speed holds it still.
  stateTime_ += dt * std::max(0.0f, speed);
}

}  // namespace eng
