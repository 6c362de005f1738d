/*
 * Turns pointer, key and text events into per-frame input state: touches, held keys with press and
 * release edges, typed text and two smoothed axes. Each Poll makes one frame: it clears the
 * previous edges, gathers the events held back earlier and those of the backend, passes them to
 * Apply, then rebuilds the touch list and steps the axes. An event that would hide an earlier
 * change to the same finger or key goes to held_ and is tried again at the next Poll. The Input
 * statics read the current system through g_input and return neutral values when there is none.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/core.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Key names.

namespace {

struct KeyName {
  std::string name;
  KeyCode key;
};

// Built on first use and never changed afterwards, so the string_views KeyCodeName returns into it
// stay valid. Both lookups scan it in order and take the first match.
const std::vector<KeyName>& KeyNames() {
  static const std::vector<KeyName> names = [] {
    std::vector<KeyName> v = {
        {"None", KeyCode::None},           {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},             {"Return", KeyCode::Return},
        {"Escape", KeyCode::Escape},       {"Space", KeyCode::Space},
        {"Delete", KeyCode::Delete},       {"UpArrow", KeyCode::UpArrow},
        {"DownArrow", KeyCode::DownArrow}, {"RightArrow", KeyCode::RightArrow},
        {"LeftArrow", KeyCode::LeftArrow}, {"RightShift", KeyCode::RightShift},
        {"LeftShift", KeyCode::LeftShift}, {"RightControl", KeyCode::RightControl},
        {"LeftControl", KeyCode::LeftControl}, {"RightAlt", KeyCode::RightAlt},
        {"LeftAlt", KeyCode::LeftAlt},     {"Mouse0", KeyCode::Mouse0},
        {"Mouse1", KeyCode::Mouse1},       {"Mouse2", KeyCode::Mouse2},
    };
    // The three loops rely on KeyCode numbering each group without gaps: Alpha0 is 48, F1 is 282
    // and F12 is 293.
    for (int i = 0; i < 10; ++i) {
      v.push_back({"Alpha" + std::to_string(i), static_cast<KeyCode>(48 + i)});
    }
    for (int i = 0; i < 26; ++i) {
      // The name is upper case but the code is the lower-case ASCII value: "A" maps to 97, "Z" to
      // 122.
      v.push_back({std::string(1, static_cast<char>('A' + i)), static_cast<KeyCode>(97 + i)});
    }
    for (int i = 0; i < 12; ++i) {
      v.push_back({"F" + std::to_string(i + 1), static_cast<KeyCode>(282 + i)});
    }
    return v;
  }();
  return names;
}

InputSystem* g_input = nullptr;

int Slot(KeyCode k) { return static_cast<int>(k); }

// Moves a smoothed axis toward its target at 3 units per second, so a full press takes a third of
// a second. A reversal first drops to zero: from 0.6 with target -1 and dt 0.1 the result is -0.3,
// not 0.3. With no target the value drifts back to zero at the same rate.
float StepAxis(float value, float target, float dt) {
  constexpr float kSensitivity = 3.0f;
  constexpr float kGravity = 3.0f;
  if (target != 0.0f) {
    if (value != 0.0f && (value > 0.0f) != (target > 0.0f)) value = 0.0f;  // snap
    return Mathf::MoveTowards(value, target, kSensitivity * dt);
  }
  return Mathf::MoveTowards(value, 0.0f, kGravity * dt);
}

bool Contains(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// The match is case-sensitive. An unknown name gives None, the same result as the name "None".
KeyCode KeyCodeFromName(std::string_view name) {
  for (const KeyName& k : KeyNames()) {
    if (k.name == name) return k.key;
  }
  return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
  for (const KeyName& k : KeyNames()) {
    if (k.key == key) return k.name;
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// InputSystem.

// The newest InputSystem is Current(); destroying it restores the one before, so a test can
// stack its own over the engine's.
InputSystem::InputSystem() : previous_(g_input) { g_input = this; }

// Systems must be destroyed newest first: previous_ is a plain pointer, and only the current
// system hands g_input back.
InputSystem::~InputSystem() {
  if (g_input == this) g_input = previous_;
}

InputSystem* InputSystem::Current() { return g_input; }

void InputSystem::SetBackend(std::unique_ptr<InputBackend> backend) {
  backend_ = std::move(backend);
}

// Only sets a flag. The next Poll does the work, so that the cancels and key releases show up as
// ordinary edges for one whole frame.
void InputSystem::Reset() { resetPending_ = true; }

// Clears the smoothed values only. Keys stay held, so raw axes are unaffected and the smoothed
// ones build up again from zero at the next Poll.
void InputSystem::ResetAxes() {
  horizontal_ = 0.0f;
  vertical_ = 0.0f;
}

InputSystem::Finger* InputSystem::FindFinger(int id) {
  for (Finger& f : fingers_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

bool InputSystem::key(KeyCode k) const {
  int i = Slot(k);
  return i > 0 && i < kKeySlots && keys_[i];
}
bool InputSystem::keyDown(KeyCode k) const {
  int i = Slot(k);
  return i > 0 && i < kKeySlots && down_[i];
}
bool InputSystem::keyUp(KeyCode k) const {
  int i = Slot(k);
  return i > 0 && i < kKeySlots && up_[i];
}
bool InputSystem::anyKey() const {
  return std::any_of(std::begin(keys_), std::end(keys_), [](bool b) { return b; });
}

// Records an edge only when the state really changes, so a repeated down for a held key leaves
// down_ and text_ alone. Backspace and Return also add their control character to the frame's
// text.
void InputSystem::SetKey(KeyCode k, bool down) {
  const int i = Slot(k);
  if (i <= 0 || i >= kKeySlots) return;
  if (down && !keys_[i]) {
    keys_[i] = true;
    down_[i] = true;
    anyDown_ = true;
    if (k == KeyCode::Backspace) text_ += '\b';
    if (k == KeyCode::Return) text_ += '\n';
  } else if (!down && keys_[i]) {
    keys_[i] = false;
    up_[i] = true;
  }
}

// Applies one event, or returns false when it must wait for the next Poll (see the contract).
bool InputSystem::Apply(const InputEvent& e, std::vector<int>& edgedFingers,
                        std::vector<int>& movedFingers, std::vector<int>& edgedKeys) {
  switch (e.type) {
    case InputEvent::PointerDown: {
      // One press or lift per finger per frame: a down in the same Poll as this finger's lift
      // would replace the finger before its Ended phase was reported.
      if (Contains(edgedFingers, e.fingerId)) return false;
      Finger* f = FindFinger(e.fingerId);
      if (f && !f->ended && !f->canceled) {  // already down: a down without an up moves it
        if (f->position != e.position) movedFingers.push_back(e.fingerId);
        f->position = e.position;
      } else {
        if (f) fingers_.erase(fingers_.begin() + (f - fingers_.data()));
        Finger n;
        n.id = e.fingerId;
        n.position = n.lastPosition = n.downPosition = e.position;
        n.lastSeen = pollTime_;
        n.began = true;
        constexpr double kTapWindow = 0.3;
        constexpr float kTapRadius = 40.0f;
        // Taps are timed from the last lift to this press, both by poll time. After a first tap
        // lifted at 1.00 s, a press at 1.25 s and 20 units away gets tapCount 2; at 1.35 s it
        // starts again at 1.
        const bool repeat = pollTime_ - lastTap_.time <= kTapWindow &&
                            Vector2::Distance(e.position, lastTap_.position) <= kTapRadius;
        n.tapCount = repeat ? lastTap_.count + 1 : 1;
        fingers_.push_back(n);
        edgedFingers.push_back(e.fingerId);
      }
      if (e.fingerId == 0) {
        mouse_ = e.position;
        SetKey(KeyCode::Mouse0, true);
      }
      return true;
    }
    case InputEvent::PointerMove: {
      Finger* f = FindFinger(e.fingerId);
      const bool live = f && !f->ended && !f->canceled;
      if (live && f->began) return false;  // show Began alone first
      // Set after the wait check, so a held-back move does not shift the mouse early. A move with
      // no finger down still gets here, which lets a hovering pointer update the mouse position.
      if (e.fingerId == 0) mouse_ = e.position;
      if (live) {
        // Compared with the position at the end of the previous frame, so several moves merge into
        // one: from x = 0, moves to 3 and then 8 report a single delta of 8.
        if (e.position != f->lastPosition) movedFingers.push_back(e.fingerId);
        f->position = e.position;
      }
      return true;
    }
    case InputEvent::PointerUp: {
      // A lift waits until the frame after a press or move, so that Began and Moved are each seen
      // before Ended.
      if (Contains(edgedFingers, e.fingerId) || Contains(movedFingers, e.fingerId)) return false;
      Finger* f = FindFinger(e.fingerId);
      if (f && !f->ended && !f->canceled) {
        if (e.position != f->lastPosition) {
          // The lift moved the finger: show the move this frame and the lift the next.
          f->position = e.position;
          movedFingers.push_back(e.fingerId);
          if (e.fingerId == 0) mouse_ = e.position;
          // The lift is tried again at the next Poll, where lastPosition has caught up with this
          // position, the comparison above is equal and the finger ends with a zero delta.
          return false;
        }
        f->ended = true;
        lastTap_ = {e.position, pollTime_, f->tapCount};
        edgedFingers.push_back(e.fingerId);
      }
      if (e.fingerId == 0) {
        mouse_ = e.position;
        SetKey(KeyCode::Mouse0, false);
      }
      return true;
    }
    case InputEvent::PointerCancel: {
      if (Finger* f = FindFinger(e.fingerId); f && !f->ended) f->canceled = true;
      if (e.fingerId == 0) SetKey(KeyCode::Mouse0, false);
      // Marks the finger as changed even if it was unknown, so a new press with this id waits for
      // the next frame.
      edgedFingers.push_back(e.fingerId);
      return true;
    }
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: {
      const int k = Slot(e.key);
      // A key changes at most once per frame. A down and up that arrive together give keyDown in
      // this frame and keyUp in the next.
      if (Contains(edgedKeys, k)) return false;
      const bool down = e.type == InputEvent::KeyDown;
      if (k > 0 && k < kKeySlots && keys_[k] != down) {
        SetKey(e.key, down);
        edgedKeys.push_back(k);
      }
      return true;
    }
    case InputEvent::Text:
      text_ += e.text;
      return true;
  }
  return true;
}

// Builds one frame of input. The order matters: old edges are cleared before events are applied,
// and touches and axes are computed after, from the final finger and key state.
void InputSystem::Poll(double time) {
  double dt = 0.0;
  if (lastPoll_ >= 0.0) {
    // Only the axes use dt. A long stall counts as at most maximumDeltaTime, and a clock that goes
    // backwards gives 0; lastPoll_ never moves back either.
    dt = std::clamp(time - lastPoll_, 0.0, static_cast<double>(Time::maximumDeltaTime));
  }
  if (time > lastPoll_) lastPoll_ = time;
  pollTime_ = time;

  // Last frame's lifted fingers are gone; edges and text start empty.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [](const Finger& f) { return f.ended || f.canceled; }),
                 fingers_.end());
  for (Finger& f : fingers_) {
    f.lastPosition = f.position;
    f.began = false;
  }
  std::memset(down_, 0, sizeof(down_));
  std::memset(up_, 0, sizeof(up_));
  anyDown_ = false;
  text_.clear();

  frame_.clear();
  // A reset is carried out as made-up events: a cancel for each finger still down and a release
  // for each held key. They go in ahead of the backend's events, while events held from earlier
  // frames are dropped.
  if (resetPending_) {
    resetPending_ = false;
    for (const Finger& f : fingers_) {
      InputEvent e;
      e.type = InputEvent::PointerCancel;
      e.fingerId = f.id;
      frame_.push_back(e);
    }
    for (int k = 1; k < kKeySlots; ++k) {
      // The cancel of finger 0 already releases Mouse0.
      if (!keys_[k] || (k == Slot(KeyCode::Mouse0) && FindFinger(0))) continue;
      InputEvent e;
      e.type = InputEvent::KeyUp;
      e.key = static_cast<KeyCode>(k);
      frame_.push_back(e);
    }
    held_.clear();
    ResetAxes();
  }
  // Held events go before new ones, so each finger and key sees its events in the order they
  // arrived.
  frame_.insert(frame_.end(), std::make_move_iterator(held_.begin()),
                std::make_move_iterator(held_.end()));
  held_.clear();
  if (backend_) backend_->Collect(time, frame_);

  std::vector<int> edgedFingers, movedFingers, edgedKeys, waitingFingers, waitingKeys;
  for (InputEvent& e : frame_) {
    const bool isKey = e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp;
    const bool isPointer = !isKey && e.type != InputEvent::Text;
    // Fingers and keys wait in separate lists because their numbers overlap: finger 97 must not
    // block the A key.
    std::vector<int>& waiting = isKey ? waitingKeys : waitingFingers;
    const int id = isKey ? Slot(e.key) : e.fingerId;
    // Once one event of a finger or key waits, its later ones wait too, or they would overtake it.
    // A down, up and down of one finger in a single batch thus spread over three frames. Text
    // never waits.
    if ((isKey || isPointer) && Contains(waiting, id)) {
      held_.push_back(std::move(e));
      continue;
    }
    if (!Apply(e, edgedFingers, movedFingers, edgedKeys)) {
      waiting.push_back(id);
      held_.push_back(std::move(e));
    }
  }
  if (held_.size() > kMaxHeld) {
    Log::Warn("Input: " + std::to_string(held_.size() - kMaxHeld) +
              " input events dropped (more than one press per frame for too long)");
    // Drops the oldest events and keeps the newest kMaxHeld in order.
    held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(kMaxHeld));
  }

  touches_.clear();
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.rawPosition = f.downPosition;
    t.tapCount = f.tapCount;
    // A new touch keeps Touch's default deltas, since it has no earlier frame to compare with.
    if (f.began) {
      t.phase = TouchPhase::Began;
    } else {
      t.deltaPosition = f.position - f.lastPosition;
      t.deltaTime = static_cast<float>(time - f.lastSeen);
      t.phase = f.canceled ? TouchPhase::Canceled
                : f.ended  ? TouchPhase::Ended
                : f.position != f.lastPosition ? TouchPhase::Moved
                                               : TouchPhase::Stationary;
    }
    f.lastSeen = time;
    touches_.push_back(t);
  }

  UpdateAxes(static_cast<float>(dt));
}

// Opposite keys held together cancel to a target of 0, so the axis drifts back to the centre.
void InputSystem::UpdateAxes(float dt) {
  auto held = [this](KeyCode a, KeyCode b) { return key(a) || key(b); };
  const float h = (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
                  (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
  const float v = (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
                  (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
  horizontal_ = StepAxis(horizontal_, h, dt);
  vertical_ = StepAxis(vertical_, v, dt);
}

// The raw value comes straight from the held keys and is -1, 0 or 1; the smoothed one is as of the
// last Poll.
float InputSystem::axis(std::string_view name, bool raw) const {
  auto rawOf = [this](KeyCode pa, KeyCode pb, KeyCode na, KeyCode nb) {
    return (key(pa) || key(pb) ? 1.0f : 0.0f) - (key(na) || key(nb) ? 1.0f : 0.0f);
  };
  if (name == "Horizontal") {
    return raw ? rawOf(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A)
               : horizontal_;
  }
  if (name == "Vertical") {
    return raw ? rawOf(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S) : vertical_;
  }
  // insert reports true only for a name not seen before, so each unknown axis is logged once per
  // system, not once per call.
  if (warnedAxes_.insert(std::string(name)).second) {
    Log::Warn("Input: unknown axis \"" + std::string(name) + "\" (Horizontal and Vertical exist)");
  }
  return 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Input statics.

int Input::touchCount() { return g_input ? static_cast<int>(g_input->touches().size()) : 0; }

Touch Input::GetTouch(int index) {
  if (!g_input || index < 0 || index >= static_cast<int>(g_input->touches().size())) {
    Log::Error("Input.GetTouch: index " + std::to_string(index) + " out of range (" +
               std::to_string(touchCount()) + " touches)");
    return Touch{};
  }
  return g_input->touches()[static_cast<size_t>(index)];
}

// The static empty vector gives callers a valid reference when no system exists. Otherwise the
// reference is to the live list, which the next Poll rebuilds; copy a Touch to keep it.
const std::vector<Touch>& Input::touches() {
  static const std::vector<Touch> none;
  return g_input ? g_input->touches() : none;
}

bool Input::touchSupported() { return g_input && g_input->touchSupported; }

namespace {
// Relies on Mouse0, Mouse1 and Mouse2 having consecutive codes. Other button numbers become None.
KeyCode MouseKey(int button) {
  return button >= 0 && button <= 2 ? static_cast<KeyCode>(Slot(KeyCode::Mouse0) + button)
                                    : KeyCode::None;
}
}  // namespace

bool Input::GetMouseButton(int b) { return g_input && g_input->key(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return g_input && g_input->keyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return g_input && g_input->keyUp(MouseKey(b)); }

Vector3 Input::mousePosition() {
  return g_input ? Vector3(g_input->mousePosition()) : Vector3::zero();
}

bool Input::GetKey(KeyCode k) { return g_input && g_input->key(k); }
bool Input::GetKeyDown(KeyCode k) { return g_input && g_input->keyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return g_input && g_input->keyUp(k); }
bool Input::anyKey() { return g_input && g_input->anyKey(); }
bool Input::anyKeyDown() { return g_input && g_input->anyKeyDown(); }
std::string Input::inputString() { return g_input ? g_input->inputString() : std::string(); }
float Input::GetAxis(std::string_view a) { return g_input ? g_input->axis(a, false) : 0.0f; }
float Input::GetAxisRaw(std::string_view a) { return g_input ? g_input->axis(a, true) : 0.0f; }

void Input::ResetInputAxes() {
  if (g_input) g_input->ResetAxes();
}

}  // namespace eng
