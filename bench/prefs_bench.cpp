// PlayerPrefs set cost on the game thread, against a plain hash-map assignment.
//
// prefs_set/subject: alternating SetInt and SetFloat on a small set of realistic keys, with an
// EndFrame every 60 sets, on a real store whose writer thread commits to a real file meanwhile.
// One iteration is one set. prefs_set/peer: std::unordered_map<std::string, int> assignment.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace {

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = {
      "coins",         "LifeTimeScore",   "current_scene_text", "music_volume",
      "sound_volume",  "vibration",       "selected_dino",      "keys_held",
      "boss_progress", "spin_multiplier", "last_reward_time",   "session_count",
      "item_unlock",   "market_card_3",   "defense_wave",       "swap_best_score",
  };
  return keys;
}

void PrefsSetSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  std::string dir = (std::filesystem::temp_directory_path() / "gs-prefs-bench-XXXXXX").string();
  if (!mkdtemp(dir.data()) || !eng::PlayerPrefs::Open(dir)) {
    state.SkipWithError("cannot open a prefs store in a temp dir");
    return;
  }
  const std::vector<std::string>& keys = Keys();
  int n = 0;
  for (auto _ : state) {
    const std::string& key = keys[static_cast<size_t>(n) % keys.size()];
    if (n & 1) {
      eng::PlayerPrefs::SetFloat(key, static_cast<float>(n) * 0.5f);
    } else {
      eng::PlayerPrefs::SetInt(key, n);
    }
    if (++n % 60 == 0) eng::PlayerPrefs::EndFrame();
  }
  eng::PlayerPrefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void PrefsSetPeer(benchmark::State& state) {
  const std::vector<std::string>& keys = Keys();
  std::unordered_map<std::string, int> map;
  for (const std::string& key : keys) map[key] = 0;
  int n = 0;
  for (auto _ : state) {
    map[keys[static_cast<size_t>(n) % keys.size()]] = n;
    benchmark::DoNotOptimize(map);
    ++n;
  }
}

}  // namespace

BENCHMARK(PrefsSetSubject)->Name("prefs_set/subject");
BENCHMARK(PrefsSetPeer)->Name("prefs_set/peer");
