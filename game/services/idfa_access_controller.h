// game/services: Morvik::IDFAAccessController, the tracking-permission entry point (static).
//
// Contract
// - On this build the permission counts as granted and is never asked: the checks answer false
//   (AskIDFAAccessAtTheBeginning, called by the game loader once the runner scene has been
//   requested; AskIDFAAccessAtLevel; IsGenerallyEligible), IOS14OrGreater answers true, and
//   RequestAccess(callback) calls callback(true) at once.
// - ShowPrompt() chooses by TagManager::GetIDFAPromptType(): 0 RequestAccessDirectly, 1
//   ShowiOSNativeCustomPrompt (nothing here), 2 PanelIDFAPrompt::ShowInGameIDFAPrompt, any
//   other value nothing. Nothing in the game calls it.
// - The events go through Logger::LogEvent: "IDFA_AccessGranted" / "IDFA_AccessDenied"
//   (ProcessPermission), "IDFA_AccessRequested" (RequestAccessDirectly), "IDFA_BtnAllowPressed"
//   (UserAllowedIDFAPopUp), "IDFA_BtnNotNowPressed" (UserPostponedIDFAPopUp).
// - RequestFulfillCallback and the two key names are kept for callers; nothing here sets or
//   reads them.
// - Main thread only.
#pragma once

#include <functional>

namespace Morvik {

class IDFAAccessController {
 public:
  IDFAAccessController() = delete;

  static constexpr const char* KEY_ASKED_AT_BEGINNING = "IDFAAskedAtBeginning";
  static constexpr const char* KEY_LAST_ACCESS_ASKED_LEVEL = "LastIDFAAskedLevel";
  static inline std::function<void(bool)> RequestFulfillCallback;

  static bool AskIDFAAccessAtTheBeginning();
  static bool AskIDFAAccessAtLevel(int gameLevel);
  static bool IsGenerallyEligible();
  static bool IOS14OrGreater();
  static void RequestAccess(const std::function<void(bool)>& callback);
  static void ProcessPermission(bool granted);
  static void ShowPrompt();
  static void RequestAccessDirectly();
  static void ShowiOSNativeCustomPrompt();
  static void UserAllowedIDFAPopUp();
  static void UserPostponedIDFAPopUp();
};

}  // namespace Morvik
