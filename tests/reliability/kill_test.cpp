// Kill durability: the bot plays on one data dir while the test kills the game with SIGKILL at
// random moments and starts it again, many times in a row. After every kill the store must be
// sound and the player's progress must hold:
// - prefs.db passes PRAGMA integrity_check and is never moved aside as corrupt;
// - the coin balance and the progress counters never go backwards across kills (the template
//   indices may drop only when they wrap, which a completed level pays for in the same frame);
// - every payout the trace showed more than a margin before the kill is in the store;
// - the balance and "BattleCompleteCount", which the game writes in the same frame at every
//   runner payout, agree with each other: the store holds a balance the game wrote with that
//   count or after it, before the next count (the transform runner's payouts write only the
//   balance).
//
// GS_KILLS sets the number of kills (default 30), GS_KILL_SEED the seed (default: random; it is
// printed on failure), GS_KILL_MARGIN_MS how long before a kill a traced payout must be on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/reliability_util.h"
#include "tests/support/game_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Clock = std::chrono::steady_clock;
using gs::testing::Json;
using namespace std::chrono_literals;

long long EnvNumber(const char* name, long long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(v, &end, 10);
  return end && *end == '\0' ? n : fallback;
}

// Counters that only ever rise. Not the balance: purchases lower it. Not "TotalCoinsCount":
// banking a run writes it as the balance plus the run's coins, so a purchase since the last
// bank lowers it too.
const char* const kRisingKeys[] = {
    "current_scene_text",
    "current_scene_no_text", "BattleCompleteCount",   "TotalTime",
    "gameOpenCounter",       "numberOfSessionPlayed", "userstats_event_id",
    "userstats_session_id",
};
// Template indices: they rise, or wrap back when a level is completed ("current_scene_text"
// rises in the same frame).
const char* const kWrappingKeys[] = {"current_scene", "current_scene_number"};

// A "pref" line of the trace, stamped with the moment the test first saw it in the file.
struct SeenPref {
  Clock::time_point seen;
  int64_t frame = 0;
  std::string key;
  Json value;
};

// Follows a trace file while the game writes it; only whole lines are taken.
class TraceFollower {
 public:
  explicit TraceFollower(std::string path) : path_(std::move(path)) {}

  void Poll() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto now = Clock::now();
    size_t start = 0;
    for (size_t nl; (nl = chunk.find('\n', start)) != std::string::npos; start = nl + 1) {
      Take(chunk.substr(start, nl - start), now);
    }
    offset_ += start;
  }

  const std::vector<SeenPref>& prefs() const { return prefs_; }
  size_t Payouts() const {
    size_t n = 0;
    for (const SeenPref& p : prefs_) n += p.key == "LifeTimeScore";
    return n;
  }

 private:
  void Take(const std::string& line, Clock::time_point now) {
    if (line.find("\"pref\"") == std::string::npos) return;
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_object() || j.value("kind", "") != "pref" || !j.contains("value")) return;
    prefs_.push_back({now, j.value("frame", int64_t{0}), j.value("key", ""), j["value"]});
  }

  std::string path_;
  size_t offset_ = 0;
  std::vector<SeenPref> prefs_;
};

int CorruptCopies(const std::string& dataDir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dataDir, ec)) {
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
  }
  return n;
}

