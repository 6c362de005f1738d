// game/services: Morvik::FirebaseManager, the game's bridge to analytics and remote config.
//
// Contract
// - One instance per launch, owned by gs::Services and made on the first GetInstance();
//   instance() answers it without making it (null before, or when no launch is live). Answers
//   that arrive after their launch ended find it gone and do nothing.
// - Init() (once, from the game loader's start routine): counts the launch in
//   "gameOpenCounter", then runs the dependency check. Its answer arrives on the main thread a
//   frame later. On failure one error line is logged and nothing else happens in this launch.
//   On success: analytics collection on, 30-minute session time-out, `firebaseInitialized`,
//   the standard app-open event, the daily retention event, the remote-config defaults of every
//   TagManager key, a fetch (cache expiry 0) and, when it completed, an activation. Whatever
//   the fetch did, FetchCompleteCallback (if set) and then StartAttribution run.
// - StartAttribution starts the attribution service: TenjinManager::Init unless replaced (an
//   empty one is skipped). A failed dependency check never reaches it.
// - Retention: "retentionDay" + the two-digit day count since the first launch with Firebase
//   ready, at most once per local calendar day (prefs "firstOpenTimeStamp",
//   "lastTimeRetentionTimeStamp", UTC seconds).
// - LogAnalyticsEvent drops the event until `firebaseInitialized`; every "." in names and
//   values becomes "_".
// - Main thread only.
#pragma once

#include <functional>
#include <string>

#include "game/services/tenjin_manager.h"
#include "platform/firebase/firebase.h"

namespace Morvik {

class FirebaseManager {
 public:
  // The launch's instance, or null when none has been made.
  static FirebaseManager* instance();
  // The launch's instance, made on first use.
  static FirebaseManager* GetInstance();

  plat::DependencyStatus dependencyStatus = plat::DependencyStatus::UnavailableOther;
  bool firebaseInitialized = false;
  // Called when a fetch attempt ends.
  std::function<void()> FetchCompleteCallback;
  // Starts the attribution service once the fetch attempt has ended.
  std::function<void()> StartAttribution = &TenjinManager::Init;

  void Init();

  void LogAnalyticsEvent(const std::string& eventName);
  void LogAnalyticsEvent(const std::string& eventName, const std::string& paramName,
                         const std::string& paramValue);
  // Not gated on firebaseInitialized.
  void Analytics_ConversionValueUpdated(int conversionValue);
  void Analytics_LevelFinished(int levelCounter);
  void Analytics_LevelFailed(int levelCounter);
  void Analytics_Login();

  // Steps of the start sequence, public so each can be driven on its own.
  void InitializeFirebase();
  void SetGameRetentionData();

 private:
  void OnDependencyChecked(plat::DependencyStatus status);
  void RegisterDefaultsAndFetch();
  void OnFetchDone(plat::TaskStatus status);
};

}  // namespace Morvik
