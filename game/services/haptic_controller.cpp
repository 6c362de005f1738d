/*
 * Turns named haptic types into timed pulses on the vibration device, provided the player has
 * haptics switched on. Init loads the stored choice and starts the device, and SetEnabled changes
 * the choice later. The play operations ask ShouldReturn first, so the flag on the launch's
 * instance decides whether a call reaches the device.
 */
#include "game/services/haptic_controller.h"

#include "engine/core/settings.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "platform/haptics/haptics.h"

namespace Morvik {

HapticController& HapticController::Shared() {
  return gs::Services::Current().haptics();
}

void HapticController::Init() {
  HapticController& self = Shared();
  // Stands before LoadChoice, so a repeated call does not re-read the stored choice either.
  if (self.initialised) return;
  LoadChoice();
  if (eng::Settings::GetBool("haptics.gamepad", true)) plat::Haptics::Shared().Start();
  self.initialised = true;
}

bool HapticController::ShouldReturn(std::string_view /*caller*/) {
  // Outside a launch (a component test without services) there is nothing to vibrate for.
  gs::Services* services = gs::Services::Find();
  // Uses Find instead of Shared so that a missing launch counts as "off".
  return !services || !services->haptics().HapticEnabled;
}

bool HapticController::LoadChoice() {
  const bool on = gs::progress::HapticsEnabled();
  // Without a live launch the stored choice is still returned; it just has no instance to be
  // copied to.
  if (gs::Services* services = gs::Services::Find()) services->haptics().HapticEnabled = on;
  return on;
}

void HapticController::SetEnabled(bool on) {
  // Changing the flag in memory makes the choice count from the next play call; storing it alone
  // would not.
  if (gs::Services* services = gs::Services::Find()) services->haptics().HapticEnabled = on;
  gs::progress::SetHapticsEnabled(on);
}

void HapticController::PlayHaptic(Type type) {
  if (ShouldReturn("PlayHaptic")) return;
  plat::Haptics& device = plat::Haptics::Shared();
  // There is no default case, so a value outside the enum plays nothing.
  switch (type) {
    case Type::Light: device.Pulse(20); break;
    case Type::Medium: device.Pulse(30); break;
    case Type::Heavy: device.Pulse(40); break;
    case Type::Soft: device.Pulse(17); break;
    case Type::Rigid: device.Pulse(45); break;
    // The entries alternate off and on times in ms, starting with off. The leading 0 makes the
    // first buzz immediate, and the whole pattern lasts 150 ms.
    case Type::Fail: device.Pattern({0, 50, 50, 50}); break;
    case Type::Success: device.Pulse(50); break;
    case Type::Warning: device.Pulse(40); break;
  }
}

void HapticController::PlayTapHaptic(float /*strength*/) {
  if (ShouldReturn("PlayTapHaptic")) return;
  // At 15 ms a tap is shorter than any pulse in the PlayHaptic table, where the shortest is Soft
  // at 17.
  plat::Haptics::Shared().Pulse(kTapMs);
}

void HapticController::StartHapticEngine() {
  if (ShouldReturn("StartHapticEngine")) return;
}

void HapticController::GenerateHapticFromPattern(const std::string& /*pattern*/) {
  if (ShouldReturn("GenerateHapticFromPattern")) return;
}

void HapticController::PlayCustomHaptic(float, float, double, double) {
  if (ShouldReturn("PlayCustomHaptic")) return;
}

void HapticController::PlayDiscreteHaptic(float, float, double) {
  if (ShouldReturn("PlayDiscreteHaptic")) return;
}

void HapticController::PlayContinuousHaptic(float, float, double, double) {
  if (ShouldReturn("PlayContinuousHaptic")) return;
}

}  // namespace Morvik
