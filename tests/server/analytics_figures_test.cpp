// The dashboard's figures over a real store seeded with a table of made-up players whose
// answers are known, including reports on either side of UTC midnight.
#include <gtest/gtest.h>

#include <optional>

#include "server/analytics/analytics.h"
#include "tests/server/dashboard_fixture.h"
#include "tests/server/pg_fixture.h"
#include "tests/support/temp_dir.h"

namespace an = gds::analytics;
using dashtest::At;
using dashtest::Launch;
using dashtest::Progress;

namespace {

constexpr int64_t D = 20000;  // a Tuesday in 2024; every day below is relative to it

// Player "a": first seen one second before midnight on D-1, back at midnight on D.
// Player "b": first seen exactly at midnight on D, back at the last second of D+1 and on D+7.
// Player "c": first seen on D, never again.
// Player "old": first seen long before the range, active on D (not a new install).
// Player "f": first seen on D+7 (today), so none of its retention days is reached.
// The attribution report carries no udid and is no one's install.
std::vector<gds::Report> Players() {
  return {
      Progress("a", At(D - 1, 86399), "first_open", 10),
      Progress("a", At(D - 1, 86399), "first_battle_start", 30),
      Progress("a", At(D, 0), "battle_complete_1", 50),
      Progress("a", At(D, 10), "daze_defence_battle_complete_1", 40),
      Progress("b", At(D, 0), "first_open", 5),
      Progress("b", At(D, 100), "first_open", 20),
      Progress("b", At(D + 1, 86399), "battle_complete_1", 90),
      Launch("b", At(D + 7, 3600)),
      Progress("c", At(D, 43200), "first_open", 0),
      Launch("old", At(D - 40, 0)),
      Launch("old", At(D, 500)),
      Progress("old", At(D - 40, 5), "battle_complete_2", 7),  // before the range
      Launch("f", At(D + 7, 1)),
      dashtest::Make("attribution", "", At(D, 7), {{"event", "install"}}),
  };
}

// A fresh, empty store of `kind`; nullptr (with the reason in `skip`) when PostgreSQL is absent.
std::unique_ptr<gds::Store> OpenFresh(const std::string& kind, const TempDir& dir,
                                      std::string* skip) {
  if (kind == "sqlite") return gds::OpenStore("sqlite:" + dir.file("figures.sqlite"));
  TempPostgres* pg = TempPostgres::Shared();
  if (pg == nullptr) {
    *skip = TempPostgres::SkipReason();
    return nullptr;
  }
  return gds::OpenStore(pg->FreshDatabase());
}

// Every figure is checked against both stores.
class AnalyticsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    store_ = OpenFresh(GetParam(), dir_, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_NE(store_, nullptr);
  }
  TempDir dir_{"gs-analytics"};
  std::unique_ptr<gds::Store> store_;
};

class AnalyticsFigures : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto players = Players();
    ASSERT_TRUE(store_->Insert(players));
  }
  const gds::DayRange range_{.firstDay = D - 1, .lastDay = D + 7};
};

TEST_P(AnalyticsFigures, InstallsCountEachPlayerOnTheirFirstDayOnly) {
  const auto installs = an::InstallsPerDay(*store_, range_);
  ASSERT_EQ(installs.size(), 9u);
  const std::vector<int64_t> expected = {1, 2, 0, 0, 0, 0, 0, 0, 1};  // D-1 .. D+7
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(installs[i].day, D - 1 + static_cast<int64_t>(i));
    EXPECT_EQ(installs[i].count, expected[i]) << "day D" << static_cast<int>(i) - 1;
  }
}

