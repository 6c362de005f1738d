// platform/firebase: our desktop implementation of the analytics and remote-config services the
// game relies on (dependency check, events with parameters, user properties, remote-config
// defaults, fetch, activate, string values).
//
// Contract
// - Every continuation is posted to the main thread with eng::MainThread::Post, so it runs at
//   the start of a later frame, never inside the call that started it.
// - Dependency check: the setting firebase.dependency_check, "ok" (default) = Available; a
//   status name ("disabled", "invalid", "missing", "permission", "update_required",
//   "updating") fails with that status; anything else fails with UnavailableOther.
// - Analytics: while collection is on (the default), each event is appended as one JSON line
//   {"t":<UTC seconds>,"name":...,"params":{...}} to <data dir>/analytics.jsonl and traced as
//   kind "analytics" (name, params). User properties go the same ways as
//   {"t":...,"user_property":...,"value":...}. The data dir is eng::Application::
//   persistentDataPath; with none set, only the trace sees the event. The line is made on the
//   calling thread and appended by plat::FileWriter's thread, in order; the end of a
//   FirebaseLaunch waits for the lines already handed over. A write failure is logged once per
//   path.
// - Remote config keeps three layers per key: defaults (SetDefaultsAsync), fetched-but-not-
//   active, and active. GetValue answers active, else default, else an empty static value.
//   FetchAsync does one HTTP GET of the setting remote_config_url (time-out
//   remote_config.timeout_ms, default 5000); the answer must be a JSON object whose values are
//   strings, numbers or booleans. An empty URL, a transport error, a time-out, a status other
//   than 200, a body that is not such an object: the fetch ends Faulted with one warning line
//   and nothing changes. ActivateAsync makes the fetched values active (answering true), or
//   answers false when nothing new was fetched; active values are kept in
//   <data dir>/remote_config.json (serialised on the calling thread, then written to a
//   temporary file, synced and renamed by plat::FileWriter's thread; the end of a FirebaseLaunch
//   waits for it) and read back on first use in a later launch. An unreadable or corrupt file, one larger than 1 MB, or
//   anything but a regular file there (a directory, a FIFO, a device) is logged once and
//   ignored, without being read.
// - A non-zero cache expiry answers Completed without a request while the last successful
//   fetch is younger than it.
// - FirebaseLaunch is what the real SDK keeps in its process: the analytics switches and the
//   remote-config layers. One launch of the game owns one (the game's services hold it); the
//   calls below work on the newest live one, or, with none, on a state of their own that lasts
//   the process. A fetch answered after its launch ended is dropped.
// - Main thread only (the HTTP worker only hands its answer back through MainThread::Post).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

class FirebaseLaunch {
 public:
  FirebaseLaunch();
  ~FirebaseLaunch();
  FirebaseLaunch(const FirebaseLaunch&) = delete;
  FirebaseLaunch& operator=(const FirebaseLaunch&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
  State* previous_ = nullptr;
};

enum class DependencyStatus : int {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// How an asynchronous operation ended.
enum class TaskStatus : int { Completed = 0, Canceled, Faulted };

struct FirebaseApp {
  // Checks (and on a device would fix) the services' dependencies; the answer arrives on the
  // main thread.
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone);
};

// ---------------------------------------------------------------------------------------------
// Analytics.

using ParamValue = std::variant<std::string, int64_t, double>;

struct Parameter {
  std::string name;
  ParamValue value;
};

struct Analytics {
  // The standard event and parameter names.
  static constexpr const char* kEventAppOpen = "app_open";
  static constexpr const char* kEventLevelEnd = "level_end";
  static constexpr const char* kEventLogin = "login";
  static constexpr const char* kParameterLevelName = "level_name";
  static constexpr const char* kParameterSuccess = "success";

  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool collectionEnabled();
  static void SetSessionTimeoutDuration(int64_t milliseconds);
  static int64_t sessionTimeoutMs();

  static void LogEvent(std::string_view name);
  static void LogEvent(std::string_view name, std::string_view paramName,
                       std::string_view paramValue);
  static void LogEvent(std::string_view name, std::string_view paramName, int64_t paramValue);
  static void LogEvent(std::string_view name, const std::vector<Parameter>& params);
  static void SetUserProperty(std::string_view name, std::string_view value);

  // Back to the start state (collection on, 30-minute time-out).
};

// ---------------------------------------------------------------------------------------------
// Remote config.

enum class ValueSource : int { Static = 0, Default, Remote };

struct ConfigValue {
  std::string stringValue;
  ValueSource source = ValueSource::Static;
};

using DefaultValue = std::variant<int64_t, double, bool, std::string>;

struct RemoteConfig {
  // Replaces the defaults; onDone (optional) runs on the main thread.
  static void SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults,
                               std::function<void()> onDone = {});
  static void FetchAsync(int64_t cacheExpirationSeconds, std::function<void(TaskStatus)> onDone);
  // onDone(true) when fetched values became active.
  static void ActivateAsync(std::function<void(bool)> onDone = {});

  static ConfigValue GetValue(const std::string& key);
  static std::string GetString(const std::string& key) { return GetValue(key).stringValue; }
  // Every key that has a default or an active value.
  static std::vector<std::string> Keys();

  // Forgets everything in memory (a new launch); the persisted file stays.
};

}  // namespace plat
