// PlayerPrefs costs on the game thread, and the fsyncs they cause.
//
// prefs_set/subject: alternating SetInt and SetFloat on a small set of realistic keys, with an
// EndFrame every 60 sets, on a real store whose writer thread commits to a real file meanwhile.
// One iteration is one set. prefs_set/peer: std::unordered_map<std::string, int> assignment.
// prefs_open/subject: PlayerPrefs::Open of a fresh data dir and Close. prefs_open/peer: the
// least a store on SQLite does: open a fresh file, WAL, synchronous=FULL, create the table in
// one transaction, close.
//
// Counter `fsyncs`: calls of fsync, fdatasync and sync_file_range from any thread per
// iteration, counted exactly by wrappers this binary exports over the C library's (they reach
// SQLite's calls too, as the binary's own definitions come first in symbol lookup). For
// prefs_set the count runs from the first set until Flush has written every change. Before the
// first measurement a plain SQLite commit checks that its syncs reach the wrappers; if they do
// not, the benches report `fsyncs_unavailable=1` instead and say so on stderr.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace {

std::atomic<long> g_syncs{0};

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}
int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}
int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags) {
  static const auto real = Real<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd, offset, nbytes, flags);
}
}

namespace {

// A fresh directory under /tmp, removed at the end.
struct TempDir {
  std::string path = (std::filesystem::temp_directory_path() / "gs-prefs-bench-XXXXXX").string();
  bool ok = mkdtemp(path.data()) != nullptr;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Creates `file` as a fresh SQLite store: the given journal mode, synchronous=FULL, the table
// and its version in one transaction.
bool SqliteCreate(const std::string& file, const char* journal) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  const std::string sql = std::string("PRAGMA journal_mode = ") + journal +
                          "; PRAGMA synchronous = FULL; BEGIN; CREATE TABLE prefs(key TEXT "
                          "PRIMARY KEY, type TEXT NOT NULL, value); PRAGMA user_version = 1; "
                          "COMMIT";
  ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// True when an SQLite commit (rollback journal, synchronous=FULL: it syncs at least twice)
// reaches the wrappers. Checked once.
bool SyncsCounted() {
  static const bool counted = [] {
    TempDir dir;
    const long before = g_syncs.load();
    const bool ok = dir.ok && SqliteCreate(dir.path + "/check.db", "DELETE");
    const bool seen = ok && g_syncs.load() > before;
    if (!seen) {
      std::fprintf(stderr,
                   "prefs bench: SQLite's syncs do not reach this binary's fsync wrappers; "
                   "fsyncs not counted\n");
    }
    return seen;
  }();
  return counted;
}

void ReportSyncs(benchmark::State& state, long syncs) {
  if (SyncsCounted()) {
    state.counters["fsyncs"] =
        benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
  } else {
    state.counters["fsyncs_unavailable"] = 1;
  }
}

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
  SyncsCounted();
  TempDir dir;
  if (!dir.ok || !eng::PlayerPrefs::Open(dir.path)) {
    state.SkipWithError("cannot open a prefs store in a temp dir");
    return;
  }
  const std::vector<std::string>& keys = Keys();
  int n = 0;
  const long before = g_syncs.load();
  for (auto _ : state) {
    const std::string& key = keys[static_cast<size_t>(n) % keys.size()];
    if (n & 1) {
      eng::PlayerPrefs::SetFloat(key, static_cast<float>(n) * 0.5f);
    } else {
      eng::PlayerPrefs::SetInt(key, n);
    }
    if (++n % 60 == 0) eng::PlayerPrefs::EndFrame();
  }
  eng::PlayerPrefs::EndFrame();
  eng::PlayerPrefs::Flush();
  ReportSyncs(state, g_syncs.load() - before);
  eng::PlayerPrefs::Close();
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

void PrefsOpenSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  SyncsCounted();
  long syncs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    state.ResumeTiming();
    const long before = g_syncs.load();
    const bool ok = dir.ok && eng::PlayerPrefs::Open(dir.path);
    eng::PlayerPrefs::Close();
    syncs += g_syncs.load() - before;
    state.PauseTiming();
    if (!ok) {
      state.SkipWithError("cannot open a prefs store in a temp dir");
      break;
    }
    state.ResumeTiming();
  }
  ReportSyncs(state, syncs);
}

void PrefsOpenPeer(benchmark::State& state) {
  SyncsCounted();
  long syncs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    state.ResumeTiming();
    const long before = g_syncs.load();
    const bool ok = dir.ok && SqliteCreate(dir.path + "/prefs.db", "WAL");
    syncs += g_syncs.load() - before;
    state.PauseTiming();
    if (!ok) {
      state.SkipWithError("cannot create an SQLite file in a temp dir");
      break;
    }
    state.ResumeTiming();
  }
  ReportSyncs(state, syncs);
}

}  // namespace

BENCHMARK(PrefsSetSubject)->Name("prefs_set/subject");
BENCHMARK(PrefsSetPeer)->Name("prefs_set/peer");
BENCHMARK(PrefsOpenSubject)->Name("prefs_open/subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrefsOpenPeer)->Name("prefs_open/peer")->Unit(benchmark::kMicrosecond);
