// platform/haptics: the vibration device behind the game's haptics, on SDL2's rumble support.
//
// Contract
// - Haptics::Shared() is the process's one vibration door. Start() (once; later calls do
//   nothing) initialises SDL's game-controller, joystick and haptic subsystems and opens the
//   first connected device that can rumble: a game controller (SDL_GameControllerRumble), else
//   a joystick (SDL_JoystickRumble), else a haptic device (SDL_HapticRumblePlay). An SDL that
//   will not start those subsystems gives one log line and the door stays trace-only.
// - Pulse(ms) rumbles for `ms` milliseconds at full strength; Pattern(offOn) plays a list of
//   alternating off and on lengths in ms (off first, not repeated). Every vibration writes one
//   trace line of kind "haptics" whether or not a device is open: {"ms":N} for a pulse,
//   {"pattern":[...]} for a pattern, with "device" naming the device ("" with none).
//   A length below 0 reads as 0; a pulse of 0 ms is traced but rumbles nothing.
// - Tick(), called once a frame, follows hot-plug (a removed device is closed, a newly
//   connected one is opened when none is) and starts the pattern steps whose moment has come.
//   A new pattern replaces the one still playing. Tick itself never polls the devices: SDL's
//   event pump (the window loop's) updates them, and a device-added event seen there makes the
//   next Tick look for a device. So Tick does no file or descriptor I/O.
// - SetHeadless(true) before Start: a run without a window has no event pump to report
//   devices, so Start leaves SDL's joystick subsystems alone and vibrations are traced only.
// - UseDevice replaces the device (tests hand in a RecordingHapticDevice; nullptr is
//   trace-only), drops the pattern still playing and stops opening SDL's devices; an
//   unplugged device is still dropped at the next Tick.
// - Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace plat {

// One device that can rumble.
class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  virtual std::string name() const = 0;
  // False once the device has been unplugged.
  virtual bool attached() const = 0;
  // Rumbles at full strength for `ms` milliseconds (the device stops by itself). False when
  // the device refused.
  virtual bool Rumble(int ms) = 0;
};

// A stand-in that behaves like an SDL device: it counts rumble calls and keeps their lengths.
class RecordingHapticDevice : public HapticDevice {
 public:
  struct Shared {
    std::vector<int> rumbles;  // the length of every accepted rumble, in order
    bool attached = true;      // set false to unplug it
  };
  explicit RecordingHapticDevice(std::shared_ptr<Shared> state) : state_(std::move(state)) {}
  std::string name() const override { return "recording"; }
  bool attached() const override { return state_->attached; }
  bool Rumble(int ms) override {
    if (!state_->attached) return false;
    state_->rumbles.push_back(ms);
    return true;
  }

 private:
  std::shared_ptr<Shared> state_;
};

class Haptics {
 public:
  static Haptics& Shared();

  Haptics();
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  // Starts SDL's rumble support and opens the first device that can rumble (see above).
  void Start();
  bool started() const { return started_; }
  // No window, no event pump: Start opens no SDL device (see above).
  void SetHeadless(bool headless) { headless_ = headless; }

  void Pulse(int ms);
  void Pattern(const std::vector<int>& offOn);
  void Tick();

  // Tests: the device to use (nullptr: trace-only), and the clock in milliseconds that
  // patterns are timed by (default: SDL's tick counter).
  void UseDevice(std::unique_ptr<HapticDevice> device);
  void SetClock(std::function<int64_t()> nowMs);

  bool hasDevice() const { return device_ != nullptr; }
  // True once Start has brought up SDL's joystick subsystems and follows their hot-plug.
  bool followsSdlDevices() const { return followSdl_; }
  std::string deviceName() const;
  // Pattern steps still to start.
  size_t pendingSteps() const { return steps_.size(); }

 private:
  struct Step {
    int64_t at = 0;  // clock ms
    int ms = 0;
  };
  void OpenFirstSdlDevice();
  void Trace(const char* key, const std::string& json) const;

  static int OnSdlEvent(void* self, SDL_Event* event);

  bool started_ = false;
  bool headless_ = false;
  bool followSdl_ = false;
  bool watching_ = false;              // OnSdlEvent is registered with SDL
  std::atomic<bool> devicesChanged_{false};  // a device was added since the last look
  std::unique_ptr<HapticDevice> device_;
  std::function<int64_t()> nowMs_;
  std::vector<Step> steps_;
};

}  // namespace plat
