// fuzz/fuzz_entries: one entry function per parser of outside data, shared by the libFuzzer
// targets (fuzz/<name>_fuzz.cpp) and the corpus test (tests/app/fuzz_corpus_test.cpp).
//
// Contract
// - An entry takes raw bytes, puts them where the game reads that kind of data (a string, or a
//   file in a fresh scratch folder under the temp dir), runs the real public entry point, and
//   then checks the documented contract of the outcome: what an accepted input must look like,
//   and that a rejected one got its fallback (one log line, the old state kept, a corrupt file
//   moved aside with its bytes intact). Entries catch nothing: an exception that escapes the
//   parser is a finding like a crash.
// - The Outcome says whether the parser accepted the input and lists every broken promise, one
//   line each. The fuzz targets abort on a broken promise; the test fails on one.
// - Entries restore the global state they touch (data path, settings, asset root, remote-config
//   state, prefs), so tests that run after them see what they saw before. The remote-config
//   state and the prefs store are left reset and closed.
// - Main thread only, one entry at a time. Header-only so the g++ test build needs no extra
//   CMake wiring; only the fuzz targets and the corpus test include it. The remote-config fetch
//   entry, which needs an HTTP server, is in fuzz/remote_config_fetch_entry.h.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/resources/resources.h"
#include "game/services/user_stats.h"
#include "platform/firebase/firebase.h"

namespace gs::fuzz {

struct Outcome {
  bool accepted = false;            // the parser took the input; false: it fell back
  std::vector<std::string> broken;  // every broken promise, one line each
};

using Entry = Outcome (*)(std::string_view input);

namespace detail {

namespace fs = std::filesystem;

inline void Expect(Outcome& o, bool ok, const std::string& promise) {
  if (ok) return;
  for (const std::string& b : o.broken) {
    if (b == promise) return;
  }
  o.broken.push_back(promise);
}

// A fresh folder under the temp dir, removed with its contents at the end of the scope.
class Scratch {
 public:
  Scratch() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "gs-fuzz-XXXXXX").string();
    if (ec) pattern = "/tmp/gs-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool WriteBytes(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Names in `dir` that start with `prefix` and do not end in one of `skipSuffixes`.
inline std::vector<std::string> NamesStartingWith(
    const std::string& dir, const std::string& prefix,
    const std::vector<std::string>& skipSuffixes = {}) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    bool skip = false;
    for (const std::string& s : skipSuffixes) {
      skip = skip ||
             (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0);
    }
    if (!skip) out.push_back(name);
  }
  return out;
}

struct SettingsGuard {
  std::map<std::string, std::string> saved = eng::Settings::All();
  ~SettingsGuard() {
    eng::Settings::Clear();
    for (const auto& [k, v] : saved) eng::Settings::Set(k, v);
  }
};

struct DataPathGuard {
  std::string saved = eng::Application::persistentDataPath;
  ~DataPathGuard() { eng::Application::persistentDataPath = saved; }
};

struct AssetRootGuard {
  std::string saved = eng::Resources::root();
  ~AssetRootGuard() { eng::Resources::SetRoot(saved); }
};

// Warnings and errors logged while it lives.
struct LogLines {
  int warnings0 = eng::Log::Count(eng::LogLevel::Warning);
  int errors0 = eng::Log::Count(eng::LogLevel::Error);
  int warnings() const { return eng::Log::Count(eng::LogLevel::Warning) - warnings0; }
  int errors() const { return eng::Log::Count(eng::LogLevel::Error) - errors0; }
};

inline std::map<std::string, std::string> RemoteValues() {
  std::map<std::string, std::string> out;
  for (const std::string& k : plat::RemoteConfig::Keys()) out[k] = plat::RemoteConfig::GetString(k);
  return out;
}

inline std::string SpriteProblem(const eng::Sprite& s) {
  if (s.width <= 0 || s.height <= 0) return "a decoded image has a size of zero or less";
  if (s.pixels.size() != static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4) {
    return "a decoded image's pixels are not width x height x 4 bytes";
  }
  return {};
}