TEST_P(AnalyticsFigures, RetentionByCalendarDayWithUnreachedDaysLeftWithoutValue) {
  const auto rows = an::Retention(*store_, range_, /*today=*/D + 7);
  ASSERT_EQ(rows.size(), 9u);
  using Opt = std::optional<int64_t>;
  struct Case {
    int64_t day;
    int64_t cohort;
    Opt d1, d7, d30;
  };
  const Case cases[] = {
      {D - 1, 1, 1, 0, std::nullopt},             // a: back on D (1s later, next calendar day)
      {D, 2, 1, 1, std::nullopt},                 // b back on D+1 and D+7, c never
      {D + 1, 0, std::nullopt, std::nullopt, std::nullopt},  // empty cohort: no value
      {D + 7, 1, std::nullopt, std::nullopt, std::nullopt},  // f: today, nothing reached
  };
  for (const Case& c : cases) {
    const auto& row = rows[static_cast<size_t>(c.day - (D - 1))];
    SCOPED_TRACE("cohort day D" + std::to_string(c.day - D));
    EXPECT_EQ(row.cohortDay, c.day);
    EXPECT_EQ(row.cohort, c.cohort);
    EXPECT_EQ(row.retained[0], c.d1);
    EXPECT_EQ(row.retained[1], c.d7);
    EXPECT_EQ(row.retained[2], c.d30);
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(row.rate[i].has_value(), row.retained[i].has_value());
      if (row.rate[i]) {
        EXPECT_DOUBLE_EQ(*row.rate[i], static_cast<double>(*row.retained[i]) / c.cohort);
      }
    }
  }
  // The same cohorts seen a day earlier: D7 of cohort D (day D+7) is not reached yet.
  const auto earlier = an::Retention(*store_, range_, D + 6);
  EXPECT_EQ(earlier[1].retained[1], std::nullopt);
  EXPECT_EQ(earlier[0].retained[1], 0);
}

TEST_P(AnalyticsFigures, ProgressionFunnelCountsDistinctPlayersPerStep) {
  const auto funnel = an::ProgressionFunnel(*store_, range_);
  ASSERT_EQ(funnel.main.size(), 32u);
  ASSERT_EQ(funnel.defence.size(), 5u);
  EXPECT_EQ(funnel.main[0], (an::FunnelStep{"first_open", 3}));  // b's two count once
  EXPECT_EQ(funnel.main[1], (an::FunnelStep{"first_battle_start", 1}));
  EXPECT_EQ(funnel.main[2], (an::FunnelStep{"battle_complete_1", 2}));
  EXPECT_EQ(funnel.main[3], (an::FunnelStep{"battle_complete_2", 0}));  // only before range
  EXPECT_EQ(funnel.main[31].name, "battle_complete_30");
  EXPECT_EQ(funnel.defence[0], (an::FunnelStep{"daze_defence_battle_complete_1", 1}));
  EXPECT_EQ(funnel.defence[4], (an::FunnelStep{"daze_defence_battle_complete_5", 0}));
}

TEST_P(AnalyticsFigures, SessionsAndPlayTimePerDay) {
  const auto sessions = an::SessionsPerDay(*store_, range_);
  ASSERT_EQ(sessions.size(), 9u);
  EXPECT_EQ(sessions[1], (an::SessionDay{.day = D, .sessions = 1, .players = 1}));
  EXPECT_EQ(sessions[8], (an::SessionDay{.day = D + 7, .sessions = 2, .players = 2}));
  EXPECT_EQ(sessions[0].sessions, 0);

  // Each player's largest Play_Time of the day, summed: D-1 a:30; D a:50 + b:20 + c:0.
  const auto play = an::PlayTimePerDay(*store_, range_);
  ASSERT_EQ(play.size(), 9u);
  EXPECT_EQ(play[0].total, 30);
  EXPECT_EQ(play[0].players, 1);
  EXPECT_EQ(play[1].total, 70);
  EXPECT_EQ(play[1].players, 3);
  ASSERT_TRUE(play[1].perPlayer.has_value());
  EXPECT_DOUBLE_EQ(*play[1].perPlayer, 70.0 / 3);
  EXPECT_EQ(play[2].total, 90);
  EXPECT_FALSE(play[3].perPlayer.has_value()) << "a day without players has no average";
}

