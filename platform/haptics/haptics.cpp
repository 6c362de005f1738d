/*
 * Plays vibrations on at most one rumble device through SDL and traces each request whether or not
 * a device is open. Start registers an event watch and opens the first usable device; after that
 * the watch only raises an atomic flag, and Tick does the searching and opening. Pulse rumbles at
 * once, while Pattern turns its lengths into absolute start times that Tick works through.
 * Patterns and hot-plug therefore progress only as long as Tick keeps being called.
 */
#include "platform/haptics/haptics.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace plat {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;

// SDL can return null for a name, and building a std::string from null is undefined, so null and
// empty both give the fallback.
std::string NameOr(const char* name, const char* fallback) {
  return name && *name ? std::string(name) : std::string(fallback);
}

class SdlControllerDevice : public HapticDevice {
 public:
  explicit SdlControllerDevice(SDL_GameController* c) : c_(c) {}
  ~SdlControllerDevice() override { SDL_GameControllerClose(c_); }
  std::string name() const override { return NameOr(SDL_GameControllerName(c_), "game controller"); }
  bool attached() const override { return SDL_GameControllerGetAttached(c_) == SDL_TRUE; }
  // 0xFFFF is the top of SDL's 16-bit range, for both motors. The cast would turn a negative
  // length into a huge one; Pulse and Pattern pass on only lengths above 0.
  bool Rumble(int ms) override {
    return SDL_GameControllerRumble(c_, 0xFFFF, 0xFFFF, static_cast<Uint32>(ms)) == 0;
  }

 private:
  SDL_GameController* c_;
};

class SdlJoystickDevice : public HapticDevice {
 public:
  explicit SdlJoystickDevice(SDL_Joystick* j) : j_(j) {}
  ~SdlJoystickDevice() override { SDL_JoystickClose(j_); }
  std::string name() const override { return NameOr(SDL_JoystickName(j_), "joystick"); }
  bool attached() const override { return SDL_JoystickGetAttached(j_) == SDL_TRUE; }
  bool Rumble(int ms) override {
    return SDL_JoystickRumble(j_, 0xFFFF, 0xFFFF, static_cast<Uint32>(ms)) == 0;
  }

 private:
  SDL_Joystick* j_;
};

// A force-feedback device reached through its joystick; it owns both.
class SdlHapticDevice : public HapticDevice {
 public:
  SdlHapticDevice(SDL_Joystick* j, SDL_Haptic* h) : j_(j), h_(h) {}
  ~SdlHapticDevice() override {
    // The haptic handle was opened from the joystick, so it closes first, while the joystick is
    // still open.
    SDL_HapticClose(h_);
    SDL_JoystickClose(j_);
  }
  std::string name() const override { return NameOr(SDL_JoystickName(j_), "haptic device"); }
  bool attached() const override { return SDL_JoystickGetAttached(j_) == SDL_TRUE; }
  bool Rumble(int ms) override { return SDL_HapticRumblePlay(h_, 1.0f, static_cast<Uint32>(ms)) == 0; }

 private:
  SDL_Joystick* j_;
  SDL_Haptic* h_;
};

// The first way device `i` can rumble, or null.
std::unique_ptr<HapticDevice> OpenRumble(int i) {
  // A game controller is also a joystick to SDL, so one without controller rumble is closed and
  // tried again below as a plain joystick. Each handle ends up either owned by the returned device
  // or closed here.
  if (SDL_IsGameController(i)) {
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
      if (SDL_GameControllerHasRumble(c)) return std::make_unique<SdlControllerDevice>(c);
      SDL_GameControllerClose(c);
    }
  }
  SDL_Joystick* j = SDL_JoystickOpen(i);
  if (!j) return nullptr;
  if (SDL_JoystickHasRumble(j)) return std::make_unique<SdlJoystickDevice>(j);
  if (SDL_JoystickIsHaptic(j) == SDL_TRUE) {
    if (SDL_Haptic* h = SDL_HapticOpenFromJoystick(j)) {
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        return std::make_unique<SdlHapticDevice>(j, h);
      }
      SDL_HapticClose(h);
    }
  }
  SDL_JoystickClose(j);
  return nullptr;
}

}  // namespace

