/*
 * Simulates an ad network inside the process: loads, ads, rewards and banners follow settings and
 * one seeded random stream. The public calls change the state of the newest AdNetworkLaunch and
 * queue events. Each frame the host's Update calls Pump, which advances the clock, settles loads,
 * times the ad on screen and then hands due events to the subscribers, so no handler runs inside
 * the call that caused its event. Fills are decided here or by an HTTP server whose answers cross
 * threads through FillInbox. Nothing else is locked, so all other work belongs on the thread that
 * runs the host.
 */
#include "platform/ads/ads.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "platform/http/http.h"
#include "platform/ads/overlay.h"
#include "platform/device/device.h"

namespace plat::ads {

const char* FormatName(Format format) {
  switch (format) {
    case Format::Rewarded: return "rewarded";
    case Format::Interstitial: return "interstitial";
    case Format::Banner: return "banner";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new format lacks a name.
  return "rewarded";
}

const char* EventName(EventKind kind) {
  switch (kind) {
    case EventKind::SdkInitialized: return "initialized";
    case EventKind::Loaded: return "loaded";
    case EventKind::LoadFailed: return "load_failed";
    case EventKind::DisplayFailed: return "display_failed";
    case EventKind::Displayed: return "displayed";
    case EventKind::Clicked: return "clicked";
    case EventKind::Hidden: return "hidden";
    case EventKind::RewardReceived: return "reward_received";
  }
  return "initialized";
}

namespace {

const char* ErrorName(int code) {
  switch (code) {
    case kNoError: return "ok";
    case kNoFill: return "no_fill";
    case kUnknownUnit: return "unknown_unit";
    case kNotInitialized: return "not_initialized";
    case kInvalidSdkKey: return "invalid_sdk_key";
    case kExpired: return "expired";
    case kNotReady: return "not_ready";
    case kAlreadyShowing: return "already_showing";
    case kDisplayFailed: return "display_failed";
    case kNetworkError: return "network_error";
    default: return "error";
  }
}

void TraceAd(const std::string& step, const char* type, const std::string& unit,
             const std::string& result) {
  eng::TraceEvent("ad")
      .Str("step", "sdk." + step)
      .Str("type", type)
      .Str("unit", unit)
      .Str("result", result)
      .Emit();
}

enum class RewardOrder { BeforeHidden, AfterHidden, Random };

// Every knob, with the defaults the header names.
struct NetworkSettings {
  uint32_t seed = 1;
  double initSeconds = 0.5;
  std::vector<std::string> units = {"6d2b90f7e4a1c35b", "a3c07e5b21f94d68"};
  double fillRate = 0.9;
  // ReadSettings gives each listed unit an entry: its own rate, or the general fillRate when it
  // has none.
  std::map<std::string, double> unitFillRate;
  double loadMin = 0.8;
  double loadMax = 2.5;
  double expirySeconds = 3600.0;
  double displayFailureRate = 0.0;
  double rewardedSeconds = 15.0;
  double interstitialSeconds = 5.0;
  RewardOrder rewardOrder = RewardOrder::BeforeHidden;
  double rewardDropRate = 0.0;
  double rewardDuplicateRate = 0.0;
  double lateHiddenRate = 0.0;
  double lateHiddenSeconds = 1.5;
  std::string url;  // the fill server; empty = this network decides fills itself
};

void WarnBad(const std::string& key, const std::string& value, const std::string& why) {
  eng::Log::Warn("AdNetwork: setting " + key + "=\"" + value + "\" " + why +
                 "; keeping the default");
}

// A number in [lo, hi]; anything else keeps `value` with one warning.
void ReadNumber(const std::string& key, double lo, double hi, double& value) {
  if (!eng::Settings::Has(key)) return;
  const std::string text = eng::Settings::GetString(key, "");
  try {
    size_t used = 0;
    // stod stops at the first character that does not fit and reports the place in `used`. Only
    // blanks may follow, so "0.5 " is accepted and "0.5x" is not.
    const double v = std::stod(text, &used);
    while (used < text.size() && std::isspace(static_cast<unsigned char>(text[used]))) ++used;
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too.
    if (used != text.size() || !(v >= lo && v <= hi)) {
      WarnBad(key, text, "is out of range or not a number");
      return;
    }
    value = v;
  } catch (...) {
    // stod throws both for text that does not start with a number and for one beyond the range of
    // a double.
    WarnBad(key, text, "is not a number");
  }
}

// Text of blanks alone gives an empty string, because b runs up to e and the second loop then has
// nothing to do.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

NetworkSettings ReadSettings() {
  NetworkSettings s;
  // Read through a double, which holds every 32-bit integer exactly. The upper bound is the
  // largest uint32_t, so the cast back cannot overflow; a fraction is cut off.
  double seed = s.seed;
  ReadNumber("ads.network.seed", 0.0, 4294967295.0, seed);
  s.seed = static_cast<uint32_t>(seed);
  ReadNumber("ads.network.init_seconds", 0.0, 3600.0, s.initSeconds);
  if (eng::Settings::Has("ads.network.units")) {
    const std::string text = eng::Settings::GetString("ads.network.units", "");
    std::vector<std::string> units;
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. For "a, b" (size 4) the first
    // piece ends at 1, the second runs from 2 to 4 and start becomes 5. Empty pieces are dropped.
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      std::string unit = Trim(text.substr(start, comma - start));
      if (!unit.empty()) units.push_back(unit);
      start = comma + 1;
    }
    // Text such as "," is a mistake and keeps the default units, while a blank value deliberately
    // gives an empty list.
    if (units.empty() && !Trim(text).empty()) {
      WarnBad("ads.network.units", text, "names no unit");
    } else {
      s.units = units;  // an empty list is a network that knows no unit
    }
  }
  ReadNumber("ads.network.fill_rate", 0.0, 1.0, s.fillRate);
  for (const std::string& unit : s.units) {
    // Starts from the general rate, so fill_rate must already have been read.
    double rate = s.fillRate;
    ReadNumber("ads.network.fill_rate." + unit, 0.0, 1.0, rate);
    s.unitFillRate[unit] = rate;
  }
  double loadMin = s.loadMin, loadMax = s.loadMax;
  ReadNumber("ads.network.load_seconds_min", 0.0, 3600.0, loadMin);
  ReadNumber("ads.network.load_seconds_max", 0.0, 3600.0, loadMax);
  // A minimum of 3 with no maximum set meets the default 2.5 and raises it to 3; a minimum of 1
  // with a maximum of 0.5 falls back to 2.5. Load relies on max never being below min.
  if (loadMax < loadMin) {
    WarnBad("ads.network.load_seconds_max", std::to_string(loadMax),
            "is below load_seconds_min " + std::to_string(loadMin));
    // Keep the pair consistent: the larger default, unless min is even larger.
    loadMax = std::max(loadMin, s.loadMax);
  }
  s.loadMin = loadMin;
  s.loadMax = loadMax;
  ReadNumber("ads.network.expiry_seconds", 0.0, 1e9, s.expirySeconds);
  ReadNumber("ads.network.display_failure_rate", 0.0, 1.0, s.displayFailureRate);
  ReadNumber("ads.network.rewarded_seconds", 0.0, 3600.0, s.rewardedSeconds);
  ReadNumber("ads.network.interstitial_seconds", 0.0, 3600.0, s.interstitialSeconds);
  if (eng::Settings::Has("ads.network.reward_order")) {
    const std::string order = Trim(eng::Settings::GetString("ads.network.reward_order", ""));
    if (order == "before_hidden") s.rewardOrder = RewardOrder::BeforeHidden;
    else if (order == "after_hidden") s.rewardOrder = RewardOrder::AfterHidden;
    else if (order == "random") s.rewardOrder = RewardOrder::Random;
    else WarnBad("ads.network.reward_order", order,
                 "is not before_hidden, after_hidden or random");
  }
  ReadNumber("ads.network.reward_drop_rate", 0.0, 1.0, s.rewardDropRate);
  ReadNumber("ads.network.reward_duplicate_rate", 0.0, 1.0, s.rewardDuplicateRate);
  ReadNumber("ads.network.late_hidden_rate", 0.0, 1.0, s.lateHiddenRate);
  ReadNumber("ads.network.late_hidden_seconds", 0.0, 3600.0, s.lateHiddenSeconds);
  s.url = Trim(eng::Settings::GetString("ads.network.url", ""));
  // rfind with position 0 can match only at the start, so this is a prefix test. A refused URL is
  // cleared, which puts the network back to deciding fills itself.
  if (!s.url.empty() && s.url.rfind("http://", 0) != 0 && s.url.rfind("https://", 0) != 0) {
    WarnBad("ads.network.url", s.url, "is not an http(s) URL");
    s.url.clear();
  }
  return s;
}

// Checks the form alone: 86 characters, each a letter, a digit or an underscore.
bool ValidSdkKey(const std::string& key) {
  if (key.size() != 86) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// The network's host object: its Update is the network's clock and its delivery point.
class AdNetworkHost : public eng::Behaviour {
 public:
  // The launch this host was created for. Update does nothing when another launch is current, so a
  // leftover host cannot drive a newer launch's clock.
  uint64_t generation = 0;
  void Update() override;
};

}  // namespace

// Fill answers from the server, written by the HTTP worker and read by the host's Update. The
// launch and every request in flight share it, so a late answer after the launch ends is
// harmless.
struct FillInbox {
  struct Answer {
    uint64_t request = 0;
    int outcome = kNoError;   // kNoError (fill), kNoFill or kNetworkError
    double latency = 0.0;     // seconds
    std::string creative;
    std::string problem;      // why it is a network error
  };
  std::mutex mutex;
  std::vector<Answer> answers;
};

struct AdNetworkLaunch::State {
  uint64_t generation = 0;
  NetworkSettings settings;
  bool settingsRead = false;
  // One stream serves load waits, fills, creatives and show outcomes, so a run repeats only if the
  // calls come in the same order. An added or removed draw shifts every later result.
  std::mt19937 rng{1};
  double now = 0.0;  // the network clock: unscaled seconds its host has run
  std::string sdkKey;
  bool initStarted = false;
  bool initialized = false;
  double initAt = 0.0;

  eng::Ref<eng::GameObject> host;

  // Load takes a unit from Idle to Loading; Pump turns that into Ready, or back to Idle on
  // failure. Showing the ad or letting it expire returns Ready to Idle.
  enum class UnitPhase { Idle, Loading, Ready };
  struct UnitState {
    UnitPhase phase = UnitPhase::Idle;
    double dueAt = 0.0;     // Loading: when the answer comes
    int outcome = kNoError;  // Loading: the answer
    double expireAt = 0.0;  // Ready
    uint64_t request = 0;   // Loading from the fill server: the request awaited (0: none)
    std::string creative;   // the creative the fill server answered
  };
  std::shared_ptr<FillInbox> inbox = std::make_shared<FillInbox>();
  // Starts at 1 because 0 in UnitState::request means that no server answer is awaited.
  uint64_t nextRequest = 1;
  bool warnedServer = false;
  // Keyed by format as well as unit, so one unit id can hold a rewarded ad and an interstitial
  // independently.
  std::map<std::pair<Format, std::string>, UnitState> units;

  struct Queued {
    double due = 0.0;
    // Rises with each queued event and settles the order of events that fall due at the same time.
    uint64_t seq = 0;
    AdEvent event;
  };
  std::vector<Queued> queue;
  uint64_t nextSeq = 1;

  struct Subscriber {
    int id = 0;
    Handler handler;
  };
  std::vector<Subscriber> subscribers;
  int nextSubscriber = 1;

  // The chance outcomes are drawn once, when the ad opens, and kept here; Pump, SendReward and
  // EndShow only carry them out.
  struct Show {
    bool active = false;
    Format format = Format::Rewarded;
    std::string unit;
    std::string creative;
    double elapsed = 0.0;
    bool rewardEarned = false;
    bool rewardAfterHidden = false;
    bool dropReward = false;
    bool duplicateReward = false;
    bool lateHidden = false;
    eng::Ref<eng::GameObject> overlay;
  };
  Show show;

  // Creatives: ids found on disk (listed on first use) and those already read.
  bool creativesListed = false;
  std::vector<std::string> creativeIds;
  // Callers receive pointers into this map. They stay valid as more creatives are added, because
  // std::map does not move its elements.
  std::map<std::string, detail::Creative> creatives;
  std::set<std::string> badCreatives;  // warned about once

  struct Banner {
    BannerPosition position = BannerPosition::BottomCenter;
    bool visible = false;
    std::string creative;
    eng::Ref<eng::GameObject> object;
  };
  std::map<std::string, Banner> banners;

  ~State() {
    if (eng::GameObject* go = host.get()) eng::Object::Destroy(go);
  }
};

namespace {

// Points at the newest live launch without owning it; the launch's constructor and destructor keep
// it up to date.
constinit AdNetworkLaunch::State* g_current = nullptr;
// Numbers are not reused, so a callback or host from an ended launch matches no later one, even if
// the new state lands at the same address.
constinit uint64_t g_lastGeneration = 0;

// The newest live launch (its settings read on first use), or null with one warning per call.
AdNetworkLaunch::State* Current(const char* call) {
  // Reading is put off until the first call, so settings changed after the launch was constructed
  // still count. The seed applied here replaces the generator's initial one before anything is
  // drawn.
  if (g_current && !g_current->settingsRead) {
    g_current->settings = ReadSettings();
    g_current->settingsRead = true;
    g_current->rng.seed(g_current->settings.seed);
  }
  if (!g_current) {
    static std::set<std::string> warned;
    // insert reports true only the first time a call's name is added, which limits the warning to
    // one per name for the whole process.
    if (warned.insert(call).second) {
      eng::Log::Warn(std::string("AdNetwork::") + call +
                     ": no ad network in this process (no AdNetworkLaunch); ignored");
    }
  }
  return g_current;
}

double Uniform(AdNetworkLaunch::State& s) {
  // 53 random bits from two draws: the same numbers on every platform for a seed.
  const uint64_t hi = s.rng() >> 5, lo = s.rng() >> 6;
  // hi keeps 27 bits and lo 26, so hi * 2^26 + lo is a whole number below 2^53. Dividing by 2^53
  // gives a value from 0 up to, but not including, 1.
  return (static_cast<double>(hi) * 67108864.0 + static_cast<double>(lo)) / 9007199254740992.0;
}

// True with probability `rate`; a rate of 0 never draws, so a knob at 0 leaves the stream alone.
bool Chance(AdNetworkLaunch::State& s, double rate) {
  if (rate <= 0.0) return false;
  // A certain outcome takes no draw either, so only rates strictly between 0 and 1 consume the
  // stream.
  if (rate >= 1.0) return true;
  return Uniform(s) < rate;
}

void EnsureHost(AdNetworkLaunch::State& s) {
  // Without a host no Update runs and the clock stands still, so calls that start something come
  // through here first. A host that was destroyed is replaced and the launch's state carries on.
  if (s.host.get()) return;
  eng::GameObject* go = eng::GameObject::Create("AdNetwork");
  eng::Object::DontDestroyOnLoad(go);
  go->AddComponent<AdNetworkHost>()->generation = s.generation;
  s.host = go;
}

void Enqueue(AdNetworkLaunch::State& s, AdEvent event, double delay = 0.0) {
  // Even with no delay the event only joins the queue; Pump delivers it.
  s.queue.push_back({s.now + delay, s.nextSeq++, std::move(event)});
}

AdEvent MakeEvent(EventKind kind, Format format, const std::string& unit, int code = kNoError) {
  AdEvent e;
  e.kind = kind;
  e.format = format;
  e.unit = unit;
  e.errorCode = code;
  return e;
}

bool KnowsUnit(const AdNetworkLaunch::State& s, const std::string& unit) {
  return std::find(s.settings.units.begin(), s.settings.units.end(), unit) !=
         s.settings.units.end();
}


// Reads one answer of the fill server: {"unit":U,"fill":bool,"latency_ms":N,"creative":C}
// (latency 0..600000 ms). Runs on the HTTP worker, so it never throws.
FillInbox::Answer ReadFillAnswer(const HttpResponse& r, const std::string& unit) {
  FillInbox::Answer a;
  // Failure is the starting assumption, so each early return below reports a network error unless
  // it sets another outcome.
  a.outcome = kNetworkError;
  if (r.status != 200) {
    a.problem = r.status == 0 ? r.error : "status " + std::to_string(r.status);
    return a;
  }
  // With exceptions switched off, malformed text yields a discarded value, which the is_object
  // test below turns away.
  const nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
  // Each key is tested for presence, then type, then value, because reading a missing key or the
  // wrong type is not allowed here. The unit must match the one asked for, so an answer meant for
  // another unit is refused.
  if (!j.is_object() || !j.contains("fill") || !j["fill"].is_boolean() ||
      !j.contains("latency_ms") || !j["latency_ms"].is_number() ||
      !(j["latency_ms"].get<double>() >= 0 && j["latency_ms"].get<double>() <= 600000) ||
      !j.contains("unit") || !j["unit"].is_string() || j["unit"].get<std::string>() != unit) {
    a.problem = "a bad answer";
    return a;
  }
  a.latency = j["latency_ms"].get<double>() / 1000.0;
  if (!j["fill"].get<bool>()) {
    a.outcome = kNoFill;
    return a;
  }
  // The creative may be left out; the id is then empty and the ad shows the plain card. Only one
  // of the wrong type spoils the answer.
  if (j.contains("creative") && !j["creative"].is_string()) {
    a.problem = "a bad creative";
    return a;
  }
  a.outcome = kNoError;
  a.creative = j.value("creative", std::string());
  return a;
}

// A load the fill server decides: the answer comes through the inbox (the unit stays loading
// until then), never blocking the frame.
void AskFillServer(AdNetworkLaunch::State& s, Format format, const std::string& unit,
                   AdNetworkLaunch::State::UnitState& u) {
  const uint64_t request = s.nextRequest++;
  u.phase = AdNetworkLaunch::State::UnitPhase::Loading;
  // Pump settles a load once the clock reaches dueAt, so infinity keeps this one waiting until
  // TakeFillAnswers sets a real time.
  u.dueAt = std::numeric_limits<double>::infinity();
  u.outcome = kNoError;
  u.request = request;
  // A configured URL may already carry a query, in which case the parameters are appended with
  // "&".
  const std::string sep = s.settings.url.find('?') == std::string::npos ? "?" : "&";
  std::string url = s.settings.url + sep + "unit=" + PercentEncode(unit) +
                    "&format=" + PercentEncode(FormatName(format));
  // The handler captures the shared inbox and plain values, not the state. It runs on the worker,
  // possibly after the launch has ended, and must not touch State.
  std::shared_ptr<FillInbox> inbox = s.inbox;
  HttpClient::Shared().Get(std::move(url), [inbox, request, unit](const HttpResponse& r) {
    FillInbox::Answer a = ReadFillAnswer(r, unit);
    a.request = request;
    std::lock_guard<std::mutex> lock(inbox->mutex);
    inbox->answers.push_back(std::move(a));
  });
}

// The fill server's answers that have come: each settles its load after its latency.
void TakeFillAnswers(AdNetworkLaunch::State& s) {
  std::vector<FillInbox::Answer> answers;
  {
    std::lock_guard<std::mutex> lock(s.inbox->mutex);
    if (s.inbox->answers.empty()) return;
    // Swapped out under the lock and worked through after it is released, so the worker is held up
    // only briefly.
    answers.swap(s.inbox->answers);
  }
  for (FillInbox::Answer& a : answers) {
    for (auto& [key, u] : s.units) {
      // An answer applies only to a unit that is still loading under the same request number.
      if (u.request != a.request || u.phase != AdNetworkLaunch::State::UnitPhase::Loading) {
        continue;
      }
      u.request = 0;
      u.outcome = a.outcome;
      u.creative = a.creative;
      // Latency counts from the pump that picks the answer up: 250 ms taken at clock 10.0 settles
      // at 10.25. A failure that carries no latency is due at once and settles in this same pump.
      u.dueAt = s.now + a.latency;
      if (a.outcome == kNetworkError && !s.warnedServer) {
        s.warnedServer = true;
        eng::Log::Warn("AdNetwork: the fill server " + s.settings.url + " failed a load (" +
                       a.problem + "); such loads fail with a network error");
      }
    }
  }
}

void Load(const char* call, Format format, const std::string& unit) {
  AdNetworkLaunch::State* sp = Current(call);
  if (!sp) return;
  AdNetworkLaunch::State& s = *sp;
  EnsureHost(s);
  // A unit's first load creates its entry, which starts as Idle.
  auto& u = s.units[{format, unit}];
  // An ad still in stock is not replaced. The caller gets another Loaded event, so code waiting
  // for one carries on.
  if (u.phase == AdNetworkLaunch::State::UnitPhase::Ready && s.now < u.expireAt) {
    TraceAd("load", FormatName(format), unit, "already_ready");
    AdEvent e = MakeEvent(EventKind::Loaded, format, unit);
    Enqueue(s, e);
    return;
  }
  if (u.phase == AdNetworkLaunch::State::UnitPhase::Loading) {
    TraceAd("load", FormatName(format), unit, "ignored_loading");
    return;
  }
  const double lo = s.settings.loadMin, hi = s.settings.loadMax;
  // Drawn before the outcome is known, so failing and server loads use up this draw too. With 0.8
  // to 2.5 seconds, a draw of 0.5 waits 0.8 + 1.7 * 0.5 = 1.65 seconds. Equal bounds take no draw.
  const double wait = hi > lo ? lo + (hi - lo) * Uniform(s) : lo;
  int outcome = kNoError;
  u.request = 0;
  u.creative.clear();
  // The order decides which error is reported: initialization, then the key, then the unit. With a
  // fill server the unit list is not consulted. Local failures pass through Loading as well, so
  // they arrive after the same wait as a fill.
  if (!s.initialized) outcome = kNotInitialized;
  else if (!ValidSdkKey(s.sdkKey)) outcome = kInvalidSdkKey;
  else if (!s.settings.url.empty()) {
    AskFillServer(s, format, unit, u);
    TraceAd("load", FormatName(format), unit, "requested");
    return;
  } else if (!KnowsUnit(s, unit)) outcome = kUnknownUnit;
  else {
    auto it = s.settings.unitFillRate.find(unit);
    const double rate = it != s.settings.unitFillRate.end() ? it->second : s.settings.fillRate;
    if (!Chance(s, rate)) outcome = kNoFill;
  }
  u.phase = AdNetworkLaunch::State::UnitPhase::Loading;
  u.dueAt = s.now + wait;
  u.outcome = outcome;
  TraceAd("load", FormatName(format), unit, "requested");
}

bool IsReady(const char* call, Format format, const std::string& unit) {
  AdNetworkLaunch::State* s = Current(call);
  if (!s) return false;
  auto it = s->units.find({format, unit});
  return it != s->units.end() && it->second.phase == AdNetworkLaunch::State::UnitPhase::Ready &&
         s->now < it->second.expireAt;
}

void EnsureCreativeList(AdNetworkLaunch::State& s) {
  if (s.creativesListed) return;
  // Set before the search, so an absent or empty directory is looked at, and warned about, only
  // once.
  s.creativesListed = true;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(eng::Resources::root()) / "adnetwork";
  // The error_code forms report a missing directory through ec, which ends the loop without an
  // exception.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && std::filesystem::exists(it->path() / "creative.json", ec)) {
      s.creativeIds.push_back(it->path().filename().string());
    }
  }
  // Directory order is unspecified. Sorting makes the same draw choose the same creative wherever
  // the files are the same.
  std::sort(s.creativeIds.begin(), s.creativeIds.end());
  if (s.creativeIds.empty()) {
    eng::Log::Warn("AdNetwork: no creatives under " + dir.string() +
                   "; ads show a plain card");
  }
}

// The creative for the next ad (null: the plain card), picked from the network's stream.
const detail::Creative* PickCreative(AdNetworkLaunch::State& s) {
  EnsureCreativeList(s);
  if (s.creativeIds.empty()) return nullptr;
  // With four creatives a draw of 0.6 gives 2.4, cut to index 2. The remainder keeps the index in
  // range should the product round up to the size.
  const size_t pick = static_cast<size_t>(Uniform(s) * s.creativeIds.size()) %
                      s.creativeIds.size();
  const std::string& id = s.creativeIds[pick];
  if (auto it = s.creatives.find(id); it != s.creatives.end()) return &it->second;
  // A creative that failed once is not read again; picking it goes straight to the plain card.
  if (s.badCreatives.count(id)) return nullptr;
  detail::Creative c;
  std::string error;
  if (!detail::LoadCreative(id, c, &error)) {
    s.badCreatives.insert(id);
    eng::Log::Warn("AdNetwork: creative " + id + " is unusable (" + error +
                   "); showing a plain card");
    return nullptr;
  }
  return &s.creatives.emplace(id, std::move(c)).first->second;
}

// The creative the fill server named (null: the plain card, with one warning when it is unusable).
const detail::Creative* ServedCreative(AdNetworkLaunch::State& s, const std::string& id) {
  if (id.empty()) return nullptr;
  if (auto it = s.creatives.find(id); it != s.creatives.end()) return &it->second;
  if (s.badCreatives.count(id)) return nullptr;
  detail::Creative c;
  std::string error;
  // The id comes from the server's answer, so one containing a slash or ".." is refused before
  // LoadCreative sees it. error is still empty then, and the warning says "a bad id" instead.
  if (id.find('/') != std::string::npos || id.find("..") != std::string::npos ||
      !detail::LoadCreative(id, c, &error)) {
    s.badCreatives.insert(id);
    eng::Log::Warn("AdNetwork: creative " + id + " is unusable (" +
                   (error.empty() ? std::string("a bad id") : error) + "); showing a plain card");
    return nullptr;
  }
  return &s.creatives.emplace(id, std::move(c)).first->second;
}

void CloseOverlay(uint64_t generation);
void ClickAd(uint64_t generation);

void Show(const char* call, Format format, const std::string& unit) {
  AdNetworkLaunch::State* sp = Current(call);
  if (!sp) return;
  AdNetworkLaunch::State& s = *sp;
  EnsureHost(s);
  const char* type = FormatName(format);
  // Failures are queued as DisplayFailed events, so callers learn of them in a later delivery and
  // not from the return of Show.
  auto fail = [&](int code) {
    TraceAd("show", type, unit, ErrorName(code));
    Enqueue(s, MakeEvent(EventKind::DisplayFailed, format, unit, code));
  };
  // Tested before the unit is touched, so asking while another ad is up does not use up a loaded
  // one.
  if (s.show.active) return fail(kAlreadyShowing);
  auto it = s.units.find({format, unit});
  if (it == s.units.end() || it->second.phase != AdNetworkLaunch::State::UnitPhase::Ready ||
      s.now >= it->second.expireAt) {
    return fail(kNotReady);
  }
  it->second.phase = AdNetworkLaunch::State::UnitPhase::Idle;  // the ad is used up either way
  if (Chance(s, s.settings.displayFailureRate)) return fail(kDisplayFailed);

  const detail::Creative* creative = s.settings.url.empty() ? PickCreative(s)
                                                            : ServedCreative(s, it->second.creative);
  // Filled in as a local and moved into the state once complete, so an ad becomes active only
  // together with its overlay.
  AdNetworkLaunch::State::Show show;
  show.active = true;
  show.format = format;
  show.unit = unit;
  show.creative = creative ? creative->id : "";
  // Reward outcomes are drawn for rewarded ads only, in this fixed order; reordering the draws
  // would change what a given seed produces.
  if (format == Format::Rewarded) {
    switch (s.settings.rewardOrder) {
      case RewardOrder::BeforeHidden: show.rewardAfterHidden = false; break;
      case RewardOrder::AfterHidden: show.rewardAfterHidden = true; break;
      case RewardOrder::Random: show.rewardAfterHidden = Uniform(s) < 0.5; break;
    }
    show.dropReward = Chance(s, s.settings.rewardDropRate);
    show.duplicateReward = Chance(s, s.settings.rewardDuplicateRate);
  }
  show.lateHidden = Chance(s, s.settings.lateHiddenRate);
  const uint64_t gen = s.generation;
  detail::OverlayCallbacks callbacks;
  // The callbacks carry the generation instead of a pointer, so a press that arrives after the
  // launch has ended finds no match and does nothing.
  callbacks.close = [gen] { CloseOverlay(gen); };
  callbacks.click = [gen] { ClickAd(gen); };
  show.overlay = detail::BuildOverlay(s.host.get()->transform(), format, creative, callbacks);
  s.show = std::move(show);
  // Must follow the move above: Screen reads s.show and would still report that nothing is
  // showing.
  detail::UpdateOverlay(s.show.overlay.get(), AdNetwork::Screen());
  TraceAd("show", type, unit, "displayed");
  AdEvent e = MakeEvent(EventKind::Displayed, format, unit);
  e.creative = s.show.creative;
  Enqueue(s, e);
}

AdEvent RewardEvent(const AdNetworkLaunch::State::Show& show) {
  AdEvent e = MakeEvent(EventKind::RewardReceived, show.format, show.unit);
  e.creative = show.creative;
  return e;
}

void SendReward(AdNetworkLaunch::State& s, double delay) {
  if (s.show.dropReward) {
    TraceAd("reward", FormatName(s.show.format), s.show.unit, "dropped");
    return;
  }
  Enqueue(s, RewardEvent(s.show), delay);
  // The duplicate has the same due time and the next sequence number, so it arrives directly after
  // the first.
  if (s.show.duplicateReward) Enqueue(s, RewardEvent(s.show), delay);
}

// Ends the ad on screen: the overlay goes, Hidden (and a reward held for after it) is queued.
void EndShow(AdNetworkLaunch::State& s) {
  AdNetworkLaunch::State::Show& show = s.show;
  if (eng::GameObject* go = show.overlay.get()) eng::Object::Destroy(go);
  // Only the Hidden event is late: the overlay is already gone and Screen reports nothing showing
  // during the delay.
  const double hiddenDelay = show.lateHidden ? s.settings.lateHiddenSeconds : 0.0;
  TraceAd("close", FormatName(show.format), show.unit,
          show.format == Format::Rewarded && !show.rewardEarned ? "early" : "ok");
  AdEvent hidden = MakeEvent(EventKind::Hidden, show.format, show.unit);
  hidden.creative = show.creative;
  Enqueue(s, hidden, hiddenDelay);
  if (show.format == Format::Rewarded && show.rewardEarned && show.rewardAfterHidden) {
    // Uses the same delay as Hidden but is queued after it, so the two fall due together and the
    // sequence number puts the reward second.
    SendReward(s, hiddenDelay);
  }
  // Cleared last, because show refers to s.show and the events above are built from it.
  show = {};
}

// The close button: only while it can be pressed.
void CloseOverlay(uint64_t generation) {
  AdNetworkLaunch::State* s = g_current;
  if (!s || s->generation != generation || !s->show.active) return;
  // A rewarded ad can be closed from the start, at the cost of a reward not yet earned; an
  // interstitial refuses until its time has run.
  if (!AdNetwork::Screen().closable) return;
  EndShow(*s);
}

void ClickAd(uint64_t generation) {
  AdNetworkLaunch::State* sp = g_current;
  if (!sp || sp->generation != generation || !sp->show.active) return;
  AdNetworkLaunch::State& s = *sp;
  TraceAd("click", FormatName(s.show.format), s.show.unit, "ok");
  AdEvent e = MakeEvent(EventKind::Clicked, s.show.format, s.show.unit);
  e.creative = s.show.creative;
  Enqueue(s, e);
  auto it = s.creatives.find(s.show.creative);
  // The plain card has no entry in creatives, so clicking it queues the event and opens nothing.
  if (it != s.creatives.end() && !it->second.storeLink.empty()) {
    plat::Device::OpenURL(it->second.storeLink);
  }
}

void Deliver(AdNetworkLaunch::State& s, const AdEvent& e) {
  const uint64_t gen = s.generation;
  TraceAd(EventName(e.kind), e.kind == EventKind::SdkInitialized ? "sdk" : FormatName(e.format),
          e.unit, ErrorName(e.errorCode));
  // Handlers may add or remove subscribers, which would upset a walk over the vector itself. The
  // ids are fixed up front, so a handler added during this event first hears the next one.
  std::vector<int> ids;
  ids.reserve(s.subscribers.size());
  for (const auto& sub : s.subscribers) ids.push_back(sub.id);
  // The address is compared before anything is read from s, since the state may already be
  // destroyed. The generation covers a new launch placed at the same address.
  for (int id : ids) {
    // A handler may unsubscribe others, or end the launch (a test that drops it).
    if (g_current != &s || s.generation != gen) return;
    auto it = std::find_if(s.subscribers.begin(), s.subscribers.end(),
                           [id](const auto& sub) { return sub.id == id; });
    // Unsubscribed by an earlier handler of this same event, so it is passed over.
    if (it == s.subscribers.end()) continue;
    Handler handler = it->handler;  // a copy: the handler may unsubscribe itself
    handler(e);
  }
}

// One step of the network: the clock, the timelines, then the events that are due.
void Pump(AdNetworkLaunch::State& s, double dt) {
  // A negative step counts as zero, so the clock never runs backwards.
  s.now += std::max(0.0, dt);
  // Comes before the units are checked, so an answer without latency settles in this pump.
  TakeFillAnswers(s);
  // Precedes delivery, so a handler of SdkInitialized already finds IsInitialized true.
  if (s.initStarted && !s.initialized && s.now >= s.initAt) {
    s.initialized = true;
  }
  for (auto& [key, u] : s.units) {
    using Phase = AdNetworkLaunch::State::UnitPhase;
    if (u.phase == Phase::Loading && s.now >= u.dueAt) {
      if (u.outcome == kNoError) {
        u.phase = Phase::Ready;
        // The lifetime starts when the ad becomes ready, not when it was requested.
        u.expireAt = s.now + s.settings.expirySeconds;
        Enqueue(s, MakeEvent(EventKind::Loaded, key.first, key.second));
      } else {
        u.phase = Phase::Idle;
        Enqueue(s, MakeEvent(EventKind::LoadFailed, key.first, key.second, u.outcome));
      }
    } else if (u.phase == Phase::Ready && s.now >= u.expireAt) {
      u.phase = Phase::Idle;
      // A ready ad that goes stale is reported as a failed load with kExpired, and the unit can
      // then be loaded again.
      Enqueue(s, MakeEvent(EventKind::LoadFailed, key.first, key.second, kExpired));
    }
  }
  if (s.show.active) {
    AdNetworkLaunch::State::Show& show = s.show;
    show.elapsed += std::max(0.0, dt);
    // rewardEarned makes this happen once per ad. With the default 15 seconds it is the first pump
    // at which elapsed reaches 15.
    if (show.format == Format::Rewarded && !show.rewardEarned &&
        show.elapsed >= s.settings.rewardedSeconds) {
      show.rewardEarned = true;
      TraceAd("reward", "rewarded", show.unit, "earned");
      // A reward held for after Hidden is left to EndShow, which sends it when the ad closes.
      if (!show.rewardAfterHidden) SendReward(s, 0.0);
    }
    if (eng::GameObject* overlay = show.overlay.get()) {
      detail::UpdateOverlay(overlay, AdNetwork::Screen());
    } else {
      // Something else destroyed the overlay (a world reset): the ad ends as if closed.
      EndShow(s);
    }
  }

  // Deliver what is due now, oldest first; what handlers cause waits for a later pump.
  const uint64_t cutoff = s.nextSeq;
  std::vector<AdNetworkLaunch::State::Queued> due;
  std::vector<AdNetworkLaunch::State::Queued> later;
  for (auto& q : s.queue) {
    (q.due <= s.now && q.seq < cutoff ? due : later).push_back(std::move(q));
  }
  // Replaced before any handler runs, so events that handlers queue go into the new list and this
  // pass does not see them.
  s.queue = std::move(later);
  // Earliest due time first, then queueing order. Hidden and a reward held for after it share a
  // due time and depend on the second rule.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  const uint64_t gen = s.generation;
  for (const auto& q : due) {
    // A handler may have ended this launch or started another; the rest of this batch is then
    // dropped.
    if (g_current != &s || s.generation != gen) return;
    Deliver(s, q.event);
  }
}

void AdNetworkHost::Update() {
  if (!g_current || g_current->generation != generation) return;
  Pump(*g_current, eng::Time::unscaledDeltaTime);
}

}  // namespace

