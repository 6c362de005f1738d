// server/store: where the reports, the reject counts and the remote config live.
//
// Contract
// - One interface, two stores: SQLite (embedded, the default; WAL mode) and PostgreSQL (several
//   stateless server processes may share one database). Both answer every call alike; the same
//   conformance tests run against both.
// - OpenStore(url): "sqlite:<path>" (":memory:" allowed) or "postgresql://..." / "postgres://..."
//   (a libpq connection URI). It creates the schema when it is missing and answers nullptr
//   with one log line when the store cannot be opened. The stores speak only parameterised SQL;
//   no caller text is ever spliced into a statement.
// - Insert(batch) writes the whole batch in one transaction: afterwards every report of it is
//   stored, or (answering false, with one log line) none is. Reports keep their fields exactly,
//   order included. A batch with an empty table name, a NUL byte or bytes that are not UTF-8 in
//   any of its text is refused whole (PostgreSQL cannot hold them; SQLite refuses them alike).
//   PostgreSQL keeps the reports in tables partitioned by receivedUtc.
// - Day numbers are UTC calendar days: day = floor(receivedUtc / 86400). Reports with an empty
//   udid (the attribution events, which carry none) are stored but are no one's activity.
// - A store object is used by one thread at a time (the server gives each thread its own, or
//   guards one); different store objects on the same database may be used at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/report/report.h"

namespace gds {

struct DayRange {
  int64_t firstDay = 0;           // inclusive
  int64_t lastDay = INT64_MAX;    // inclusive
};

struct UdidDay {
  std::string udid;
  int64_t day = 0;
  bool operator==(const UdidDay&) const = default;
};

// One group of Group(): the values of the grouping keys (a report without a key groups under
// ""), how many reports, how many distinct non-empty udids, and the sum and maximum of the value key read
// as a 64-bit integer (reports whose value is missing or not an integer add nothing).
struct GroupRow {
  std::vector<std::string> values;
  int64_t reports = 0;
  int64_t udids = 0;
  int64_t sum = 0;
  int64_t max = 0;
  bool operator==(const GroupRow&) const = default;
};

struct Counts {
  std::map<std::string, int64_t> accepted;  // table -> reports stored
  std::map<std::string, int64_t> rejected;  // ReasonName -> requests refused
};

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string_view Kind() const = 0;  // "sqlite" or "postgresql"

  virtual bool Insert(std::span<const Report> batch) = 0;

  // The stored reports of one table ("" = every table), oldest first (by receivedUtc, then by
  // arrival), at most `limit`.
  virtual std::vector<Report> Reports(std::string_view table, size_t limit) = 0;

  // Every distinct (udid, day) that has at least one report of any table in the range, sorted.
  virtual std::vector<UdidDay> ActiveDays(DayRange range) = 0;

  // Reports of `table` in the range grouped by the values of `keys` (in that order); rows sorted
  // by their values. `valueKey` may be empty (sum and max are then 0). `byDay` true adds the
  // report's day as a last grouping value (decimal). The key "udid" groups by the report's udid
  // (no field is ever named so: the udid is kept apart), e.g. one player's largest value a day.
  virtual std::vector<GroupRow> Group(std::string_view table, std::span<const std::string> keys,
                                      std::string_view valueKey, DayRange range,
                                      bool byDay = false) = 0;

  // Refused requests are counted per reason and per minute (nothing of them is stored).
  virtual bool AddRejects(std::string_view reason, int64_t count, int64_t utc) = 0;
  // Accepted reports per table received at or after `sinceUtc`, and rejects per reason counted
  // in the minute holding `sinceUtc` or later (rejects are kept by whole minutes).
  virtual Counts CountsSince(int64_t sinceUtc) = 0;

  // Remote config: the key/value pairs the game fetches, all strings.
  virtual std::map<std::string, std::string> ConfigValues() = 0;
  // Replaces every value at once (one transaction).
  virtual bool ReplaceConfig(const std::map<std::string, std::string>& values) = 0;
};

std::unique_ptr<Store> OpenStore(const std::string& url);

}  // namespace gds
