// Money is never created or lost: the real game binary, headless, played by the bot through a
// mixed session (runner and transform levels, boss fights, the chest board, skin purchases, the
// market, level-end videos), judged by its trace and the store it leaves behind.
// - Every balance write traces "coins" {delta, balance, reason}; each one's balance is the one
//   before plus its delta, starting from the balance the data dir was given, and the last one is
//   the stored "LifeTimeScore".
// - No write of the balance bypasses that event: the store's own "pref" lines for the balance
//   are the same writes, in the same frames, with the same values.
// - Each purchase and payout event is matched by a coin move in its frame with its amount: a
//   skin bought for coins, a card bought, a chest opened, and each level-end payout (the sum of
//   the level's coin moves since the previous level end).
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ads.h"
#include "tests/support/game_binary.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;
using Settings = std::vector<std::pair<std::string, std::string>>;

// What moves coins, by the reason its "coins" event names. A reason outside this list is a
// balance write whose caller did not say what it was for.
const std::set<std::string> kPayouts = {"level", "end_scene", "chest", "ad_reward", "defence",
                                         "swap"};
const std::set<std::string> kSpendings = {"skin", "card"};
// Reasons that belong to a level's payout ("level_end" payout).
const std::set<std::string> kLevelReasons = {"level", "end_scene"};

struct CoinMove {
  int64_t frame = 0;
  int64_t delta = 0;
  int64_t balance = 0;
  std::string reason;
};

struct MoneyCase {
  const char* name;
  int startBalance;  // given to the data dir before the first launch
  bool watchAds;
  const char* seed;
  double seconds;
};

class MoneyWalk : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyWalk, TheTracedCoinMovesAddUpToTheStoredBalance) {
  const MoneyCase& c = GetParam();
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the game binary is not built (run through ctest)";
  GameRun run(binary);
  if (c.startBalance != 0) {
    ASSERT_TRUE(run.SetPref("LifeTimeScore", std::to_string(c.startBalance))) << run.output();
  }
  Settings settings = gs::testing::FastNetworkSettings();
  settings.insert(settings.end(), {{"autoplay.skill", "1"},
                                   {"autoplay.seed", c.seed},
                                   {"autoplay.watch_ads", c.watchAds ? "1" : "0"},
                                   {"autoplay.shop", "1"},
                                   {"defense.autoplay_every", "3"}});
  const Trace trace = run.Play(c.seconds, settings);
  ASSERT_EQ(run.exitCode(), 0) << run.output();
  ASSERT_EQ(trace.bad, 0);
  const std::string stored = run.GetPref("LifeTimeScore");
  ASSERT_FALSE(stored.empty()) << "no balance was stored";

  std::vector<CoinMove> moves;
  std::vector<std::pair<int64_t, int64_t>> prefWrites;  // frame, value of each balance write
  for (const Json& j : trace.lines) {
    const std::string kind = j.value("kind", "");
    if (kind == "pref" && j.value("key", "") == "LifeTimeScore") {
      ASSERT_TRUE(j.contains("value")) << "the balance was deleted: " << j.dump();
      prefWrites.push_back({j.value("frame", int64_t{0}), j.value("value", int64_t{0})});
    }
    if (kind == "pref" && j.value("deleted_all", false)) FAIL() << "the store was wiped: " << j;
    if (kind == "game" && j.value("name", "") == "coins") {
      moves.push_back({j.value("frame", int64_t{0}), j.value("delta", int64_t{0}),
                       j.value("balance", int64_t{0}), j.value("reason", "")});
    }
  }

  // Each write follows from the one before; the last is what the store kept.
  int64_t balance = c.startBalance;
  int64_t sum = 0;
  std::map<std::string, int> byReason;
  for (size_t i = 0; i < moves.size(); ++i) {
    const CoinMove& m = moves[i];
    SCOPED_TRACE("coin move " + std::to_string(i) + " at frame " + std::to_string(m.frame) +
                 " (" + m.reason + ")");
    EXPECT_TRUE(kPayouts.count(m.reason) || kSpendings.count(m.reason))
        << "a balance write with no known reason: " << m.reason;
    if (kPayouts.count(m.reason)) {
      EXPECT_GE(m.delta, 0) << "a payout took coins";
    }
    if (kSpendings.count(m.reason)) {
      EXPECT_LE(m.delta, 0) << "a purchase paid coins";
    }
    EXPECT_EQ(m.balance, balance + m.delta) << "a lost or doubled write";
    EXPECT_GE(m.balance, 0);
    balance = m.balance;
    sum += m.delta;
    ++byReason[m.reason];
  }
  EXPECT_EQ(std::to_string(c.startBalance + sum), stored)
      << "the traced coin moves do not add up to the stored balance";