// The launch that was current is remembered so that it can take over again. Generations start at
// 1, so a host still holding the default 0 matches none.
AdNetworkLaunch::AdNetworkLaunch() : state_(std::make_unique<State>()), previous_(g_current) {
  state_->generation = ++g_lastGeneration;
  g_current = state_.get();
}

AdNetworkLaunch::~AdNetworkLaunch() {
  // Launches end newest first (a launch lives inside the one that made the next).
  if (g_current == state_.get()) g_current = previous_;
}

void AdNetwork::SetSdkKey(const std::string& key) {
  AdNetworkLaunch::State* s = Current("SetSdkKey");
  if (!s) return;
  // A malformed key is stored all the same: the trace says "invalid" here, and later loads fail
  // with kInvalidSdkKey.
  s->sdkKey = key;
  TraceAd("set_sdk_key", "sdk", "", ValidSdkKey(key) ? "ok" : "invalid");
}

void AdNetwork::InitializeSdk() {
  AdNetworkLaunch::State* s = Current("InitializeSdk");
  if (!s) return;
  EnsureHost(*s);
  // A repeated call after initialization is answered with another event, while one made during it
  // is ignored because the first event is still to come.
  if (s->initialized) {
    TraceAd("initialize", "sdk", "", "already");
    Enqueue(*s, MakeEvent(EventKind::SdkInitialized, Format::Rewarded, ""));
    return;
  }
  if (s->initStarted) {
    TraceAd("initialize", "sdk", "", "ignored_initializing");
    return;
  }
  s->initStarted = true;
  s->initAt = s->now + s->settings.initSeconds;
  // Falls due at the same moment as initAt, so the flag and the event change in one pump.
  Enqueue(*s, MakeEvent(EventKind::SdkInitialized, Format::Rewarded, ""), s->settings.initSeconds);
  TraceAd("initialize", "sdk", "", "requested");
}

