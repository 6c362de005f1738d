/*
 * Brings analytics and remote config up in a chain of asynchronous steps, then forwards game
 * events to analytics. Init starts the dependency check, whose answer leads to InitializeFirebase,
 * the retention event and the config fetch; the end of the fetch runs the two callbacks.
 * firebaseInitialized is the state shared between the start sequence and the LogAnalyticsEvent
 * overloads. Each asynchronous answer passes through Guarded, which ties it to the launch that
 * asked.
 */
#include "game/services/firebase_manager.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/core/app_delegate.h"
#include "game/core/constants.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/services/tag_manager.h"

namespace Morvik {
namespace {

constexpr const char* kFirstOpenKey = "firstOpenTimeStamp";
constexpr const char* kLastRetentionKey = "lastTimeRetentionTimeStamp";
// The 64-bit literal makes the whole product 64-bit; the result is 1,800,000 ms.
constexpr int64_t kSessionTimeoutMs = 30LL * 60 * 1000;

// The launch whose FirebaseManager asked: gs::Services::launch().
uint64_t Launch() {
  return gs::Services::Current().launch();
}

// Runs fn on the shared instance if it is still the one of launch `launch`.
template <class Fn>
auto Guarded(uint64_t launch, Fn fn) {
  return [launch, fn](auto... args) {
    // The instance is looked up when the answer arrives, because a captured pointer could dangle
    // by then. Comparing launch numbers also stops an old answer from reaching the instance of a
    // newer launch, and firebaseIfMade avoids creating one just to receive it.
    gs::Services* services = gs::Services::Find();
    if (!services || services->launch() != launch || !services->firebaseIfMade()) return;
    fn(*services->firebaseIfMade(), args...);
  };
}

// Takes its argument by value, so the caller's string stays as it was: "1.5.0" comes back as
// "1_5_0".
std::string Underscored(std::string text) {
  std::replace(text.begin(), text.end(), '.', '_');
  return text;
}

Date DateOf(const DateTime& t) {
  return Date{t.day, t.month, t.year};
}

bool SameDay(const Date& a, const Date& b) {
  return a.d == b.d && a.m == b.m && a.y == b.y;
}

}  // namespace

FirebaseManager* FirebaseManager::instance() {
  gs::Services* services = gs::Services::Find();
  return services ? services->firebaseIfMade() : nullptr;
}

FirebaseManager* FirebaseManager::GetInstance() {
  return &gs::Services::Current().firebase();
}

void FirebaseManager::Init() {
  // The flag turns true only in InitializeFirebase, after the dependency answer. Until then it
  // does not stop a second call, which would count the session again, so callers must call Init
  // once.
  if (firebaseInitialized) return;
  // Counted before the check starts, so launches whose dependencies fail are included.
  eng::PlayerPrefs::SetInt(
      Constants::SessionCounter,
      gs::progress::SaturatingAdd(eng::PlayerPrefs::GetInt(Constants::SessionCounter, 0), 1));
  plat::FirebaseApp::CheckAndFixDependenciesAsync(
      Guarded(Launch(), [](FirebaseManager& self, plat::DependencyStatus status) {
        self.OnDependencyChecked(status);
      }));
}

void FirebaseManager::OnDependencyChecked(plat::DependencyStatus status) {
  // Stored before the branch so that the reason for a failure can still be read afterwards.
  dependencyStatus = status;
  if (status != plat::DependencyStatus::Available) {
    eng::Log::Error(
        std::string("FirebaseManager -> Could not resolve all Firebase dependencies: ") +
        plat::DependencyStatusName(status));
    return;
  }
  InitializeFirebase();
}

void FirebaseManager::InitializeFirebase() {
  plat::Analytics::SetAnalyticsCollectionEnabled(true);
  plat::Analytics::SetSessionTimeoutDuration(kSessionTimeoutMs);
  // Must be set before SetGameRetentionData, which logs through LogAnalyticsEvent; with the flag
  // still false the retention event would be dropped.
  firebaseInitialized = true;
  plat::Analytics::LogEvent(plat::Analytics::kEventAppOpen);
  SetGameRetentionData();
  RegisterDefaultsAndFetch();
}

// Needs firebaseInitialized to be true. Otherwise the event is dropped but the day's stamp is
// still written, and that day's retention event is lost.
void FirebaseManager::SetGameRetentionData() {
  const plat::CivilTime now = plat::Clock::LocalNow();
  const Date today{now.day, now.month, now.year};
  // Zero stands for "never sent" and skips the same-day test.
  const int32_t last = eng::PlayerPrefs::GetInt(kLastRetentionKey, 0);
  // The stored stamp's day is its UTC day; today is the local date.
  if (last != 0 && SameDay(DateOf(AppDelegate::ConvertFromUnixTimestamp(last)), today)) return;
  // Written once and then left alone, since all later day counts are measured from it.
  if (!eng::PlayerPrefs::HasKey(kFirstOpenKey)) {
    eng::PlayerPrefs::SetInt(kFirstOpenKey, AppDelegate::GetTime());
  }
  const int32_t firstOpen = eng::PlayerPrefs::GetInt(kFirstOpenKey, 0);
  const int32_t days = AppDelegate::GetNumberOfDaysDifference(
      DateOf(AppDelegate::ConvertFromUnixTimestamp(firstOpen)), today);
  // Pads single digits: 0 gives "retentionDay00", 7 gives "retentionDay07" and 12 gives
  // "retentionDay12".
  LogAnalyticsEvent("retentionDay" + std::string(days <= 9 ? "0" : "") + std::to_string(days));
  eng::PlayerPrefs::SetInt(kLastRetentionKey, AppDelegate::GetTime());
}

void FirebaseManager::RegisterDefaultsAndFetch() {
  std::map<std::string, plat::DefaultValue> defaults;
  for (const TagManager::Default& d : TagManager::Defaults()) {
    // Integers are widened to 64 bits and anything else is read as a C string. A default of a
    // further type would need its own branch, because std::get throws on a mismatch.
    if (const auto* i = std::get_if<int32_t>(&d.value)) {
      defaults[d.key] = int64_t{*i};
    } else {
      defaults[d.key] = std::string(std::get<const char*>(d.value));
    }
  }
  plat::RemoteConfig::SetDefaultsAsync(defaults);
  plat::RemoteConfig::FetchAsync(
      0, Guarded(Launch(),
                 [](FirebaseManager& self, plat::TaskStatus status) { self.OnFetchDone(status); }));
}

void FirebaseManager::OnFetchDone(plat::TaskStatus status) {
  // The activation is started but not waited for, so the callbacks below cannot count on the
  // fetched values being active yet.
  if (status == plat::TaskStatus::Completed) plat::RemoteConfig::ActivateAsync();
  // Calling an empty std::function throws, hence the test before each call.
  if (FetchCompleteCallback) FetchCompleteCallback();
  if (StartAttribution) StartAttribution();
}

void FirebaseManager::LogAnalyticsEvent(const std::string& eventName) {
  // Early events are discarded, not queued for later.
  if (!firebaseInitialized) return;
  plat::Analytics::LogEvent(Underscored(eventName));
}

void FirebaseManager::LogAnalyticsEvent(const std::string& eventName, const std::string& paramName,
                                        const std::string& paramValue) {
  if (!firebaseInitialized) return;
  plat::Analytics::LogEvent(Underscored(eventName), Underscored(paramName),
                            Underscored(paramValue));
}

void FirebaseManager::Analytics_ConversionValueUpdated(int conversionValue) {
  plat::Analytics::LogEvent("conversion_value_updated", "Conversion_Value",
                            int64_t{conversionValue});
}

// Sends two events: the standard level-end event with the level as a parameter, and one whose name
// carries the level, such as "level_finished_12".
void FirebaseManager::Analytics_LevelFinished(int levelCounter) {
  plat::Analytics::LogEvent(plat::Analytics::kEventLevelEnd,
                            {{plat::Analytics::kParameterLevelName, int64_t{levelCounter}},
                             {plat::Analytics::kParameterSuccess, std::string("Success")}});
  plat::Analytics::LogEvent("level_finished_" + std::to_string(levelCounter));
}

// Mirrors Analytics_LevelFinished. Both send the same standard event, so only the success
// parameter tells the outcomes apart there.
void FirebaseManager::Analytics_LevelFailed(int levelCounter) {
  plat::Analytics::LogEvent(plat::Analytics::kEventLevelEnd,
                            {{plat::Analytics::kParameterLevelName, int64_t{levelCounter}},
                             {plat::Analytics::kParameterSuccess, std::string("Fail")}});
  plat::Analytics::LogEvent("level_failed_" + std::to_string(levelCounter));
}

void FirebaseManager::Analytics_Login() {
  plat::Analytics::LogEvent(plat::Analytics::kEventLogin);
}

}  // namespace Morvik
