// The PostgreSQL store alone: its time partitions and a connection that breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "tests/server/pg_fixture.h"

namespace gds {
namespace {

// Every test opens its store on a database of its own, and the schema can be inspected from
// outside through Q, which doesn't use the store's connection.
class PostgresStore : public ::testing::Test {
 protected:
  void SetUp() override {
    pg_ = TempPostgres::Shared();
    if (pg_ == nullptr) GTEST_SKIP() << TempPostgres::SkipReason();
    url_ = pg_->FreshDatabase();
    ASSERT_FALSE(url_.empty());
    store_ = OpenStore(url_);
    ASSERT_NE(store_, nullptr);
  }
  // The output keeps its trailing newline, so expected values end in "\n". A failed query turns
  // into text that matches no expectation and shows up as an ordinary mismatch.
  std::string Q(const std::string& sql) { return pg_->Query(url_, sql).value_or("<psql failed>"); }

  TempPostgres* pg_ = nullptr;
  std::string url_;
  std::unique_ptr<Store> store_;
};

TEST_F(PostgresStore, ReportsLandInTheirMonthsPartition) {
  struct Case {
    const char* name;
    int64_t utc;
    const char* partition;
  };
  const Case cases[] = {
      {"first second of a month", 1727740800, "reports_202410"},   // 2024-10-01T00:00:00Z
      {"last second of the month before", 1727740799, "reports_202409"},
      {"leap day", 1709164800, "reports_202402"},                 // 2024-02-29
      {"the epoch", 0, "reports_197001"},
      {"before the epoch", -1, "reports_default"},
      {"December into the next year", 1735689599, "reports_202412"},  // 2024-12-31T23:59:59Z
  };
  std::vector<Report> batch;
  // The case name doubles as the table name, so the query below finds one row per case. It is
  // pasted into SQL unescaped: keep single quotes out of case names.
  for (const Case& c : cases) batch.push_back({.table = c.name, .udid = "u", .receivedUtc = c.utc});
  ASSERT_TRUE(store_->Insert(batch));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // tableoid names the partition that physically holds the row, although the query reads the
    // parent table.
    EXPECT_EQ(Q("SELECT tableoid::regclass FROM reports WHERE tbl = '" + std::string(c.name) + "'"),
              std::string(c.partition) + "\n");
  }
  // A second store object (another process) finds the partitions made and adds to them.
  auto other = OpenStore(url_);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->Insert(std::vector<Report>{{.table = "later", .udid = "u", .receivedUtc = 1727740801}}));
  EXPECT_EQ(Q("SELECT tableoid::regclass FROM reports WHERE tbl = 'later'"), "reports_202410\n");
  // Six cases plus the row from the other store make 7, read through the first store and including
  // the row in the default partition.
  EXPECT_EQ(store_->Reports("", 100).size(), batch.size() + 1);
}

TEST_F(PostgresStore, ABrokenConnectionFailsOneCallThenRecovers) {
  // Leaves one committed row as the baseline for the counts below.
  ASSERT_TRUE(store_->Insert(std::vector<Report>{{.table = "t", .udid = "a", .receivedUtc = 100}}));
  // Ends the store's server connection, as a restarted or failed-over database would.
  ASSERT_EQ(Q("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
              "WHERE datname = current_database() AND pid <> pg_backend_pid()"),
            "1\n");
  std::vector<Report> batch;
  for (int i = 0; i < 10; ++i) batch.push_back({.table = "t", .udid = "b", .receivedUtc = 200 + i});
  testing::internal::CaptureStderr();
  // The batch fails as a whole instead of being retried unseen; the caller has to send it again.
  EXPECT_FALSE(store_->Insert(batch));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Still only the baseline row: none of the ten reports was kept.
  EXPECT_EQ(Q("SELECT count(*) FROM reports"), "1\n");
  // The next call reconnects.
  EXPECT_TRUE(store_->Insert(batch));
  // 1 baseline row plus 10 from the repeated batch; a partly stored first attempt would give more.
  EXPECT_EQ(store_->Reports("t", 100).size(), 11u);
  EXPECT_TRUE(store_->AddRejects("too_long", 1, 100));
}

TEST_F(PostgresStore, UnreachableServerGivesNullptrAndOneLogLine) {
  testing::internal::CaptureStderr();
  // A host that starts with a slash is a Unix socket directory, so the failure needs no network.
  auto s = OpenStore("postgresql:///nosuchdb?host=/nonexistent-socket-dir&connect_timeout=2");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace gds