TEST(KillDurability, ProgressSurvivesSigkillAtRandomMoments) {
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the gorgostomp binary is not built";
  const long long kills = EnvNumber("GS_KILLS", 30);
  const auto margin = std::chrono::milliseconds(EnvNumber("GS_KILL_MARGIN_MS", 200));
  const uint32_t seed = static_cast<uint32_t>(
      EnvNumber("GS_KILL_SEED", static_cast<long long>(std::random_device{}())));
  SCOPED_TRACE("GS_KILL_SEED=" + std::to_string(seed) + " (set it to replay this run)");
  std::mt19937 rng(seed);
  // Short waits kill the game while it opens the store; long ones in the middle of play.
  std::uniform_int_distribution<int> waitMs(10, 1200);

  TempDir tmp("gs-kill");
  const std::string data = tmp.file("data");
  const std::string db = data + "/prefs.db";
  std::map<std::string, long long> last;          // store values after the previous kill
  // The balances written while "BattleCompleteCount" held each value. A runner payout writes
  // the count and the balance in one frame; the transform runner's payouts write only the
  // balance.
  std::map<long long, std::set<long long>> balancesAtCount;
  long long payoutsSeen = 0;

  for (long long k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1) + " of " + std::to_string(kills));
    const std::string trace = tmp.file("trace" + std::to_string(k) + ".jsonl");
    const pid_t pid = gs::reliability::Spawn(
        binary,
        {"--headless", "--autoplay", "--seconds", "1000000", "--data-dir", data, "--trace", trace,
         "--set", "autoplay.seed=" + std::to_string(k + 1),
         // The balance is checked as only rising here, so the bot does not spend it on skins.
         "--set", "autoplay.shop=0"},
        tmp.file("out.txt"));
    ASSERT_GT(pid, 0) << "fork failed";
    TraceFollower follower(trace);
    // Every other kill lands just after a payout reaches the trace, while the writer thread is
    // committing that frame: the moment a batch could be torn.
    const bool atPayout = k % 2 == 1;
    const auto start = Clock::now();
    const auto killAt = start + std::chrono::milliseconds(waitMs(rng));
    size_t payoutsBefore = 0;
    for (bool armed = false;;) {
      follower.Poll();
      const auto now = Clock::now();
      if (!atPayout && now >= killAt) break;
      if (atPayout) {
        const size_t payouts = follower.Payouts();
        if (now >= killAt && !armed) {
          armed = true;
          payoutsBefore = payouts;
        } else if (armed && payouts > payoutsBefore) {
          break;
        }
        if (now >= killAt + 3s) break;  // no payout came: kill anyway
      }
      std::this_thread::sleep_for(atPayout ? 100us : 1ms);
    }
    const auto killedAt = Clock::now();
    kill(pid, SIGKILL);
    const gs::reliability::Finished f = gs::reliability::Finish(pid, 10s);
    ASSERT_EQ(f.signal, SIGKILL) << "the game ended before it was killed (exit " << f.exitCode
                                 << "):\n"
                                 << gs::reliability::ReadText(tmp.file("out.txt"));

    if (!std::filesystem::exists(db)) continue;  // killed before the store was created
    const gs::reliability::Store store = gs::reliability::ReadStore(db);
    ASSERT_TRUE(store.opened) << store.error;
    ASSERT_EQ(store.integrity, "ok");
    ASSERT_EQ(CorruptCopies(data), 0) << "the game moved its store aside as corrupt";

    // Balances shown in the trace well before the kill are on disk: the store holds the last
    // one traced then, or one written after it (purchases lower the balance, so "on disk" is
    // "not older than that write"). Collect what each frame wrote of the balance and the count.
    std::map<int64_t, std::map<std::string, long long>> frames;
    std::optional<long long> settled;         // the last balance traced well before the kill
    std::set<long long> balancesSinceSettled;  // it and every balance traced after it
    int64_t settledFrame = -1;
    for (const SeenPref& p : follower.prefs()) {
      if (!p.value.is_number_integer()) continue;
      if (p.key == "LifeTimeScore" || p.key == "BattleCompleteCount") {
        frames[p.frame][p.key] = p.value.get<long long>();
      }
      if (p.key != "LifeTimeScore") continue;
      ++payoutsSeen;
      if (p.seen + margin < killedAt) {
        settled = p.value.get<long long>();
        settledFrame = p.frame;
        balancesSinceSettled = {*settled};
      } else {
        balancesSinceSettled.insert(p.value.get<long long>());
      }
    }
    if (settled) {
      EXPECT_TRUE(balancesSinceSettled.count(store.Int("LifeTimeScore")))
          << "the balance " << *settled << " traced at frame " << settledFrame
          << " well before the kill is not in the store, nor any balance written after it (the "
             "store holds "
          << store.Int("LifeTimeScore") << ")";
    }
    // The launch went on from what the store held after the previous kill.
    std::optional<long long> count;
    if (last.count("BattleCompleteCount")) count = last["BattleCompleteCount"];
    for (const auto& [frame, keys] : frames) {
      if (keys.count("BattleCompleteCount")) {
        count = keys.at("BattleCompleteCount");
        balancesAtCount[*count].clear();
      }
      if (count && keys.count("LifeTimeScore"))
        balancesAtCount[*count].insert(keys.at("LifeTimeScore"));
    }
    if (store.values.count("BattleCompleteCount")) {
      auto it = balancesAtCount.find(store.Int("BattleCompleteCount"));
      if (it != balancesAtCount.end() && !it->second.empty()) {
        EXPECT_TRUE(it->second.count(store.Int("LifeTimeScore")))
            << "the store holds \"BattleCompleteCount\" " << it->first << " with the balance "
            << store.Int("LifeTimeScore")
            << ", which the game never wrote while the count held that value (not with it, nor "
               "after it)";
      }
    }

    const bool levelDone = store.Int("current_scene_text") > last["current_scene_text"];
    for (const char* key : kRisingKeys) {
      const long long now = store.Int(key);
      if (last.count(key)) {
        EXPECT_GE(now, last[key]) << key << " went backwards";
      }
      last[key] = now;
    }
    for (const char* key : kWrappingKeys) {
      const long long now = store.Int(key);
      if (last.count(key) && !levelDone) {
        EXPECT_GE(now, last[key]) << key << " went backwards";
      }
      last[key] = now;
    }
    if (HasFailure()) break;
  }

  // The game still starts on the data dir and keeps what it had.
  const gs::reliability::Finished clean = gs::reliability::RunBinary(
      binary,
      {"--headless", "--autoplay", "--seconds", "5", "--data-dir", data, "--set", "autoplay.shop=0"},
      tmp.file("clean.txt"));
  EXPECT_EQ(clean.exitCode, 0) << clean.output;
  const gs::reliability::Store after = gs::reliability::ReadStore(db);
  EXPECT_EQ(after.integrity, "ok") << after.error;
  EXPECT_GE(after.Int("LifeTimeScore"), last["LifeTimeScore"]);
  // Some levels were won between the kills, or the test proved nothing about payouts.
  EXPECT_GT(payoutsSeen, 0) << "no payout reached the trace in " << kills << " runs";
}

}  // namespace
