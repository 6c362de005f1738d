// engine/input: touches, mouse, keys and axes with the familiar Input statics, fed by a backend.
//
// Contract
// - InputSystem holds this frame's input. The engine owns one (InputSystem::Current()) and calls
//   Poll(time) once per frame with the frame's unscaled time in seconds. Poll takes the raw
//   events of the backend (plus those held back from the last Poll) and computes the state the
//   Input statics read during the frame. Without an InputSystem, Input reads as "nothing held".
// - Positions are pixels with the origin at the bottom-left of the screen.
// - Pointer events with fingerId 0 also drive mouse button 0 (KeyCode::Mouse0) and
//   mousePosition, as the original engine's touch/mouse simulation does; other fingers are
//   touches only. Mouse buttons 1 and 2 arrive as key events with KeyCode::Mouse1/Mouse2.
// - Touch phases: Began on the frame a finger goes down; then Moved when its position changed
//   since the last Poll (deltaPosition = the change), else Stationary; Ended on the frame it
//   goes up; the touch is gone the frame after. Canceled when input is reset (focus loss).
// - Every press shows for at least one frame: when one Poll holds a down and an up of the same
//   finger or key, the up (and what follows for that finger or key) waits for the next Poll.
//   Likewise a finger that went down waits a frame before it moves, and a finger that moved
//   waits a frame before it lifts, so a quick swipe still shows Began, Moved, Ended.
// - Keys: GetKey while held, GetKeyDown/GetKeyUp on the frame of the change; key repeats are
//   ignored. anyKey/anyKeyDown count keys and mouse buttons. inputString holds this frame's text,
//   with '\b' for Backspace and '\n' for Return presses.
// - Axes "Horizontal" (Left/Right arrows, A/D) and "Vertical" (Down/Up arrows, S/W) move toward
//   the raw value (-1, 0 or 1) by sensitivity 3 per second and fall back to 0 by gravity 3 per
//   second; pressing the other way first snaps to 0. They smooth over the unscaled time between
//   Polls, so slow motion does not slow the keyboard. GetAxisRaw gives the raw value. Unknown
//   axis names read 0 with one warning per name and InputSystem.
// - ScriptedInput replays a timeline (tests, --script files, the autoplay bot); its "Now" calls
//   deliver at the next Poll. Script files hold one JSON object per line (see LoadFile).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

// Values as in the original engine.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  Mouse0 = 323,
  Mouse1 = 324,
  Mouse2 = 325,
};

// "Space", "A", "Alpha1", "LeftArrow", ...; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);  // "" for a code without a name

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;     // where the finger went down
  Vector2 deltaPosition;   // change since the last frame
  float deltaTime = 0.0f;  // seconds since the last frame this touch was seen
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
  enum Type { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp, Text };
  Type type = PointerDown;
  int fingerId = 0;
  Vector2 position;
  KeyCode key = KeyCode::None;
  std::string text;
};

// Source of raw events. Collect appends the events that happened up to `time`.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void Collect(double time, std::vector<InputEvent>& out) = 0;
};

class InputSystem {
 public:
  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  static InputSystem* Current();

  void SetBackend(std::unique_ptr<InputBackend> backend);
  InputBackend* backend() const { return backend_.get(); }
  // Once per frame, before any behaviour reads input. `time` must not go backwards.
  void Poll(double time);
  // Lifts every finger (Canceled) and key (Up) at the next Poll; for focus loss.
  void Reset();
  // Zeroes both axes now.
  void ResetAxes();

  // The state Input reads.
  const std::vector<Touch>& touches() const { return touches_; }
  bool key(KeyCode k) const;
  bool keyDown(KeyCode k) const;
  bool keyUp(KeyCode k) const;
  bool anyKey() const;
  bool anyKeyDown() const { return anyDown_; }
  Vector2 mousePosition() const { return mouse_; }
  const std::string& inputString() const { return text_; }
  float axis(std::string_view name, bool raw) const;
  bool touchSupported = true;

 private:
  InputSystem* previous_ = nullptr;
  struct Finger {
    int id = 0;
    Vector2 position;
    Vector2 lastPosition;    // at the previous Poll
    Vector2 downPosition;
    double lastSeen = 0.0;
    int tapCount = 1;
    bool began = false;      // went down during this Poll
    bool ended = false;      // went up during this Poll
    bool canceled = false;
  };
  struct TapMemory {
    Vector2 position;
    double time = -1e9;
    int count = 0;
  };
  static constexpr int kKeySlots = 512;
  static constexpr size_t kMaxHeld = 4096;

  bool Apply(const InputEvent& e, std::vector<int>& edgedFingers, std::vector<int>& movedFingers,
             std::vector<int>& edgedKeys);
  void SetKey(KeyCode k, bool down);
  Finger* FindFinger(int id);
  void UpdateAxes(float dt);