using AnalyticsFunnels = AnalyticsTest;
TEST_P(AnalyticsFunnels, AdsPerPlacementAndSourceWithFillRate) {
  gds::Store* store = store_.get();
  using dashtest::Ad;
  using S = dashtest::AdStep;
  const int64_t t = At(D, 100);
  const std::vector<gds::Report> reports = {
      Ad("a", t, "rw", "ShopCoins", S::Request),   Ad("a", t, "rw", "ShopCoins", S::Load),
      Ad("b", t, "rw", "ShopCoins", S::Request),   Ad("b", t, "rw", "ShopCoins", S::Load),
      Ad("b", t, "rw", "ShopCoins", S::LoadFailed), Ad("c", t, "rw", "ShopCoins", S::Load),
      Ad("a", t, "rw", "ShopCoins", S::Show),      Ad("a", t, "rw", "ShopCoins", S::Complete),
      Ad("a", t, "rw", "Revive", S::Request),      Ad("a", t, "int", "LevelEnd", S::Request),
      Ad("a", t, "int", "LevelEnd", S::Show),
      Ad("a", At(D - 5, 0), "rw", "ShopCoins", S::Request),  // outside the range
  };
  ASSERT_TRUE(store->Insert(reports));
  const auto rows = an::AdFunnel(*store, {.firstDay = D, .lastDay = D});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (an::AdFunnelRow{.placement = "int", .source = "LevelEnd", .requests = 1,
                                      .shows = 1}));
  EXPECT_EQ(rows[1], (an::AdFunnelRow{.placement = "rw", .source = "Revive", .requests = 1}));
  EXPECT_EQ(rows[2], (an::AdFunnelRow{.placement = "rw", .source = "ShopCoins", .requests = 2,
                                      .loads = 3, .failedLoads = 1, .shows = 1, .completes = 1,
                                      .fillRate = 0.75}));

  using dashtest::Promo;
  using P = dashtest::PromoStep;
  const std::vector<gds::Report> promos = {
      Promo("a", t, "bubblepop", P::Start),    Promo("b", t, "bubblepop", P::Start),
      Promo("a", t, "bubblepop", P::Complete), Promo("a", t, "bubblepop", P::InstallClicked),
      Promo("a", t, "bubblepop", P::StoreOpen), Promo("a", t, "novadash", P::Start),
  };
  ASSERT_TRUE(store->Insert(promos));
  const auto promo = an::CrossPromoFunnel(*store, {.firstDay = D, .lastDay = D});
  ASSERT_EQ(promo.size(), 2u);
  EXPECT_EQ(promo[0], (an::CrossPromoRow{.game = "bubblepop", .starts = 2, .completes = 1,
                                         .installClicks = 1, .storeOpens = 1}));
  EXPECT_EQ(promo[1], (an::CrossPromoRow{.game = "novadash", .starts = 1}));
}

using AnalyticsLive = AnalyticsTest;
TEST_P(AnalyticsLive, CountsTheLastMinuteHourAndDay) {
  gds::Store* store = store_.get();
  const int64_t now = At(D, 50000);
  const std::vector<gds::Report> reports = {
      Launch("a", now - 30), Launch("a", now - 1800), Launch("a", now - 80000),
      Launch("a", now - 90000),  // older than a day
  };
  ASSERT_TRUE(store->Insert(reports));
  ASSERT_TRUE(store->AddRejects("missing_field", 2, now - 10));
  ASSERT_TRUE(store->AddRejects("bad_encoding", 1, now - 3000));
  an::Live live =
      an::LiveCounts([&](int64_t since) { return store->CountsSince(since); }, now);
  const std::string table = an::kCurrentStatusTable;
  EXPECT_EQ(live.minute.accepted[table], 1);
  EXPECT_EQ(live.hour.accepted[table], 2);
  EXPECT_EQ(live.day.accepted[table], 3);
  EXPECT_EQ(live.minute.rejected["missing_field"], 2);
  EXPECT_EQ(live.minute.rejected["bad_encoding"], 0);
  EXPECT_EQ(live.hour.rejected["bad_encoding"], 1);
}

const auto kStores = ::testing::Values("sqlite", "postgresql");
INSTANTIATE_TEST_SUITE_P(Stores, AnalyticsFigures, kStores);
INSTANTIATE_TEST_SUITE_P(Stores, AnalyticsFunnels, kStores);
INSTANTIATE_TEST_SUITE_P(Stores, AnalyticsLive, kStores);

}  // namespace