bool AdNetwork::IsInitialized() {
  AdNetworkLaunch::State* s = Current("IsInitialized");
  return s && s->initialized;
}

void AdNetwork::LoadRewardedAd(const std::string& unit) {
  Load("LoadRewardedAd", Format::Rewarded, unit);
}
bool AdNetwork::IsRewardedAdReady(const std::string& unit) {
  return IsReady("IsRewardedAdReady", Format::Rewarded, unit);
}
void AdNetwork::ShowRewardedAd(const std::string& unit) {
  Show("ShowRewardedAd", Format::Rewarded, unit);
}

void AdNetwork::LoadInterstitial(const std::string& unit) {
  Load("LoadInterstitial", Format::Interstitial, unit);
}
bool AdNetwork::IsInterstitialReady(const std::string& unit) {
  return IsReady("IsInterstitialReady", Format::Interstitial, unit);
}
void AdNetwork::ShowInterstitial(const std::string& unit) {
  Show("ShowInterstitial", Format::Interstitial, unit);
}

namespace {

void ClickBanner(uint64_t generation, const std::string& unit) {
  AdNetworkLaunch::State* s = g_current;
  // As with the overlay callbacks, a press from a banner of another launch is ignored.
  if (!s || s->generation != generation) return;
  auto it = s->banners.find(unit);
  if (it == s->banners.end()) return;
  TraceAd("click", "banner", unit, "ok");
  AdEvent e = MakeEvent(EventKind::Clicked, Format::Banner, unit);
  e.creative = it->second.creative;
  Enqueue(*s, e);
  auto c = s->creatives.find(it->second.creative);
  if (c != s->creatives.end() && !c->second.storeLink.empty()) {
    plat::Device::OpenURL(c->second.storeLink);
  }
}

void SetBannerVisible(const char* call, const std::string& unit, bool visible) {
  AdNetworkLaunch::State* s = Current(call);
  if (!s) return;
  auto it = s->banners.find(unit);
  // Showing or hiding does not create a banner; a unit without one only leaves a trace.
  if (it == s->banners.end()) {
    TraceAd(visible ? "show_banner" : "hide_banner", "banner", unit, "no_banner");
    return;
  }
  it->second.visible = visible;
  if (eng::GameObject* go = it->second.object.get()) go->SetActive(visible);
  TraceAd(visible ? "show_banner" : "hide_banner", "banner", unit, "ok");
}

}  // namespace

