// A purchase is all or nothing across a kill: the bot plays with the shop on and a rich balance
// from a level count that leads to the boss fight at once (so it buys every skin, one after
// another, after the fight, and then a hand card in the market after the next level), and the
// test kills the game with SIGKILL the moment a chosen purchase reaches the trace, at once or a
// few milliseconds later. Then, from the store the kill left (read with SQLite) and the trace:
// - each purchase the trace shows is either whole in the store (the balance is the one it wrote
//   or a later one, and the item is owned) or absent (the balance is one written before it, and
//   the item is not owned); never the coins without the item, nor the item without the coins;
// - each purchase writes the balance and the item in the frame that traces it, so one commit
//   holds both.
// The store can be one frame ahead of the trace (the batch commits while the frame's trace
// lines are still being written); a balance the trace never showed is then newer than every
// traced purchase, which must all be owned.
//
// GS_PURCHASE_KILLS sets the number of runs (default 16), GS_PURCHASE_KILL_SEED the seed (default:
// random; it is printed on failure). Runs stop early when the time budget (40 s) is spent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/reliability/reliability_util.h"
#include "tests/support/game_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Clock = std::chrono::steady_clock;
using gs::testing::Json;
using namespace std::chrono_literals;

constexpr long long kStartBalance = 100000;

long long EnvNumber(const char* name, long long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(v, &end, 10);
  return end && *end == '\0' ? n : fallback;
}

// Counts the purchases in a trace file while the game writes it; reads only what is new, and
// only whole lines.
class PurchaseFollower {
 public:
  explicit PurchaseFollower(std::string path) : path_(std::move(path)) {}

  size_t Poll() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return count_;
    in.seekg(static_cast<std::streamoff>(offset_));
    const std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    for (size_t nl; (nl = chunk.find('\n', start)) != std::string::npos; start = nl + 1) {
      const std::string_view line(chunk.data() + start, nl - start);
      count_ += line.find("\"skin_bought\"") != std::string_view::npos ||
                line.find("\"card_bought\"") != std::string_view::npos;
    }
    offset_ += start;
    return count_;
  }

 private:
  std::string path_;
  size_t offset_ = 0;
  size_t count_ = 0;
};

struct Purchase {
  int64_t frame = 0;
  std::string itemKey;  // the pref that says the item is owned
  size_t move = 0;      // index of its balance write among all balance writes
};

bool Owned(const gs::reliability::Store& store, const std::string& key) {
  return store.values.count(key) && store.Int(key) != 0;
}

