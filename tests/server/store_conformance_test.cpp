// One suite, both stores: every test runs against SQLite and against a temporary PostgreSQL
// (skipped with a message where PostgreSQL is not installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/store/store.h"
#include "tests/server/pg_fixture.h"
#include "tests/support/temp_dir.h"

namespace gds {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kD = 20000;  // a day number well inside the calendar (2024-10-04)

Report R(std::string table, std::string udid, int64_t utc, std::vector<Field> fields = {}) {
  return Report{.table = std::move(table), .udid = std::move(udid), .receivedUtc = utc,
                .fields = std::move(fields)};
}

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      url_ = "sqlite:" + dir_.file("store.db");
    } else {
      TempPostgres* pg = TempPostgres::Shared();
      if (pg == nullptr) GTEST_SKIP() << TempPostgres::SkipReason();
      url_ = pg->FreshDatabase();
      ASSERT_FALSE(url_.empty()) << "could not create a database on the temporary PostgreSQL";
    }
    store_ = OpenStore(url_);
    ASSERT_NE(store_, nullptr) << url_;
    ASSERT_EQ(store_->Kind(), GetParam());
  }

  bool Insert(const std::vector<Report>& batch) { return store_->Insert(batch); }

  TempDir dir_{"gs-store"};
  std::string url_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, FieldsKeepTheirBytesAndOrder) {
  const std::vector<Field> fields = {
      {"Zeta", "first key written, last alphabetically"},
      {"0", "the key zero"},
      {"amp", "a&b"},
      {"eq", "k=v=w"},
      {"hash", "#frag"},
      {"all", "x=1&y=2#z %41+"},
      {"empty", ""},
      {"utf8", "Dinosaure \xC3\xA9norme \xE6\x81\x90\xE7\xAB\x9C \xF0\x9F\xA6\x96"},
      {"quote", "say \"hi\" \\ back\\slash"},
      {"ctrl", "line\nbreak\ttab\x01"},
      {"Amount", "-12"},
  };
  ASSERT_TRUE(Insert({R("progress", "u-1", kD * kDay + 5, fields)}));
  std::vector<Report> got = store_->Reports("progress", 10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], R("progress", "u-1", kD * kDay + 5, fields));
  EXPECT_TRUE(store_->Reports("other", 10).empty());

  // A report with no fields and an empty udid (an attribution event) is kept as it is.
  ASSERT_TRUE(Insert({R("attribution", "", kD * kDay + 6)}));
  got = store_->Reports("attribution", 10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], R("attribution", "", kD * kDay + 6));
}

TEST_P(StoreTest, ReportsComeOldestFirstThenByArrival) {
  // Arrival order differs from time order; equal times keep arrival order across batches.
  ASSERT_TRUE(Insert({R("a", "u", 300, {{"n", "1"}}), R("b", "u", 100, {{"n", "2"}})}));
  ASSERT_TRUE(Insert({R("a", "u", 300, {{"n", "3"}}), R("a", "u", 200, {{"n", "4"}})}));
  auto order = [](const std::vector<Report>& rs) {
    std::string s;
    for (const Report& r : rs) s += std::string(*r.Get("n"));
    return s;
  };
  EXPECT_EQ(order(store_->Reports("", 100)), "2413");
  EXPECT_EQ(order(store_->Reports("a", 100)), "413");
  EXPECT_EQ(order(store_->Reports("", 2)), "24");
  EXPECT_EQ(order(store_->Reports("", 0)), "");
}

