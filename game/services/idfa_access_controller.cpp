/*
 * Answers the tracking-permission questions with fixed values, so a caller's flow goes on as if
 * consent had been given, and keeps no state between calls. ShowPrompt is the one place with a
 * choice, taken from a tag value read at each call. The handlers for a player's decision only turn
 * it into a named log event.
 */
#include "game/services/idfa_access_controller.h"

#include "game/services/logger.h"
#include "game/services/tag_manager.h"
#include "game/ui/panel_idfa_prompt.h"

namespace Morvik {

bool IDFAAccessController::AskIDFAAccessAtTheBeginning() { return false; }

bool IDFAAccessController::AskIDFAAccessAtLevel(int /*gameLevel*/) { return false; }

bool IDFAAccessController::IsGenerallyEligible() { return false; }

bool IDFAAccessController::IOS14OrGreater() { return true; }

void IDFAAccessController::RequestAccess(const std::function<void(bool)>& callback) {
  // The callback runs before RequestAccess returns, so whatever it uses must be ready beforehand.
  // Calling an empty std::function would throw, hence the test.
  if (callback) callback(true);
}

void IDFAAccessController::ProcessPermission(bool granted) {
  Logger::LogEvent(granted ? "IDFA_AccessGranted" : "IDFA_AccessDenied");
}

void IDFAAccessController::ShowPrompt() {
  switch (TagManager::GetIDFAPromptType()) {
    case 0:
      RequestAccessDirectly();
      break;
    case 1:
      ShowiOSNativeCustomPrompt();
      break;
    case 2:
      PanelIDFAPrompt::ShowInGameIDFAPrompt();
      break;
    default:
      break;
  }
}

void IDFAAccessController::RequestAccessDirectly() { Logger::LogEvent("IDFA_AccessRequested"); }

// The system's own custom prompt does not exist on this platform.
void IDFAAccessController::ShowiOSNativeCustomPrompt() {}

void IDFAAccessController::UserAllowedIDFAPopUp() { Logger::LogEvent("IDFA_BtnAllowPressed"); }

void IDFAAccessController::UserPostponedIDFAPopUp() { Logger::LogEvent("IDFA_BtnNotNowPressed"); }

}  // namespace Morvik