void AdNetwork::CreateBanner(const std::string& unit, BannerPosition position) {
  AdNetworkLaunch::State* s = Current("CreateBanner");
  if (!s) return;
  EnsureHost(*s);
  AdNetworkLaunch::State::Banner& banner = s->banners[unit];
  // Creating a banner again for the same unit replaces the old object instead of leaving two on
  // screen.
  if (eng::GameObject* old = banner.object.get()) eng::Object::Destroy(old);
  banner.position = position;
  banner.visible = false;
  // Banners pick from the creatives on disk even when a fill server is set, and each creation can
  // take a draw from the shared stream. They need no load and no initialization.
  const detail::Creative* creative = PickCreative(*s);
  banner.creative = creative ? creative->id : "";
  const uint64_t gen = s->generation;
  eng::GameObject* go = detail::BuildBanner(s->host.get()->transform(), position, creative,
                                            [gen, unit] { ClickBanner(gen, unit); });
  // A new banner stays hidden until ShowBanner, matching the visible flag cleared above.
  go->SetActive(false);
  banner.object = go;
  TraceAd("create_banner", "banner", unit,
          position == BannerPosition::TopCenter ? "top" : "bottom");
}

void AdNetwork::ShowBanner(const std::string& unit) { SetBannerVisible("ShowBanner", unit, true); }
void AdNetwork::HideBanner(const std::string& unit) { SetBannerVisible("HideBanner", unit, false); }