// A valid 2x2 RGBA PNG, the frame a fuzzed video descriptor can point at.
inline std::string TinyPng() {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
      0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
      0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44,
      0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x18,
      0x80, 0x34, 0x10, 0x00, 0x00, 0x51, 0x6f, 0x07, 0xf9, 0x4f, 0x2f, 0x5d, 0x2a,
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

// Checks a loaded-or-not asset against the Resources contract: a miss logs exactly one
// warning however often it is asked for, and a hit is cached (the same object again).
template <class T>
std::shared_ptr<T> LoadTwice(Outcome& o, const std::string& path) {
  LogLines lines;
  std::shared_ptr<T> first = eng::Resources::Load<T>(path);
  std::shared_ptr<T> second = eng::Resources::Load<T>(path);
  Expect(o, first == second, "loading the same asset twice gave two different answers");
  if (!first) {
    Expect(o, lines.warnings() == 1,
           "a refused asset logged " + std::to_string(lines.warnings()) +
               " warnings over two loads instead of one");
  }
  return first;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// settings: the settings file (FlattenSettingsJson on the text, LoadSettings on the same bytes as
// a file, with one --set override).

inline Outcome FuzzSettings(std::string_view input) {
  using namespace detail;
  Outcome o;
  const std::string text(input);
  std::map<std::string, std::string> flat = {{"fuzz.sentinel", "kept"}};
  const std::map<std::string, std::string> before = flat;
  std::string error;
  o.accepted = gs::app::FlattenSettingsJson(text, "fuzz.json", flat, error);
  if (o.accepted) {
    for (const auto& [k, v] : flat) Expect(o, !k.empty(), "a flattened setting has an empty key");
  } else {
    Expect(o, flat == before, "a failed flatten changed the output map");
    Expect(o, error.find("fuzz.json") != std::string::npos,
           "the flatten error does not name the file: " + error);
  }

  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("settings.json"), input)) return o;
  SettingsGuard guard;
  eng::Settings::Clear();
  eng::Settings::Set("fuzz.before", "1");
  const std::string path = dir.file("settings.json");
  std::string loadError;
  const bool loaded = gs::app::LoadSettings(path, {{"fuzz.override", "v"}}, loadError);
  // Files over 1 MB are refused by size before their text is read.
  if (input.size() <= (1u << 20)) {
    Expect(o, loaded == o.accepted,
           "LoadSettings and FlattenSettingsJson disagree on the same text");
  }
  if (loaded && o.accepted) {
    std::map<std::string, std::string> expected = flat;
    expected["fuzz.override"] = "v";
    Expect(o, eng::Settings::All() == expected,
           "after LoadSettings the settings are not the file's values plus the override");
  } else if (!loaded) {
    Expect(o, eng::Settings::All() == std::map<std::string, std::string>{{"fuzz.before", "1"}},
           "a failed LoadSettings changed the settings");
    Expect(o, loadError.find(path) != std::string::npos,
           "the LoadSettings error does not name the file: " + loadError);
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// input_script: a --script file (ScriptedInput::LoadText), then the whole timeline replayed
// through an InputSystem.

inline Outcome FuzzInputScript(std::string_view input) {
  using namespace detail;
  Outcome o;
  auto owned = std::make_unique<eng::ScriptedInput>();
  eng::ScriptedInput* script = owned.get();
  std::string error;
  o.accepted = script->LoadText(input, "fuzz.script", &error);
  if (!o.accepted) {
    Expect(o, script->pending() == 0, "a refused script still scheduled steps");
    Expect(o, error.rfind("fuzz.script:", 0) == 0,
           "the script error does not start with \"<source>:<line>:\": " + error);
    return o;
  }
  eng::InputSystem input_system;
  input_system.SetBackend(std::move(owned));
  // Polled like the engine does, with finite times that never go backwards. A step whose time
  // overflowed to infinity (a huge "t" plus a huge "hold") is simply never due.
  const double end = script->endTime();
  const bool finiteEnd = std::isfinite(end);
  const double last = finiteEnd ? end : std::numeric_limits<double>::max();
  std::vector<double> polls = {0.0};
  for (int k = 1; k <= 8; ++k) polls.push_back(last / 8.0 * k);
  for (int k = 0; k < 4; ++k) polls.push_back(last);  // held-back edges come out
  for (double t : polls) {
    input_system.Poll(t);
    const auto& touches = input_system.touches();
    Expect(o, touches.size() <= 10, "more than ten touches at once");
    for (const eng::Touch& touch : touches) {
      Expect(o, touch.fingerId >= 0 && touch.fingerId <= 9, "a touch with a finger outside 0..9");
      Expect(o, std::isfinite(touch.position.x) && std::isfinite(touch.position.y),
             "a touch at a position that is not finite");
    }
    Expect(o,
           std::isfinite(input_system.axis("Horizontal", false)) &&
               std::isfinite(input_system.axis("Vertical", false)),
           "an axis that is not finite");
  }
  if (finiteEnd) {
    Expect(o, script->pending() == 0, "steps left over after polling past the script's end");
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// remote_config_file: <data dir>/remote_config.json, the active values a launch reads back.

inline Outcome FuzzRemoteConfigFile(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("remote_config.json"), input)) return o;
  DataPathGuard pathGuard;
  eng::Application::persistentDataPath = dir.path();

  std::optional<plat::FirebaseLaunch> launch(std::in_place);
  LogLines lines;
  const std::map<std::string, std::string> values = RemoteValues();
  Expect(o, lines.warnings() <= 1, "reading the saved values logged more than one warning");
  o.accepted = lines.warnings() == 0;
  if (!o.accepted) Expect(o, values.empty(), "a refused file still gave values");
  for (const auto& [k, v] : values) {
    Expect(o, plat::RemoteConfig::GetValue(k).source == plat::ValueSource::Remote,
           "a saved value does not read as remote");
  }
  const plat::ConfigValue absent = plat::RemoteConfig::GetValue("fuzz.absent.key");
  Expect(o, absent.source == plat::ValueSource::Static && absent.stringValue.empty(),
         "a key that nobody set does not read as the empty static value");

  launch.reset();
  launch.emplace();  // the next launch reads the same file again
  Expect(o, RemoteValues() == values, "a second launch read different values from the same file");
  Expect(o, ReadBytes(dir.file("remote_config.json")) == std::string(input),
         "reading the saved values changed the file");
  return o;
}

// ---------------------------------------------------------------------------------------------
// event_vault: <data dir>/eventsvault.json read by UserStats.

inline Outcome FuzzEventVault(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  const std::string vault = dir.file("eventsvault.json");
  if (!dir.ok() || !WriteBytes(vault, input)) return o;
  DataPathGuard pathGuard;
  eng::Application::persistentDataPath = dir.path();

  Morvik::UserStats stats;
  stats.EventsVaultList = {"fuzz.stale"};
  LogLines lines;
  stats.ReadAndLoadEventsVault();
  const std::vector<std::string> aside = NamesStartingWith(dir.path(), "eventsvault.json.corrupt-");
  o.accepted = Exists(vault);
  if (o.accepted) {
    Expect(o, aside.empty(), "an accepted vault was also moved aside");
    Expect(o, lines.errors() == 0, "an accepted vault logged an error");
    Expect(o, ReadBytes(vault) == std::string(input), "loading the vault changed the file");
    // What was loaded survives a save and the next launch.
    const std::vector<std::string> loaded = stats.EventsVaultList;
    stats.SaveAndStoreEventsVault();
    Morvik::UserStats next;
    next.ReadAndLoadEventsVault();
    Expect(o, next.EventsVaultList == loaded, "the vault changed over a save and a reload");
  } else {
    Expect(o, stats.EventsVaultList.empty(), "a refused vault did not start empty");
    Expect(o, lines.errors() == 1, "a refused vault did not log exactly one error");
    Expect(o, aside.size() == 1, "a refused vault was not moved aside to one .corrupt file");
    if (aside.size() == 1) {
      Expect(o, ReadBytes(dir.file(aside[0])) == std::string(input),
             "the moved-aside vault does not hold the original bytes");
    }
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// prefs_db: <data dir>/prefs.db opened by PlayerPrefs.

inline Outcome FuzzPrefsDb(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("prefs.db"), input)) return o;
  eng::PlayerPrefs::Close();
  const bool opened = eng::PlayerPrefs::Open(dir.path());
  const std::vector<std::string> aside =
      NamesStartingWith(dir.path(), "prefs.db.corrupt-", {"-wal", "-shm"});
  // The folder is writable, so a file that cannot be used must be moved aside.
  Expect(o, opened,
         "Open failed on a writable folder: the file was neither loaded nor moved aside");
  o.accepted = opened && aside.empty();
  if (opened && !aside.empty()) {
    Expect(o, aside.size() == 1, "a refused file was moved aside more than once");
    Expect(o, eng::PlayerPrefs::All().empty(), "prefs are not empty after the file went aside");
    Expect(o, ReadBytes(dir.file(aside[0])) == std::string(input),
           "the moved-aside file does not hold the original bytes");
  }
  if (opened) {
    // Whatever was opened takes a write that survives the next launch, with the old keys.
    std::vector<eng::PlayerPrefs::Entry> before = eng::PlayerPrefs::All();
    eng::PlayerPrefs::SetString("fuzz.probe", "written");
    eng::PlayerPrefs::Close();
    const bool reopened = eng::PlayerPrefs::Open(dir.path());
    Expect(o, reopened, "the file written by the last launch does not open");
    Expect(
        o,
        NamesStartingWith(dir.path(), "prefs.db.corrupt-", {"-wal", "-shm"}).size() == aside.size(),
        "the file written by the last launch was moved aside");
    Expect(o, eng::PlayerPrefs::GetString("fuzz.probe") == "written",
           "a value set before Close was lost");
    eng::PlayerPrefs::DeleteKey("fuzz.probe");
    std::vector<eng::PlayerPrefs::Entry> after = eng::PlayerPrefs::All();
    bool same = before.size() == after.size();
    for (size_t i = 0; same && i < before.size(); ++i) {
      same = before[i].key == after[i].key && before[i].type == after[i].type &&
             before[i].value == after[i].value;
    }
    Expect(o, same, "the keys read from the file changed over a write and a reload");
  }
  eng::PlayerPrefs::Close();
  return o;
}

// ---------------------------------------------------------------------------------------------
// wav: assets/<path>.wav through Resources::Load<AudioClip>.

inline Outcome FuzzWav(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("fuzz/clip.wav"), input)) return o;
  AssetRootGuard rootGuard;
  eng::Resources::SetRoot(dir.path());
  std::shared_ptr<eng::AudioClip> clip = LoadTwice<eng::AudioClip>(o, "fuzz/clip");
  eng::AudioClip direct;
  Expect(o, eng::AudioClip::ParseWav(input, direct, nullptr) == (clip != nullptr),
         "ParseWav and Resources::Load disagree on the same bytes");
  o.accepted = clip != nullptr;
  if (clip) {
    Expect(o, clip->channels >= 1 && clip->channels <= 16,
           "a clip with a channel count outside 1..16");
    Expect(o, clip->frequency >= 1 && clip->frequency <= 1000000, "a clip with a bad rate");
    if (clip->channels >= 1) {
      Expect(o, clip->samples.size() % static_cast<size_t>(clip->channels) == 0,
             "a clip whose samples are not whole frames");
    }
    Expect(o, clip->samples.size() <= input.size(), "a clip with more samples than bytes");
    const double expected =
        clip->frequency > 0 ? static_cast<double>(clip->frames()) / clip->frequency : 0.0;
    Expect(
        o,
        std::isfinite(clip->length) && std::fabs(clip->length - expected) <= 1e-3 * expected + 1e-6,
        "a clip whose length is not frames / frequency");
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// image: assets/<path>.png through Resources::Load<Sprite> (the decoder sniffs PNG or JPEG).

inline Outcome FuzzImage(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("fuzz/image.png"), input)) return o;
  AssetRootGuard rootGuard;
  eng::Resources::SetRoot(dir.path());
  std::shared_ptr<eng::Sprite> sprite = LoadTwice<eng::Sprite>(o, "fuzz/image");
  o.accepted = sprite != nullptr;
  if (sprite) {
    const std::string problem = SpriteProblem(*sprite);
    Expect(o, problem.empty(), problem);
    if (problem.empty()) {
      const eng::Color c = sprite->GetPixel(sprite->width - 1, sprite->height - 1);
      Expect(o, c.a >= 0.0f && c.a <= 1.0f, "a pixel with alpha outside 0..1");
    }
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// video: assets/<path>/clip.json through Resources::Load<VideoClip>, beside two good frames
// (f0.png, f1.png) and a broken one (f2.png), then every frame asked for.

inline Outcome FuzzVideo(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("fuzz/clip/clip.json"), input) ||
      !WriteBytes(dir.file("fuzz/clip/f0.png"), TinyPng()) ||
      !WriteBytes(dir.file("fuzz/clip/f1.png"), TinyPng()) ||
      !WriteBytes(dir.file("fuzz/clip/f2.png"), "not a png")) {
    return o;
  }
  AssetRootGuard rootGuard;
  eng::Resources::SetRoot(dir.path());
  std::shared_ptr<eng::VideoClip> clip = LoadTwice<eng::VideoClip>(o, "fuzz/clip");
  o.accepted = clip != nullptr;
  if (!clip) return o;
  Expect(o, clip->frameRate > 0.0 && clip->frameRate <= 1000.0,
         "a clip with a frame rate outside (0, 1000]");
  Expect(o, std::isfinite(clip->length) && clip->length >= 0.0, "a clip with a bad length");
  Expect(o, clip->width >= 0 && clip->height >= 0, "a clip with a negative size");
  const int count = clip->frameCount();
  Expect(o, count >= 0, "a clip with a negative frame count");
  for (int index : {-1, 0, 1, 2, 3, count - 1, count}) {
    std::shared_ptr<const eng::Sprite> frame = clip->Frame(index);
    std::shared_ptr<const eng::Sprite> again = clip->Frame(index);
    Expect(o, (frame == nullptr) == (again == nullptr), "a frame decoded once but not twice");
    if (frame) {
      const std::string problem = SpriteProblem(*frame);
      Expect(o, problem.empty(), problem);
    }
  }
  return o;
}

// ---------------------------------------------------------------------------------------------

// The libFuzzer side: quiet logs (GS_FUZZ_VERBOSE=1 keeps them), and abort on a broken promise
// so the fuzzer keeps the input.
inline void QuietLogsUnlessVerbose() {
  const char* verbose = std::getenv("GS_FUZZ_VERBOSE");
  if (verbose && *verbose && std::string(verbose) != "0") return;
  // One past Error: nothing reaches stderr; the counts still move.
  eng::Log::SetStderrLevel(static_cast<eng::LogLevel>(static_cast<int>(eng::LogLevel::Error) + 1));
}

inline int RunOrAbort(Entry entry, const uint8_t* data, size_t size) {
  const Outcome o = entry(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!o.broken.empty()) {
    for (const std::string& line : o.broken)
      std::fprintf(stderr, "BROKEN PROMISE: %s\n", line.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace gs::fuzz