TEST_P(StoreTest, ABatchThatCannotBeStoredLeavesNothing) {
  struct Case {
    const char* name;
    Report bad;
  };
  const Case cases[] = {
      // Refused by the schema itself, after the good reports went in: the rollback must undo them.
      {"empty table name", R("", "u-9", 1000, {{"k", "v"}})},
      {"NUL byte in a value", R("t", "u-9", 1000, {{"k", std::string("a\0b", 3)}})},
      {"NUL byte in a key", R("t", "u-9", 1000, {{std::string("k\0", 2), "v"}})},
      {"udid not UTF-8", R("t", "u-\xC3", 1000)},
  };
  int64_t utc = kD * kDay;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Report> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(R("t", "u-" + std::to_string(i), utc++));
    batch.push_back(c.bad);
    batch.push_back(R("t", "u-last", utc++));
    EXPECT_FALSE(Insert(batch));
    EXPECT_TRUE(store_->Reports("", 100).empty());
    EXPECT_TRUE(store_->CountsSince(0).accepted.empty());
  }
  // The store is still usable afterwards (no transaction left open).
  ASSERT_TRUE(Insert({R("t", "u-ok", utc)}));
  EXPECT_EQ(store_->Reports("", 100).size(), 1u);
  auto other = OpenStore(url_);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Reports("", 100).size(), 1u);
}

// A few players around UTC midnight: the boundary second belongs to the next day.
std::vector<Report> MidnightReports() {
  const int64_t mid = (kD + 1) * kDay;  // first second of day kD+1
  return {
      R("session", "alice", mid - 1),            // kD
      R("session", "alice", mid),                // kD+1
      R("progress", "alice", mid + 10),          // kD+1 again, another table
      R("session", "bob", mid - kDay),           // first second of kD
      R("session", "bob", mid + 2 * kDay - 1),   // last second of kD+2
      R("attribution", "", mid + 5),             // no one's activity
      R("session", "carol", mid - 3 * kDay),     // kD-2
  };
}