int AdNetwork::Subscribe(Handler handler) {
  AdNetworkLaunch::State* s = Current("Subscribe");
  // 0 means not subscribed. Real ids start at 1, so the owner can pass whatever it received to
  // Unsubscribe.
  if (!s || !handler) return 0;
  const int id = s->nextSubscriber++;
  s->subscribers.push_back({id, std::move(handler)});
  return id;
}

void AdNetwork::Unsubscribe(int id) {
  AdNetworkLaunch::State* s = g_current;  // quiet: owners unsubscribe in OnDestroy at any time
  if (!s || id == 0) return;
  // May run in the middle of a delivery: Deliver looks each id up again, so erasing here does not
  // disturb it.
  s->subscribers.erase(std::remove_if(s->subscribers.begin(), s->subscribers.end(),
                                      [id](const auto& sub) { return sub.id == id; }),
                       s->subscribers.end());
}

OnScreen AdNetwork::Screen() {
  OnScreen out;
  AdNetworkLaunch::State* s = g_current;
  // Reads g_current directly and so gives no warning without a launch. The settings used below
  // have been read by then, because an ad can only become active through Current.
  if (!s || !s->show.active) return out;
  const auto& show = s->show;
  out.showing = true;
  out.format = show.format;
  out.unit = show.unit;
  out.creative = show.creative;
  out.elapsed = show.elapsed;
  if (show.format == Format::Rewarded) {
    // Four seconds into a 15-second ad this gives 11. The reward countdown does not affect
    // closing.
    out.secondsLeft = std::max(0.0, s->settings.rewardedSeconds - show.elapsed);
    if (show.rewardEarned) out.secondsLeft = 0.0;
    out.rewardEarned = show.rewardEarned;
    out.closable = true;
  } else {
    // Here the countdown does hold the ad open: with 5 seconds set, elapsed 3 leaves 2 and cannot
    // be closed, while elapsed 5 leaves 0 and can.
    out.secondsLeft = std::max(0.0, s->settings.interstitialSeconds - show.elapsed);
    out.closable = show.elapsed >= s->settings.interstitialSeconds;
  }
  return out;
}

}  // namespace plat::ads
