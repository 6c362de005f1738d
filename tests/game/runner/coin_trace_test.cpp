// The coin store's trace of every balance write: "coins" {delta, balance, reason}. The delta is
// what the stored balance really moved, so a clipped payout or a repaired bad balance still
// adds up: the previous balance plus the delta is the balance written.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/runner/storage_manager.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace Gorgostomp {
namespace {

TEST(CoinTrace, EveryBalanceWriteTracesWhatTheBalanceReallyMoved) {
  struct Case {
    const char* name;
    int stored;   // the balance before
    int amount;   // AddTotalCoin(amount)
    int64_t delta;
    int balance;  // written
  };
  const std::vector<Case> cases = {
      {"a payout", 100, 5, 5, 105},
      {"a purchase", 100, -100, -100, 0},
      {"nothing", 40, 0, 0, 40},
      {"a payout clipped at the top", INT_MAX - 10, 90, 10, INT_MAX},
      {"already full", INT_MAX, 1, 0, INT_MAX},
      {"more spent than held", 10, -30, -10, 0},
      {"a bad negative balance", -50, 20, 50, 0},
  };
  Sim sim;
  TempDir dir("gs-cointrace");
  const std::string path = dir.file("trace.jsonl");
  ASSERT_TRUE(eng::Trace::Open(path));
  for (const Case& c : cases) {
    eng::PlayerPrefs::SetInt("LifeTimeScore", c.stored);  // not through the coin store
    StorageManager::AddTotalCoin(c.amount, "chest");
  }
  StorageManager::SaveTotalCoin(7, "card");
  eng::Trace::Flush();
  const std::vector<gs::testing::Json> coins = gs::testing::ReadTrace(path).Game("coins");
  eng::Trace::Close();

  ASSERT_EQ(coins.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(coins[i].value("delta", int64_t{-999}), c.delta);
    EXPECT_EQ(coins[i].value("balance", -999), c.balance);
    EXPECT_EQ(coins[i].value("reason", ""), "chest");
  }
  // A plain write names its reason too, and moves from the last balance.
  EXPECT_EQ(coins.back().value("delta", int64_t{-999}), 7 - cases.back().balance);
  EXPECT_EQ(coins.back().value("reason", ""), "card");
}

}  // namespace
}  // namespace Gorgostomp