Haptics& Haptics::Shared() {
  static Haptics shared;
  return shared;
}

Haptics::Haptics() : nowMs_([] { return static_cast<int64_t>(SDL_GetTicks64()); }) {}

Haptics::~Haptics() {
  // The watch holds a raw pointer to this object, so it must go before the object does.
  if (watching_) SDL_DelEventWatch(&Haptics::OnSdlEvent, this);
}

// Called by SDL on the thread that queues the event (the main thread, inside the event pump).
int Haptics::OnSdlEvent(void* self, SDL_Event* event) {
  if (event->type == SDL_JOYDEVICEADDED || event->type == SDL_CONTROLLERDEVICEADDED) {
    static_cast<Haptics*>(self)->devicesChanged_.store(true, std::memory_order_relaxed);
  }
  return 1;  // the event stays in the queue for everyone else
}

void Haptics::Start() {
  if (started_) return;
  // Set before the checks below, so a headless or failed start is not tried again.
  started_ = true;
  if (headless_) return;  // nothing would ever report a device
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    eng::Log::Warn(std::string("haptics: SDL cannot start rumble support (") + SDL_GetError() +
                   "); vibrations are traced only");
    return;
  }
  followSdl_ = true;
  SDL_AddEventWatch(&Haptics::OnSdlEvent, this);
  watching_ = true;
  OpenFirstSdlDevice();
}

void Haptics::OpenFirstSdlDevice() {
  // Cleared before the scan, not after: a device reported while scanning sets it again and gets
  // another look at the next Tick.
  devicesChanged_.store(false, std::memory_order_relaxed);
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (auto device = OpenRumble(i)) {
      eng::Log::Info("haptics: vibrating on " + device->name());
      device_ = std::move(device);
      return;
    }
  }
}

void Haptics::UseDevice(std::unique_ptr<HapticDevice> device) {
  // The event watch stays registered, but Tick ignores its flag from here on.
  followSdl_ = false;
  device_ = std::move(device);
  steps_.clear();
}

void Haptics::SetClock(std::function<int64_t()> nowMs) { nowMs_ = std::move(nowMs); }

std::string Haptics::deviceName() const { return device_ ? device_->name() : std::string(); }

void Haptics::Trace(const char* key, const std::string& json) const {
  eng::TraceEvent("haptics").Raw(key, json).Str("device", deviceName()).Emit();
}

void Haptics::Pulse(int ms) {
  ms = std::max(0, ms);
  Trace("ms", std::to_string(ms));
  if (device_ && ms > 0) device_->Rumble(ms);
}

void Haptics::Pattern(const std::vector<int>& offOn) {
  std::string json = "[";
  for (size_t i = 0; i < offOn.size(); ++i) json += (i ? "," : "") + std::to_string(std::max(0, offOn[i]));
  json += "]";
  Trace("pattern", json);
  steps_.clear();
  int64_t at = nowMs_();
  for (size_t i = 0; i < offOn.size(); ++i) {
    const int ms = std::max(0, offOn[i]);
    // Odd positions are the "on" lengths. At clock 1000, {0, 100, 50, 200} gives steps at 1000 for
    // 100 ms and at 1150 for 200 ms.
    if (i % 2 == 1 && ms > 0) steps_.push_back({.at = at, .ms = ms});
    at += ms;
  }
  Tick();  // a pattern that opens with "off 0" starts at once
}

void Haptics::Tick() {
  if (device_ && !device_->attached()) {
    eng::Log::Info("haptics: " + device_->name() + " was removed; vibrations are traced only");
    device_.reset();
    devicesChanged_.store(true, std::memory_order_relaxed);  // another one may be connected
  }
  if (followSdl_ && !device_ && devicesChanged_.load(std::memory_order_relaxed)) {
    OpenFirstSdlDevice();
  }
  if (steps_.empty()) return;
  const int64_t now = nowMs_();
  size_t done = 0;
  // Lengths are never negative, so steps are in time order and the loop can stop at the first
  // future one. Due steps are used up even without a device, so a later one does not replay them.
  while (done < steps_.size() && steps_[done].at <= now) {
    if (device_) device_->Rumble(steps_[done].ms);
    ++done;
  }
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace plat