  // The store saw exactly these writes: none bypassed the coin store.
  ASSERT_EQ(prefWrites.size(), moves.size()) << "balance writes without a coin event, or the "
                                                "other way round";
  for (size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(prefWrites[i].first, moves[i].frame) << "write " << i;
    EXPECT_EQ(prefWrites[i].second, moves[i].balance) << "write " << i;
  }

  // Each purchase and payout event has its coin move in the same frame, with its amount.
  // The unmatched move of that frame, reason and amount, marked as matched; null if none.
  auto takeMove = [&](int64_t frame, const std::string& reason, int64_t delta) -> CoinMove* {
    for (CoinMove& m : moves) {
      if (m.frame == frame && m.reason == reason && m.delta == delta) {
        m.reason += " (matched)";
        return &m;
      }
    }
    return nullptr;
  };
  std::map<std::string, int> events;
  for (const Json& j : trace.Of("game")) {
    const std::string name = j.value("name", "");
    const int64_t frame = j.value("frame", int64_t{0});
    if (name == "skin_bought" && j.value("by", "") == "coins") {
      ++events[name];
      EXPECT_TRUE(takeMove(frame, "skin", j.value("coins", int64_t{0}))) << j.dump();
    } else if (name == "card_bought") {
      ++events[name];
      const CoinMove* m = takeMove(frame, "card", -j.value("price", int64_t{0}));
      EXPECT_TRUE(m) << j.dump();
      if (m) {
        EXPECT_EQ(j.value("balance", int64_t{-1}), m->balance) << j.dump();
      }
    } else if (name == "defence_end" && j.value("result", "") == "win") {
      ++events[name];
      EXPECT_TRUE(takeMove(frame, "defence", j.value("coins", int64_t{0}))) << j.dump();
    } else if (name == "chest_opened") {
      ++events[name];
      EXPECT_TRUE(takeMove(frame, "chest", j.value("amount", int64_t{0}))) << j.dump();
    }
  }
  for (const CoinMove& m : moves) {
    EXPECT_FALSE(m.reason == "skin" || m.reason == "card" || m.reason == "chest" ||
                 m.reason == "defence")
        << "a " << m.reason << " coin move at frame " << m.frame << " with no purchase event";
  }

  // Each level end's payout is what its level paid since the previous level end.
  size_t next = 0;
  int levelEnds = 0;
  for (const Json& j : trace.Game("level_end")) {
    const int64_t frame = j.value("frame", int64_t{0});
    int64_t paid = 0;
    for (; next < moves.size() && moves[next].frame <= frame; ++next) {
      if (kLevelReasons.count(moves[next].reason)) paid += moves[next].delta;
    }
    EXPECT_EQ(paid, j.value("payout", int64_t{-1})) << j.dump();
    ++levelEnds;
  }

  // The session was mixed, or the sums above proved little.
  size_t videos = 0;
  for (const Json& j : trace.Of("ad")) videos += j.value("step", "") == "request";
  const size_t transformLevels = [&] {
    size_t n = 0;
    for (const Json& j : trace.Game("level_end"))
      n += j.value("template", "").rfind("DT_", 0) == 0;
    return n;
  }();
  std::cout << "[ money ] " << c.name << ": " << moves.size() << " coin moves (";
  for (const auto& [reason, n] : byReason) std::cout << reason << " " << n << ", ";
  std::cout << "); level ends " << levelEnds << " (transform " << transformLevels
            << "); skins " << events["skin_bought"] << ", cards " << events["card_bought"]
            << ", chests " << events["chest_opened"] << ", defence wins " << events["defence_end"]
            << "; ad requests " << videos
            << "; balance " << c.startBalance << " -> " << stored << "\n";
  EXPECT_GE(levelEnds, 3);
  EXPECT_GT(events["chest_opened"], 0);
  EXPECT_GT(events["defence_end"], 0);
  EXPECT_GT(events["skin_bought"] + events["card_bought"], 0);
  if (c.watchAds) {
    EXPECT_GT(videos, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, MoneyWalk,
    ::testing::Values(
        // From nothing, watching every video: the level multipliers, the board's key video.
        MoneyCase{"FromZeroWithVideos", 0, true, "1", 420},
        // A rich start: the bot buys every skin at once; no videos, so every level pays 2R or R.
        MoneyCase{"RichWithoutVideos", 5000, false, "7", 420}),
    [](const ::testing::TestParamInfo<MoneyCase>& info) { return std::string(info.param.name); });

}  // namespace