  std::unique_ptr<InputBackend> backend_;
  std::vector<InputEvent> held_;   // events waiting for the next Poll
  std::vector<InputEvent> frame_;  // scratch
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  TapMemory lastTap_;
  bool keys_[kKeySlots] = {};
  bool down_[kKeySlots] = {};
  bool up_[kKeySlots] = {};
  bool anyDown_ = false;
  Vector2 mouse_;
  std::string text_;
  float horizontal_ = 0.0f;
  float vertical_ = 0.0f;
  mutable std::set<std::string, std::less<>> warnedAxes_;
  double lastPoll_ = -1.0;
  double pollTime_ = 0.0;
  bool resetPending_ = false;
};

// The familiar statics; they read InputSystem::Current().
struct Input {
  static int touchCount();
  static Touch GetTouch(int index);  // a default Touch (with a log line) when out of range
  static const std::vector<Touch>& touches();
  static bool touchSupported();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static std::string inputString();
  static float GetAxis(std::string_view axisName);
  static float GetAxisRaw(std::string_view axisName);
  static void ResetInputAxes();
};

// Replays a timeline of input. Times are in the clock Poll is given.
class ScriptedInput : public InputBackend {
 public:
  void TapAt(double t, Vector2 position, double holdSeconds = 0.05, int fingerId = 0);
  // Down at `from`, a move every Poll along the straight line, up at `to` after `seconds`.
  void SwipeAt(double t, Vector2 from, Vector2 to, double seconds, int fingerId = 0);
  void KeyPressAt(double t, KeyCode key, double holdSeconds = 0.1);
  void KeyDownAt(double t, KeyCode key);
  void KeyUpAt(double t, KeyCode key);
  void PointerDownAt(double t, Vector2 position, int fingerId = 0);
  void PointerMoveAt(double t, Vector2 position, int fingerId = 0);
  void PointerUpAt(double t, Vector2 position, int fingerId = 0);
  void TypeTextAt(double t, std::string text);

  // Delivered at the next Poll, in call order, before that Poll's timeline events.
  void PressNow(Vector2 position, int fingerId = 0);
  void MoveNow(Vector2 position, int fingerId = 0);
  void ReleaseNow(Vector2 position, int fingerId = 0);
  void KeyDownNow(KeyCode key);
  void KeyUpNow(KeyCode key);
  void TypeNow(std::string text);

  // Adds the steps of a script file: one JSON object per line, with "t" (seconds) and one
  // action. Blank lines and lines starting with '#' are skipped.
  //   {"t":1.0,"tap":[360,200]}                  optional "hold" (0.05), "finger" (0)
  //   {"t":2.0,"swipe":[[300,600],[500,600]],"dur":0.3}     optional "finger"
  //   {"t":3.0,"key":"Space","hold":0.1}         a press; "keydown"/"keyup" for one edge
  //   {"t":4.0,"down":[x,y]} {"t":4.1,"move":[x,y]} {"t":4.2,"up":[x,y]}  optional "finger"
  //   {"t":5.0,"text":"abc"}
  // On a bad line nothing is added and `error` reads "<path>:<line>: <problem>".
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(std::string_view text, const std::string& sourceName, std::string* error);

  // Steps not delivered yet (swipes in progress count as one).
  size_t pending() const;
  // The time of the last scheduled step, 0 when none.
  double endTime() const;

  void Collect(double time, std::vector<InputEvent>& out) override;

 private:
  struct Step {
    double t = 0.0;
    uint64_t seq = 0;
    InputEvent event;
  };
  struct Segment {  // the moves of a swipe
    double t0 = 0.0;
    double t1 = 0.0;
    uint64_t seq = 0;
    Vector2 from;
    Vector2 to;
    int fingerId = 0;
  };
  void Add(double t, InputEvent e);
  static InputEvent Pointer(InputEvent::Type type, Vector2 p, int finger);
  static InputEvent Key(InputEvent::Type type, KeyCode k);

  std::vector<Step> steps_;        // sorted by (t, seq) on demand
  bool sorted_ = true;
  std::vector<Segment> segments_;
  std::vector<InputEvent> now_;
  uint64_t seq_ = 0;
};

// The desktop backend: SDL mouse, finger, key and text events, turned into InputEvents (the
// left mouse button becomes finger 0). The window's event loop hands it each SDL_Event through
// HandleSdlEvent (a pointer to keep SDL out of this header). Lives in sdl_input.cpp.
class SdlInputBackend : public InputBackend {
 public:
  // Pixel height of the window, to turn SDL's top-left origin into the bottom-left one.
  void SetWindowSize(int width, int height);
  void HandleSdlEvent(const void* sdlEvent);
  void Collect(double time, std::vector<InputEvent>& out) override;

 private:
  std::vector<InputEvent> queue_;
  std::vector<int64_t> fingerSlots_;  // SDL finger id per small finger id, -1 when free
  int width_ = 720;
  int height_ = 1280;
};

}  // namespace eng
