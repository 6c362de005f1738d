/*
 * Writes analytics events as JSON lines to a local file and serves config values fetched over
 * HTTP, with the activated set saved on disk between launches. Calls work on the state of the
 * newest live FirebaseLaunch, or on one process-wide state when there is none. That state has no
 * lock: the HTTP callback only parses, then posts to the main thread before touching it, and file
 * writes go to the writer thread with their text already built. Config values move from fetched to
 * active only through ActivateAsync, and lookups try active values before defaults.
 */
#include "platform/firebase/firebase.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/core/file_read.h"
#include "platform/clock/clock.h"
#include "platform/http/http.h"
#include "platform/io/io.h"

namespace plat {
namespace {

using nlohmann::json;

constexpr const char* kAnalyticsFile = "analytics.jsonl";
constexpr const char* kRemoteConfigFile = "remote_config.json";
// The saved values are a few short strings; a larger file is not ours and is ignored.
constexpr std::uintmax_t kMaxRemoteConfigBytes = 1 << 20;
constexpr int64_t kDefaultSessionTimeoutMs = 30 * 60 * 1000;
constexpr int kDefaultFetchTimeoutMs = 5000;

std::string DataDir() {
  return eng::Application::persistentDataPath;
}

// "/data" and "/data/" both give "/data/name"; an empty dir gives the bare name, which is relative
// to the working directory. Callers here return early on an empty dir.
std::string JoinPath(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Logs a problem with `path` only the first time it happens for that path (from any thread).
void WarnOncePerPath(const std::string& path, const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> warned;
  std::lock_guard<std::mutex> lock(mutex);
  // The path alone is the key, so once a failed open has been logged, a later failed write to the
  // same path stays silent for the rest of the process.
  if (warned.insert(path).second) eng::Log::Warn(message);
}

// ---------------------------------------------------------------------------------------------
// Analytics state.

struct AnalyticsState {
  bool collection = true;
  int64_t sessionTimeoutMs = kDefaultSessionTimeoutMs;
};

// Declared ahead of its definition because the state it returns sits inside FirebaseLaunch::State,
// which is completed further down.
AnalyticsState& Stats();

// Runs on the writer thread.
void AppendLineNow(const std::string& path, const std::string& line) {
  // Append to a regular file only: opening a FIFO for writing would block until a reader came.
  std::error_code ec;
  // The error_code overload does not throw. status() follows symbolic links, so a link to a
  // regular file passes, while a path that cannot be examined yields neither accepted type and is
  // refused.
  const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
  if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
    WarnOncePerPath(path, "analytics: " + path + " is " + eng::FileKindName(type) +
                              ", not a file; events reach only the trace");
    return;
  }
  // "a+" creates a missing file, lets the last byte be read back, and still puts every write at
  // the end.
  std::FILE* f = std::fopen(path.c_str(), "a+");
  if (!f) {
    WarnOncePerPath(path, "analytics: cannot open " + path + ": " + std::strerror(errno) +
                              "; events reach only the trace");
    return;
  }
  // A torn last line (a kill mid-append) is closed first, so this record stays a line of its own.
  bool torn = false;
  // On an empty file the seek to one byte before the end fails, so torn stays false and no blank
  // first line is written.
  if (std::fseek(f, -1, SEEK_END) == 0) torn = std::fgetc(f) != '\n';
  // C requires a reposition between a read and a following write on the same stream; the fgetc
  // above makes this seek necessary.
  std::fseek(f, 0, SEEK_END);
  const bool ok = (!torn || std::fputc('\n', f) != EOF) && std::fputs(line.c_str(), f) >= 0 &&
                  std::fputc('\n', f) != EOF;
  // fclose comes first in the condition so that the file is closed even when a write failed. It
  // also flushes the buffer, so an error such as a full disk may show up only here.
  if (std::fclose(f) != 0 || !ok) {
    WarnOncePerPath(path, "analytics: cannot write " + path + ": " + std::strerror(errno));
  }
}

// The line goes to the writer thread; this thread only hands it over.
void AppendLine(std::string line) {
  // The folder is read on the calling thread, so a line goes to the folder in force when it was
  // logged even if the path changes before the writer gets to it. With no folder set the line is
  // dropped.
  const std::string dir = DataDir();
  if (dir.empty()) return;
  plat::FileWriter::Submit([path = JoinPath(dir, kAnalyticsFile), line = std::move(line)] {
    AppendLineNow(path, line);
  });
}

// Common path of the LogEvent overloads. With collection off, neither the file nor the trace gets
// the event. Otherwise an event "level_up" with level 3 at time 1000 is stored as
// {"name":"level_up","params":{"level":3},"t":1000}.
void Record(std::string_view name, const std::vector<Parameter>& params) {
  if (!Stats().collection) return;
  json p = json::object();
  for (const Parameter& param : params) {
    // Each value keeps its own JSON type, so the integer 3 is written as 3 and the string "3" as
    // "3". When two parameters share a name, the later one wins.
    std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
  }
  // Must be built before p is moved into the line below. The replace handler turns invalid UTF-8
  // into the replacement character; the default handler would throw.
  const std::string paramsText = p.dump(-1, ' ', false, json::error_handler_t::replace);
  json line = {{"t", Clock::NowUtcSeconds()}, {"name", std::string(name)}};
  line["params"] = std::move(p);
  AppendLine(line.dump(-1, ' ', false, json::error_handler_t::replace));
  eng::TraceEvent("analytics").Str("name", name).Raw("params", paramsText).Emit();
}

// ---------------------------------------------------------------------------------------------
// Remote-config state.

struct RemoteState {
  bool loaded = false;  // the persisted active values have been read for loadedDir
  // Kept so that a change of data folder makes EnsureLoaded read again from the new place.
  std::string loadedDir;
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> active;
  // Being optional separates "nothing fetched" from a fetched empty object: the latter does
  // activate, and leaves no remote values.
  std::optional<std::map<std::string, std::string>> fetched;  // not yet activated
  // Set only by a successful fetch and never saved, so a failure does not delay the next attempt
  // and a new launch starts without a cache time.
  std::optional<int64_t> lastFetchUtc;
  uint64_t generation = 0;  // one per launch; a continuation of another launch is dropped
  std::unique_ptr<HttpClient> client;
  // The timeout the current client was built with, after any fallback to the default; FetchClient
  // compares against it.
  long clientTimeoutMs = 0;
};

RemoteState& Remote();

}  // namespace

// Analytics and remote config share one struct so that switching g_current switches both at once.
struct FirebaseLaunch::State {
  AnalyticsState analytics;
  RemoteState remote;
};

namespace {

// The newest live launch, and the state the calls use without one.
constinit FirebaseLaunch::State* g_current = nullptr;
// Incremented before use, so numbers start at 1 and 0 can mean "not numbered yet". Numbers are not
// reused, which lets a late answer be told from one for the current launch.
constinit uint64_t g_lastGeneration = 0;

FirebaseLaunch::State& CurrentState() {
  if (g_current) return *g_current;
  static FirebaseLaunch::State processWide;
  // Numbered on first use only. When launches come and go, the process-wide state keeps its
  // number, and with it its values.
  if (processWide.remote.generation == 0) processWide.remote.generation = ++g_lastGeneration;
  return processWide;
}

AnalyticsState& Stats() {
  return CurrentState().analytics;
}

RemoteState& Remote() {
  return CurrentState().remote;
}

std::string DefaultText(const DefaultValue& v) {
  struct Visitor {
    std::string operator()(int64_t i) const { return std::to_string(i); }
    // JSON formatting gives the short round-trip form, 0.5 as "0.5" where std::to_string would
    // give "0.500000". Fetched numbers go through the same formatter in ScalarText, so both
    // sources read alike.
    std::string operator()(double d) const { return json(d).dump(); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, v);
}

// The text of a scalar JSON value; nullopt for arrays, objects and null.
std::optional<std::string> ScalarText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

// Parses a fetched body into key -> text; `error` says why not.
std::optional<std::map<std::string, std::string>> ParseValues(const std::string& body,
                                                              std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which is tested
  // next.
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    error = "the answer is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = "the answer is not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, std::string> out;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    std::optional<std::string> text = ScalarText(it.value());
    // One unusable value refuses the whole answer: {"a":1,"b":true} gives "1" and "true", but
    // {"a":1,"b":null} gives nothing, so a half-applied set cannot occur.
    if (!text) {
      error = "value of '" + it.key() + "' is " + it.value().type_name() +
              ", not a string, number or boolean";
      return std::nullopt;
    }
    out[it.key()] = *text;
  }
  return out;
}

// Reads the active values of an earlier launch, once per data dir.
void EnsureLoaded() {
  RemoteState& s = Remote();
  const std::string dir = DataDir();
  if (s.loaded && s.loadedDir == dir) return;
  // Marked before the read, so a missing or bad file is not read again, nor its warning repeated,
  // on each lookup.
  s.loaded = true;
  s.loadedDir = dir;
  s.active.clear();
  if (dir.empty()) return;
  const std::string path = JoinPath(dir, kRemoteConfigFile);
  std::string text;
  std::string why;
  const eng::FileRead read = eng::ReadRegularFile(path, text, kMaxRemoteConfigBytes, &why);
  if (read == eng::FileRead::Missing) return;  // first launch: nothing activated yet
  if (read != eng::FileRead::Ok) {
    eng::Log::Warn("remote config: " + eng::ReadError(path, why) + "; starting from the defaults");
    return;
  }
  json doc = json::parse(text, nullptr, false);
  const json* values = nullptr;
  if (!doc.is_discarded() && doc.is_object()) {
    auto it = doc.find("active");
    if (it != doc.end() && it->is_object()) values = &*it;
  }
  // All or nothing, as for fetched values: a single non-string entry rejects the saved set.
  // Persist writes only strings, so such a file was not produced by it.
  bool allStrings = values != nullptr;
  if (values) {
    for (const auto& v : *values) allStrings = allStrings && v.is_string();
  }
  if (!allStrings) {
    eng::Log::Warn("remote config: " + path +
                   " is not a saved set of values; starting from the defaults");
    return;
  }
  for (auto it = values->begin(); it != values->end(); ++it) {
    s.active[it.key()] = it.value().get<std::string>();
  }
}

// Runs on the writer thread: writes `text` next to `path` in a temporary file, syncs it,
// renames it into place and syncs the directory.
void WriteActiveFile(const std::string& dir, const std::string& path, const std::string& text) {
  // The temporary file shares the target's folder, because rename replaces a file atomically only
  // within one file system. Until then the earlier saved set stays intact.
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  size_t done = 0;
  // write may take only part of the text, so the loop continues from done. An interrupted call is
  // retried; a result of 0 counts as failure, which keeps the loop from spinning.
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a power loss could leave the final
  // name on an empty or partial file.
  ok = ok && ::fsync(fd) == 0;
  // Saved at once because close may overwrite errno. It still holds the error of whichever step
  // failed, since later steps are skipped.
  const int err = errno;
  if (fd >= 0) ::close(fd);
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    eng::Log::Warn("remote config: cannot save " + path + ": " + std::strerror(ok ? errno : err) +
                   "; the values stay active for this launch only");
    ::unlink(tmp.c_str());
    return;
  }
  // The rename itself is a change to the directory, so the directory is synced too for the new
  // name to survive a power loss.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Serialises the active values on the calling thread and hands the write to the writer thread.
void Persist(const std::map<std::string, std::string>& active) {
  const std::string dir = DataDir();
  if (dir.empty()) return;
  json doc = {{"version", 1}, {"saved_at", Clock::NowUtcSeconds()}};
  // Set explicitly so that an empty map is saved as {}. Without it the key would be absent and
  // EnsureLoaded would reject the file.
  doc["active"] = json::object();
  for (const auto& [k, v] : active) doc["active"][k] = v;
  std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
  FileWriter::Submit([dir, path = JoinPath(dir, kRemoteConfigFile), text = std::move(text)] {
    WriteActiveFile(dir, path, text);
  });
}

// Returns the launch's client, rebuilding it when the effective timeout has changed since it was
// made. The setting is therefore picked up on the next fetch without a restart.
HttpClient& FetchClient() {
  RemoteState& s = Remote();
  const long timeoutMs = eng::Settings::GetInt("remote_config.timeout_ms", kDefaultFetchTimeoutMs);
  const long useMs = timeoutMs > 0 ? timeoutMs : kDefaultFetchTimeoutMs;
  if (!s.client || s.clientTimeoutMs != useMs) {
    if (timeoutMs <= 0) {
      eng::Log::Warn("settings: 'remote_config.timeout_ms' must be positive; using " +
                     std::to_string(kDefaultFetchTimeoutMs));
    }
    s.client.reset();
    HttpOptions o = HttpClient::OptionsFromSettings();
    o.totalTimeoutMs = useMs;
    // The narrower limits are fitted inside the total. With 5000 ms the low-speed window is at
    // most 5 seconds; with 500 ms the division gives 0, which is raised to 1.
    o.connectTimeoutMs = std::min(o.connectTimeoutMs, useMs);
    o.lowSpeedSeconds = std::max(1L, std::min(o.lowSpeedSeconds, useMs / 1000));
    o.maxQueued = 4;
    o.maxInFlight = 2;
    s.client = std::make_unique<HttpClient>(o);
    s.clientTimeoutMs = useMs;
  }
  return *s.client;
}

// For failures found before any request is sent. The callback is posted, as on the other paths, so
// callers get their result the same way whether or not a request went out.
void FailFetch(const std::string& why, std::function<void(TaskStatus)> onDone) {
  eng::Log::Warn("remote config: fetch failed (" + why + "); keeping the current values");
  eng::MainThread::Post([done = std::move(onDone)] {
    if (done) done(TaskStatus::Faulted);
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only for a number outside the enumerators, for instance one cast from an integer. The
  // switch has no default, so compilers can warn when a new enumerator lacks a case.
  return "UnavailableOther";
}

void FirebaseApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
  const std::string setting = eng::Settings::GetString("firebase.dependency_check", "ok");
  static const std::map<std::string, DependencyStatus> kByName = {
      {"ok", DependencyStatus::Available},
      {"disabled", DependencyStatus::UnavailableDisabled},
      {"invalid", DependencyStatus::UnavailableInvalid},
      {"missing", DependencyStatus::UnavailableMissing},
      {"permission", DependencyStatus::UnavailablePermission},
      {"update_required", DependencyStatus::UnavailableUpdaterequired},
      {"updating", DependencyStatus::UnavailableUpdating},
  };
  auto it = kByName.find(setting);
  // A setting that matches none of the names is reported as UnavailableOther, so a misspelling
  // does not pass as "ok".
  const DependencyStatus status =
      it != kByName.end() ? it->second : DependencyStatus::UnavailableOther;
  eng::MainThread::Post([status, done = std::move(onDone)] {
    if (done) done(status);
  });
}

// --- Analytics -------------------------------------------------------------------------------

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
  Stats().collection = enabled;
}
bool Analytics::collectionEnabled() {
  return Stats().collection;
}
void Analytics::SetSessionTimeoutDuration(int64_t milliseconds) {
  Stats().sessionTimeoutMs = milliseconds;
}
int64_t Analytics::sessionTimeoutMs() {
  return Stats().sessionTimeoutMs;
}

void Analytics::LogEvent(std::string_view name) {
  Record(name, {});
}

void Analytics::LogEvent(std::string_view name, std::string_view paramName,
                         std::string_view paramValue) {
  Record(name, {Parameter{std::string(paramName), std::string(paramValue)}});
}

void Analytics::LogEvent(std::string_view name, std::string_view paramName, int64_t paramValue) {
  Record(name, {Parameter{std::string(paramName), paramValue}});
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& params) {
  Record(name, params);
}

void Analytics::SetUserProperty(std::string_view name, std::string_view value) {
  // Obeys the same collection switch as events. The record carries "user_property" and "value" in
  // place of "name" and "params", which is how a reader of the file tells the two kinds apart.
  if (!Stats().collection) return;
  json line = {{"t", Clock::NowUtcSeconds()},
               {"user_property", std::string(name)},
               {"value", std::string(value)}};
  AppendLine(line.dump(-1, ' ', false, json::error_handler_t::replace));
  eng::TraceEvent("analytics").Str("user_property", name).Str("value", value).Emit();
}


// --- Remote config ---------------------------------------------------------------------------

void RemoteConfig::SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults,
                                    std::function<void()> onDone) {
  RemoteState& s = Remote();
  // Replaces the whole set: keys given in an earlier call and absent now are gone. Lookups see the
  // new defaults at once, before onDone runs.
  s.defaults.clear();
  for (const auto& [key, value] : defaults) s.defaults[key] = DefaultText(value);
  eng::MainThread::Post([done = std::move(onDone)] {
    if (done) done();
  });
}

void RemoteConfig::FetchAsync(int64_t cacheExpirationSeconds,
                              std::function<void(TaskStatus)> onDone) {
  RemoteState& s = Remote();
  const int64_t now = Clock::NowUtcSeconds();
  // With an expiration of 3600 and a fetch at 1000, a call at 4000 completes without a request,
  // while one at 4600 fetches, as 3600 is not below 3600. Zero or a negative expiration skips the
  // cache.
  if (cacheExpirationSeconds > 0 && s.lastFetchUtc &&
      now - *s.lastFetchUtc < cacheExpirationSeconds) {
    eng::MainThread::Post([done = std::move(onDone)] {
      if (done) done(TaskStatus::Completed);
    });
    return;
  }
  const std::string url = eng::Settings::GetString("remote_config_url", "");
  if (url.empty()) {
    FailFetch("remote_config_url is empty", std::move(onDone));
    return;
  }
  // Copied here because the answer may arrive after another launch has become current; the number
  // is compared before any state is written.
  const uint64_t generation = s.generation;
  auto done = std::make_shared<std::function<void(TaskStatus)>>(std::move(onDone));
  FetchClient().Get(url, [url, generation, done](const HttpResponse& r) {
    // Worker thread: parse here, hand the outcome to the main thread.
    std::string error;
    std::optional<std::map<std::string, std::string>> values;
    // Status 0 stands for no HTTP answer at all. Any status but 200 is a failure, other 2xx codes
    // included.
    if (r.status == 0) {
      error = r.error.empty() ? "no answer" : r.error;
    } else if (r.status != 200) {
      error = "HTTP status " + std::to_string(r.status);
    } else {
      values = ParseValues(r.body, error);
    }
    eng::MainThread::Post(
        [url, generation, done, values = std::move(values), error = std::move(error)]() mutable {
          RemoteState& st = Remote();
          // The answer is dropped without calling onDone, so a caller from an ended launch hears
          // nothing.
          if (st.generation != generation) return;  // from an earlier launch
          if (!values) {
            eng::Log::Warn("remote config: fetch of " + url + " failed (" + error +
                           "); keeping the current values");
            if (*done) (*done)(TaskStatus::Faulted);
            return;
          }
          // Replaces a fetched set that was never activated. Lookups do not change until
          // ActivateAsync.
          st.fetched = std::move(values);
          st.lastFetchUtc = Clock::NowUtcSeconds();
          if (*done) (*done)(TaskStatus::Completed);
        });
  });
}

void RemoteConfig::ActivateAsync(std::function<void(bool)> onDone) {
  RemoteState& s = Remote();
  bool activated = false;
  if (s.fetched) {
    // Marks the saved file as read before the new values go in. Otherwise the first GetValue
    // afterwards would clear them and load the older file, which the writer may not have replaced
    // yet.
    EnsureLoaded();
    s.active = std::move(*s.fetched);
    // Makes a second activation without a new fetch report false and leave the active values
    // alone.
    s.fetched.reset();
    Persist(s.active);
    activated = true;
  }
  eng::MainThread::Post([activated, done = std::move(onDone)] {
    if (done) done(activated);
  });
}

ConfigValue RemoteConfig::GetValue(const std::string& key) {
  EnsureLoaded();
  RemoteState& s = Remote();
  // An active value hides the default: with default "3" and active "5" the answer is "5" from
  // Remote. A key in neither map gives a default-constructed ConfigValue.
  if (auto it = s.active.find(key); it != s.active.end()) return {it->second, ValueSource::Remote};
  if (auto it = s.defaults.find(key); it != s.defaults.end()) {
    return {it->second, ValueSource::Default};
  }
  return {};
}

std::vector<std::string> RemoteConfig::Keys() {
  EnsureLoaded();
  // The set lists a key present in both maps once and returns the keys sorted.
  std::set<std::string> keys;
  for (const auto& kv : Remote().defaults) keys.insert(kv.first);
  for (const auto& kv : Remote().active) keys.insert(kv.first);
  return {keys.begin(), keys.end()};
}

// Remembers the launch that was current before replacing it, so launches nest. The new state
// starts with no defaults and nothing fetched; saved active values are read again from disk at the
// first lookup.
FirebaseLaunch::FirebaseLaunch() : state_(std::make_unique<State>()), previous_(g_current) {
  state_->remote.generation = ++g_lastGeneration;
  g_current = state_.get();
}

FirebaseLaunch::~FirebaseLaunch() {
  // Launches end newest first (a launch lives inside the one that made the next).
  if (g_current == state_.get()) g_current = previous_;
  // Every analytics line handed to the writer is on disk before the launch is gone.
  FileWriter::Drain();
  // The state goes with the launch; a request in flight is waited for briefly, its answer
  // dropped (its generation no longer matches).
}

}  // namespace plat
