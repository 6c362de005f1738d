// SdlInputBackend: SDL events in, InputEvents out (bottom-left pixel origin).
#include <SDL.h>

#include <vector>

#include "engine/input/input.h"

namespace eng {

namespace {

// Letters, digits and F1 to F12 are consecutive in both numberings, so an offset is enough: SDLK_c
// becomes 97 + 2 = 99, KeyCode::C, and SDLK_F5 becomes 282 + 4 = 286. Keys without a counterpart
// give None, which HandleSdlEvent drops.
KeyCode MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(97 + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(48 + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(282 + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    default: return KeyCode::None;
  }
}

// SDL finger ids are large numbers; the game sees small ones, the lowest free first.
int FindSlot(const std::vector<int64_t>& slots, int64_t id) {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == id) return static_cast<int>(i);
  }
  return -1;
}

// A finger that already has a slot keeps it; otherwise the lowest free slot is reused, and the
// list grows only when none is free. With slots {7, -1, 9} a new finger gets 1, while the finger
// with id 9 stays 2. Entries are not removed, because that would renumber fingers still down.
int AcquireSlot(std::vector<int64_t>& slots, int64_t id) {
  if (int found = FindSlot(slots, id); found >= 0) return found;
  // -1 marks a free slot, so looking for that "id" finds the first gap.
  int free = FindSlot(slots, -1);
  if (free >= 0) {
    slots[static_cast<size_t>(free)] = id;
    return free;
  }
  slots.push_back(id);
  return static_cast<int>(slots.size()) - 1;
}

}  // namespace

// Each side is checked on its own; a size of 0 or less keeps the last good value, on which the
// pixel conversion depends.
void SdlInputBackend::SetWindowSize(int width, int height) {
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
}

void SdlInputBackend::HandleSdlEvent(const void* sdlEvent) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
  // Flips y so that row 0 at the top becomes the highest one: with a height of 1280, y = 0 gives
  // 1279 and y = 1279 gives 0.
  auto pixel = [this](float x, float y) {
    return Vector2(x, static_cast<float>(height_ - 1) - y);
  };
  InputEvent e;
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;  // touches come as finger events
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      if (ev.button.button == SDL_BUTTON_LEFT) {
        e.type = down ? InputEvent::PointerDown : InputEvent::PointerUp;
        e.fingerId = 0;
        e.position = pixel(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
      } else if (ev.button.button == SDL_BUTTON_RIGHT || ev.button.button == SDL_BUTTON_MIDDLE) {
        e.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
        e.key = ev.button.button == SDL_BUTTON_RIGHT ? KeyCode::Mouse1 : KeyCode::Mouse2;
      } else {
        return;
      }
      break;
    }
    // Motion is passed on whether or not a button is held, so finger 0 can report moves without a
    // down before them.
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
      e.type = InputEvent::PointerMove;
      e.fingerId = 0;
      e.position = pixel(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a finger going down may claim a slot. A motion or lift of a finger without one has no
      // small id to report and is dropped.
      const int slot = ev.type == SDL_FINGERDOWN ? AcquireSlot(fingerSlots_, ev.tfinger.fingerId)
                                                 : FindSlot(fingerSlots_, ev.tfinger.fingerId);
      if (slot < 0) return;
      e.type = ev.type == SDL_FINGERDOWN     ? InputEvent::PointerDown
               : ev.type == SDL_FINGERMOTION ? InputEvent::PointerMove
                                             : InputEvent::PointerUp;
      e.fingerId = slot;
      // SDL gives finger positions as fractions of the window, so they are scaled to pixels before
      // the flip.
      e.position = pixel(ev.tfinger.x * static_cast<float>(width_),
                         ev.tfinger.y * static_cast<float>(height_));
      // Freed only after the slot number was copied into the event, so the up still names the
      // right finger while the next finger down can take the slot.
      if (ev.type == SDL_FINGERUP) fingerSlots_[static_cast<size_t>(slot)] = -1;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (ev.key.repeat) return;
      e.key = MapKey(ev.key.keysym.sym);
      if (e.key == KeyCode::None) return;
      e.type = ev.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
      break;
    case SDL_TEXTINPUT:
      e.type = InputEvent::Text;
      // Copies the characters out of the SDL event, so the queued text does not depend on that
      // event any more.
      e.text = ev.text.text;
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SetWindowSize(ev.window.data1, ev.window.data2);
      } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && InputSystem::Current()) {
        // Key and finger releases may go to another window after focus is lost; Reset lifts them
        // so nothing stays held. Window events themselves are not queued.
        InputSystem::Current()->Reset();
      }
      return;
    default:
      return;
  }
  queue_.push_back(std::move(e));
}

// Ignores the time because the queue only holds events that have already happened; they leave in
// the order of arrival.
void SdlInputBackend::Collect(double /*time*/, std::vector<InputEvent>& out) {
  out.insert(out.end(), std::make_move_iterator(queue_.begin()),
             std::make_move_iterator(queue_.end()));
  queue_.clear();
}

}  // namespace eng