TEST(PurchaseKill, APurchaseIsWholeOrAbsentAfterSigkill) {
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the gorgostomp binary is not built";
  const long long runs = EnvNumber("GS_PURCHASE_KILLS", 16);
  const uint32_t seed = static_cast<uint32_t>(
      EnvNumber("GS_PURCHASE_KILL_SEED", static_cast<long long>(std::random_device{}())));
  SCOPED_TRACE("GS_PURCHASE_KILL_SEED=" + std::to_string(seed) + " (set it to replay this run)");
  std::mt19937 rng(seed);
  // The bot buys six skins in a row, then a card (the seventh purchase).
  std::uniform_int_distribution<int> whichSkin(0, 5);
  constexpr size_t kCard = 6;
  std::uniform_int_distribution<int> delayUs(0, 4000);
  const auto budgetEnd = Clock::now() + 40s;

  TempDir tmp("gs-buykill");
  int wholeAtKill = 0, absentAtKill = 0, aheadOfTrace = 0, missed = 0, done = 0, cards = 0;
  for (long long r = 0; r < runs && Clock::now() < budgetEnd; ++r) {
    SCOPED_TRACE("run " + std::to_string(r + 1) + " of " + std::to_string(runs));
    const std::string data = tmp.file("data" + std::to_string(r));
    const std::string trace = tmp.file("trace" + std::to_string(r) + ".jsonl");
    const gs::reliability::Finished set = gs::reliability::RunBinary(
        binary, {"prefs", "set", "LifeTimeScore", std::to_string(kStartBalance), "--data-dir", data},
        tmp.file("set.txt"));
    ASSERT_EQ(set.exitCode, 0) << set.output;
    // Two levels counted: the next win leads to the boss fight, and the market follows.
    const gs::reliability::Finished level = gs::reliability::RunBinary(
        binary, {"prefs", "set", "current_scene_text", "2", "--data-dir", data},
        tmp.file("set.txt"));
    ASSERT_EQ(level.exitCode, 0) << level.output;

    const size_t target = r % 4 == 3 ? kCard : static_cast<size_t>(whichSkin(rng));
    // A third of the kills come the moment the purchase is seen, the rest a little later.
    const auto delay = std::chrono::microseconds(r % 3 == 0 ? 0 : delayUs(rng));
    const pid_t pid = gs::reliability::Spawn(
        binary,
        {"--headless", "--autoplay", "--seconds", "1000000", "--data-dir", data, "--trace", trace,
         "--set", "autoplay.seed=" + std::to_string(r + 1), "--set", "autoplay.shop=1"},
        tmp.file("out.txt"));
    ASSERT_GT(pid, 0) << "fork failed";
    const auto giveUp = Clock::now() + 10s;
    PurchaseFollower follower(trace);
    bool seen = false;
    while (Clock::now() < giveUp) {
      if (follower.Poll() > target) {
        seen = true;
        break;
      }
      std::this_thread::sleep_for(100us);
    }
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    const gs::reliability::Finished f = gs::reliability::Finish(pid, 10s);
    ASSERT_EQ(f.signal, SIGKILL) << "the game ended before it was killed (exit " << f.exitCode
                                 << "):\n"
                                 << gs::reliability::ReadText(tmp.file("out.txt"));
    if (!seen) {
      ++missed;
      continue;
    }
    ++done;

    const gs::reliability::Store store = gs::reliability::ReadStore(data + "/prefs.db");
    ASSERT_TRUE(store.opened) << store.error;
    ASSERT_EQ(store.integrity, "ok");

    // The balance writes and the purchases, in trace order.
    const gs::testing::Trace t = gs::testing::ReadTrace(trace);
    std::vector<long long> balances;  // every balance written, in order
    std::vector<Purchase> purchases;
    std::set<std::pair<int64_t, std::string>> writes;  // (frame, key) of every pref write
    for (const Json& j : t.lines) {
      const int64_t frame = j.value("frame", int64_t{0});
      if (j.value("kind", "") == "pref") {
        writes.insert({frame, j.value("key", "")});
        if (j.value("key", "") == "LifeTimeScore") balances.push_back(j.value("value", 0LL));
      }
      if (j.value("kind", "") != "game") continue;
      const std::string name = j.value("name", "");
      if ((name == "skin_bought" && j.value("by", "") == "coins") || name == "card_bought") {
        ASSERT_FALSE(balances.empty()) << "a purchase before any balance write: " << j.dump();
      }
      if (name == "skin_bought" && j.value("by", "") == "coins") {
        purchases.push_back({frame, std::to_string(j.value("item", 0)), balances.size() - 1});
      } else if (name == "card_bought") {
        purchases.push_back(
            {frame, "HandCard" + std::to_string(j.value("handId", 0)), balances.size() - 1});
      }
    }
    ASSERT_GT(purchases.size(), target) << "the purchase seen live is not in the trace";

    // Where the store's balance sits among the writes: -1 is the balance before the launch.
    const long long stored = store.Int("LifeTimeScore", -1);
    std::vector<long long> at;
    if (stored == kStartBalance) at.push_back(-1);
    for (size_t i = 0; i < balances.size(); ++i) {
      if (balances[i] == stored) at.push_back(static_cast<long long>(i));
    }
    const bool ahead = at.empty();
    aheadOfTrace += ahead;
    for (size_t p = 0; p < purchases.size(); ++p) {
      const Purchase& buy = purchases[p];
      SCOPED_TRACE("purchase of " + buy.itemKey + " at frame " + std::to_string(buy.frame));
      EXPECT_TRUE(writes.count({buy.frame, "LifeTimeScore"}) && writes.count({buy.frame, buy.itemKey}))
          << "the purchase did not write the balance and the item in its own frame";
      const bool owned = Owned(store, buy.itemKey);
      bool paid = ahead, unpaid = false;
      for (long long i : at) {
        if (i >= static_cast<long long>(buy.move)) paid = true;
        if (i < static_cast<long long>(buy.move)) unpaid = true;
      }
      if (owned) {
        EXPECT_TRUE(paid) << "the item is owned but the store's balance " << stored
                          << " was written before its price was taken";
      } else {
        EXPECT_TRUE(unpaid) << "the price was taken (the store holds " << stored
                            << ") but the item is not owned";
      }
      if (p == target) {
        (owned ? wholeAtKill : absentAtKill) += 1;
        cards += buy.itemKey.rfind("HandCard", 0) == 0;
      }
    }
    if (HasFailure()) break;
  }
  std::cout << "[ purchase kill ] " << done << " kills at a purchase: " << wholeAtKill
            << " found it stored, " << absentAtKill << " found it not yet stored ("
            << aheadOfTrace << " stores a frame ahead of the trace; " << cards
            << " at a card); " << missed
            << " runs saw no purchase\n";
  EXPECT_GT(done, 0) << "no run reached a purchase";
}

}  // namespace