TEST_P(StoreTest, ActiveDaysSplitAtUtcMidnight) {
  ASSERT_TRUE(Insert(MidnightReports()));
  struct Case {
    const char* name;
    DayRange range;
    std::vector<UdidDay> want;
  };
  const Case cases[] = {
      {"everything", {},
       {{"alice", kD}, {"alice", kD + 1}, {"bob", kD}, {"bob", kD + 2}, {"carol", kD - 2}}},
      {"one day", {kD + 1, kD + 1}, {{"alice", kD + 1}}},
      {"bounds inclusive", {kD, kD + 2},
       {{"alice", kD}, {"alice", kD + 1}, {"bob", kD}, {"bob", kD + 2}}},
      {"nothing in range", {kD + 3, kD + 9}, {}},
      {"empty range", {kD + 1, kD}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(store_->ActiveDays(c.range), c.want);
  }
}

TEST_P(StoreTest, GroupAnswersOnMadeUpReports) {
  const int64_t t0 = (kD + 1) * kDay;
  auto ad = [](std::string udid, int64_t utc, std::string placement, std::string source,
               std::string amount) {
    std::vector<Field> f = {{"placement", placement}, {"0", source}};
    if (amount != "-") f.push_back({"Amount", amount});
    return R("ads", std::move(udid), utc, std::move(f));
  };
  ASSERT_TRUE(Insert({
      ad("alice", t0 - 1, "shop", "net", "5"),     // day kD
      ad("alice", t0, "shop", "net", "7"),         // day kD+1
      ad("bob", t0 + 1, "shop", "net", "-3"),
      ad("bob", t0 + 2, "shop", "promo", "x12"),   // not an integer: counted, adds nothing
      ad("carol", t0 + 3, "end", "net", "-"),      // no value at all
      ad("carol", t0 + 4, "end", "net", " 4"),     // not an integer either
      ad("", t0 + 5, "end", "net", "5000000000"),  // no udid: a report, not a udid; 64-bit
      ad("bob", t0 + kDay, "shop", "net", "-8"),   // day kD+2: only negative values
      ad("bob", t0 + kDay + 1, "shop", "net", "-2"),
      R("ads", "dave", t0 + 6, {{"0", "net"}}),   // no placement: groups under ""
      R("other", "erin", t0 + 7, {{"placement", "shop"}, {"Amount", "100"}}),
  }));
  using Keys = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string table;
    Keys keys;
    std::string value;
    DayRange range;
    bool byDay;
    std::vector<GroupRow> want;
  };
  const int64_t big = 5000000000;
  const std::string d0 = std::to_string(kD), d1 = std::to_string(kD + 1);
  const Case cases[] = {
      {"by placement", "ads", {"placement"}, "Amount", {}, false,
       {{{""}, 1, 1, 0, 0}, {{"end"}, 3, 1, big, big}, {{"shop"}, 6, 2, -1, 7}}},
      {"by placement and source", "ads", {"placement", "0"}, "Amount", {}, false,
       {{{"", "net"}, 1, 1, 0, 0},
        {{"end", "net"}, 3, 1, big, big},
        {{"shop", "net"}, 5, 2, -1, 7},
        {{"shop", "promo"}, 1, 1, 0, 0}}},
      {"one day by source", "ads", {"0"}, "Amount", {kD + 1, kD + 1}, false,
       {{{"net"}, 6, 4, big + 4, big}, {{"promo"}, 1, 1, 0, 0}}},
      {"only negative values", "ads", {"placement"}, "Amount", {kD + 2, kD + 2}, false,
       {{{"shop"}, 2, 1, -10, -2}}},
      {"no value key", "ads", {"placement"}, "", {}, false,
       {{{""}, 1, 1, 0, 0}, {{"end"}, 3, 1, 0, 0}, {{"shop"}, 6, 2, 0, 0}}},
      {"by day", "ads", {"placement"}, "Amount", {kD, kD + 1}, true,
       {{{"", d1}, 1, 1, 0, 0},
        {{"end", d1}, 3, 1, big, big},
        {{"shop", d0}, 1, 1, 5, 5},
        {{"shop", d1}, 3, 2, 4, 7}}},
      {"no keys", "ads", {}, "Amount", {kD, kD}, false, {{{}, 1, 1, 5, 5}}},
      {"empty range", "ads", {"placement"}, "Amount", {kD + 3, kD + 5}, false, {}},
      {"unknown table", "missing", {"placement"}, "Amount", {}, false, {}},
      {"by the udid, largest value a day", "ads", {"udid"}, "Amount", {kD + 1, kD + 2}, true,
       {{{"", d1}, 1, 0, big, big},
        {{"alice", d1}, 1, 1, 7, 7},
        {{"bob", d1}, 2, 1, -3, -3},
        {{"bob", std::to_string(kD + 2)}, 2, 1, -10, -2},
        {{"carol", d1}, 2, 1, 0, 0},
        {{"dave", d1}, 1, 1, 0, 0}}},
      {"udid beside a field key", "ads", {"0", "udid"}, "", {kD, kD}, false,
       {{{"net", "alice"}, 1, 1, 0, 0}}},
      {"a table's own rows", "other", {"placement"}, "Amount", {}, false,
       {{{"shop"}, 1, 1, 100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(store_->Group(c.table, c.keys, c.value, c.range, c.byDay), c.want);
  }
}

TEST_P(StoreTest, RejectsAreCountedPerMinute) {
  const int64_t m = kD * kDay;  // a minute boundary
  ASSERT_TRUE(store_->AddRejects("too_long", 1, m + 5));
  ASSERT_TRUE(store_->AddRejects("too_long", 2, m + 59));
  ASSERT_TRUE(store_->AddRejects("bad_value", 1, m + 59));
  ASSERT_TRUE(store_->AddRejects("too_long", 4, m + 60));
  ASSERT_TRUE(Insert({R("session", "u", m + 1), R("session", "u", m + 61), R("ads", "", m + 61)}));

  struct Case {
    const char* name;
    int64_t since;
    std::map<std::string, int64_t> accepted, rejected;
  };
  const Case cases[] = {
      {"all", 0, {{"ads", 1}, {"session", 2}}, {{"bad_value", 1}, {"too_long", 7}}},
      // Rejects are kept by whole minutes: the minute holding `since` counts whole.
      {"inside the first minute", m + 30, {{"ads", 1}, {"session", 1}},
       {{"bad_value", 1}, {"too_long", 7}}},
      {"next minute", m + 60, {{"ads", 1}, {"session", 1}}, {{"too_long", 4}}},
      {"after everything", m + 120, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counts got = store_->CountsSince(c.since);
    EXPECT_EQ(got.accepted, c.accepted);
    EXPECT_EQ(got.rejected, c.rejected);
  }
}

TEST_P(StoreTest, ConfigIsReplacedWhole) {
  EXPECT_TRUE(store_->ConfigValues().empty());
  const std::map<std::string, std::string> first = {{"ads_enabled", "1"}, {"greeting", "h\xC3\xA9 & =#"}};
  ASSERT_TRUE(store_->ReplaceConfig(first));
  EXPECT_EQ(store_->ConfigValues(), first);

  const std::map<std::string, std::string> second = {{"ads_enabled", "0"}, {"new", ""}};
  ASSERT_TRUE(store_->ReplaceConfig(second));
  EXPECT_EQ(store_->ConfigValues(), second);  // "greeting" is gone

  // A replacement that cannot be stored leaves the previous values whole.
  EXPECT_FALSE(store_->ReplaceConfig({{"a", "1"}, {"b", std::string("x\0y", 3)}}));
  EXPECT_EQ(store_->ConfigValues(), second);
  auto other = OpenStore(url_);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ConfigValues(), second);

  ASSERT_TRUE(store_->ReplaceConfig({}));
  EXPECT_TRUE(store_->ConfigValues().empty());
}

TEST_P(StoreTest, AReaderSeesOneWholeConfigOrTheOther) {
  // Another store object (the game's config endpoint) reads while a replacement runs.
  std::map<std::string, std::string> a, b;
  for (int i = 0; i < 20; ++i) {
    a["key_" + std::to_string(i)] = "a";
    b["key_" + std::to_string(i + 10)] = "b";
  }
  ASSERT_TRUE(store_->ReplaceConfig(a));
  auto reader = OpenStore(url_);
  ASSERT_NE(reader, nullptr);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  int mixed = 0;
  std::thread t([&] {
    while (!done.load()) {
      auto got = reader->ConfigValues();
      if (got != a && got != b) ++mixed;
      ++reads;
    }
  });
  // Replace until both sides have done enough rounds that reads and writes interleave.
  bool ok = true;
  for (int i = 0; i < 60 || reads.load() < 60; ++i) ok = store_->ReplaceConfig(i % 2 ? a : b) && ok;
  done = true;
  t.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(mixed, 0) << "of " << reads.load() << " reads";
}

TEST_P(StoreTest, TwoStoreObjectsWritingAtOnceBothLand) {
  // Each writer has its own store object, as separate server processes would.
  constexpr int kBatches = 40, kPerBatch = 25;
  auto write = [this](std::string who, bool* ok) {
    auto store = OpenStore(url_);
    if (!store) return;
    *ok = true;
    for (int b = 0; b < kBatches; ++b) {
      std::vector<Report> batch;
      for (int i = 0; i < kPerBatch; ++i) {
        // Spread over three months so that the stores make their time partitions meanwhile.
        int64_t utc = (kD + (b % 3) * 31) * kDay + b;
        batch.push_back(R(who, who, utc, {{"n", std::to_string(b * kPerBatch + i)}}));
      }
      *ok = store->Insert(batch) && *ok;
    }
  };
  bool okA = false, okB = false;
  std::thread a(write, "writer_a", &okA), b(write, "writer_b", &okB);
  a.join();
  b.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
  Counts c = store_->CountsSince(0);
  EXPECT_EQ(c.accepted["writer_a"], kBatches * kPerBatch);
  EXPECT_EQ(c.accepted["writer_b"], kBatches * kPerBatch);
  // Every report of a writer is there once.
  std::vector<Report> got = store_->Reports("writer_a", 100000);
  std::vector<bool> seen(kBatches * kPerBatch, false);
  for (const Report& r : got) seen.at(std::stoul(std::string(*r.Get("n")))) = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace gds
