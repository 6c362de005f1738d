// The shared store: PostgreSQL through libpq, for several server processes on one database.
// Reports live in a table partitioned by range on received_utc: one partition per calendar month,
// made on demand before a batch that needs it (under an advisory lock, so that processes racing
// to make the same month wait for each other), and a default partition for anything else.
// Fields are kept as json (not jsonb, which would reorder the keys). Group() reads the keys it
// needs with ->> and groups in the C++ shared with the SQLite store, so both answer alike.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "server/store/store_internal.h"

namespace gds::store_detail {
namespace {

// Any two processes on one database take these locks while changing its shape.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7311001)";
constexpr const char* kPartitionLock = "SELECT pg_advisory_xact_lock(7311002)";

constexpr const char* kSchema = R"sql(
CREATE SEQUENCE IF NOT EXISTS reports_id_seq AS bigint;
CREATE TABLE IF NOT EXISTS reports (
  id bigint NOT NULL DEFAULT nextval('reports_id_seq'),
  received_utc bigint NOT NULL,
  day bigint NOT NULL,
  tbl text NOT NULL CHECK (tbl <> ''),
  udid text NOT NULL,
  fields json NOT NULL
) PARTITION BY RANGE (received_utc);
CREATE TABLE IF NOT EXISTS reports_default PARTITION OF reports DEFAULT;
CREATE INDEX IF NOT EXISTS reports_tbl_day ON reports (tbl, day);
CREATE INDEX IF NOT EXISTS reports_udid_day ON reports (udid, day);
CREATE INDEX IF NOT EXISTS reports_received ON reports (received_utc);
CREATE TABLE IF NOT EXISTS rejects (
  minute bigint NOT NULL,
  reason text NOT NULL,
  count bigint NOT NULL,
  PRIMARY KEY (minute, reason)
);
CREATE TABLE IF NOT EXISTS config (
  key text PRIMARY KEY,
  value text NOT NULL
);
)sql";

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Days since 1970-01-01 -> (year, month 1..12), proleptic Gregorian.
void CivilFromDays(int64_t z, int64_t* year, int* month) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (m <= 2 ? 1 : 0);
  *month = m;
}

// (year, month) -> days since 1970-01-01 of its first day.
int64_t DaysFromCivil(int64_t y, int m) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// One element of a text-format array literal: quoted, with '"' and '\' escaped.
void AppendArrayElement(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

class PgStore final : public Store {
 public:
  explicit PgStore(PGconn* conn) : conn_(conn) {}
  ~PgStore() override { PQfinish(conn_); }

  // Makes the schema (once per database; racing processes wait on the lock) and prepares.
  bool Init(std::string* why) {
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    Result r(PQexec(conn_, (std::string("BEGIN;") + kSchemaLock + ";" + kSchema + "COMMIT;").c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      *why = "cannot make the schema: " + Error();
      return false;
    }
    if (!Prepare()) {
      *why = "cannot prepare its statements: " + Error();
      return false;
    }
    return true;
  }

  std::string_view Kind() const override { return "postgresql"; }

  bool Insert(std::span<const Report> batch) override {
    if (batch.empty()) return true;
    if (std::string why = CheckBatch(batch); !why.empty()) {
      LogLine("postgresql", "batch refused: " + why);
      return false;
    }
    if (!Usable()) return false;
    if (!EnsurePartitions(batch)) return false;
    std::string utc = "{", day = "{", tbl = "{", udid = "{", fields = "{";
    for (size_t i = 0; i < batch.size(); ++i) {
      const Report& r = batch[i];
      if (i > 0) {
        utc += ',';
        day += ',';
        tbl += ',';
        udid += ',';
        fields += ',';
      }
      utc += std::to_string(r.receivedUtc);
      day += std::to_string(DayOf(r.receivedUtc));
      AppendArrayElement(tbl, r.table);
      AppendArrayElement(udid, r.udid);
      AppendArrayElement(fields, FieldsToJson(r.fields));
    }
    for (std::string* s : {&utc, &day, &tbl, &udid, &fields}) *s += '}';
    // One statement inserts the whole batch: it lands whole or not at all.
    Result r = ExecPrepared("insert", {utc, day, tbl, udid, fields});
    return Ok(r, PGRES_COMMAND_OK, "batch not stored: ");
  }

  std::vector<Report> Reports(std::string_view table, size_t limit) override {
    std::vector<Report> out;
    if (!Usable()) return out;
    const int64_t n = static_cast<int64_t>(std::min<size_t>(limit, INT64_MAX));
    Result r = Exec("SELECT tbl, udid, received_utc, fields FROM reports "
                    "WHERE ($1::text = '' OR tbl = $1::text) ORDER BY received_utc, id LIMIT $2::bigint",
                    {std::string(table), std::to_string(n)});
    if (!Ok(r, PGRES_TUPLES_OK, "cannot read reports: ")) return out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      Report rep{.table = Text(r, i, 0), .udid = Text(r, i, 1), .receivedUtc = Int(r, i, 2)};
      if (auto f = FieldsFromJson(Text(r, i, 3))) rep.fields = std::move(*f);
      out.push_back(std::move(rep));
    }
    return out;
  }

  std::vector<UdidDay> ActiveDays(DayRange range) override {
    std::vector<UdidDay> out;
    if (!Usable()) return out;
    Result r = Exec("SELECT DISTINCT udid, day FROM reports "
                    "WHERE udid <> '' AND day >= $1::bigint AND day <= $2::bigint",
                    {std::to_string(range.firstDay), std::to_string(range.lastDay)});
    if (!Ok(r, PGRES_TUPLES_OK, "cannot read active days: ")) return out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back({Text(r, i, 0), Int(r, i, 1)});
    std::sort(out.begin(), out.end(), [](const UdidDay& a, const UdidDay& b) {
      return a.udid != b.udid ? a.udid < b.udid : a.day < b.day;
    });
    return out;
  }

  std::vector<GroupRow> Group(std::string_view table, std::span<const std::string> keys,
                              std::string_view valueKey, DayRange range, bool byDay) override {
    std::vector<GroupRow> empty;
    if (!Usable()) return empty;
    // Columns: udid, day, value, then one per key. The keys are bound, never spliced.
    std::vector<std::string> params = {std::string(table), std::to_string(range.firstDay),
                                       std::to_string(range.lastDay), std::string(valueKey)};
    std::string sql = "SELECT udid, day, ";
    sql += valueKey.empty() ? "NULL" : "fields->>($4::text)";
    // The key "udid" is the report's own udid column; only field keys take a parameter.
    for (const std::string& key : keys) {
      if (key == "udid") {
        sql += ", udid";
        continue;
      }
      params.push_back(key);
      sql += ", fields->>($" + std::to_string(params.size()) + "::text)";
    }
    // $4 appears in every text (PostgreSQL must see each parameter to know its type).
    sql += " FROM reports WHERE tbl = $1::text AND day >= $2::bigint AND day <= $3::bigint"
           " AND $4::text IS NOT NULL";
    Result r = Exec(sql, params);
    if (!Ok(r, PGRES_TUPLES_OK, "cannot group reports: ")) return empty;
    GroupAccumulator acc;
    std::vector<std::string_view> values(keys.size() + (byDay ? 1 : 0));
    auto view = [&r](int row, int col) {
      return std::string_view(PQgetvalue(r.get(), row, col), PQgetlength(r.get(), row, col));
    };
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      for (size_t k = 0; k < keys.size(); ++k) values[k] = view(i, static_cast<int>(3 + k));
      if (byDay) values.back() = view(i, 1);
      std::optional<std::string_view> v;
      if (!PQgetisnull(r.get(), i, 2)) v = view(i, 2);
      acc.Add(values, view(i, 0), v);
    }
    return acc.Rows();
  }

  bool AddRejects(std::string_view reason, int64_t count, int64_t utc) override {
    if (!Usable()) return false;
    Result r = ExecPrepared("reject", {std::to_string(MinuteOf(utc)), std::string(reason),
                                       std::to_string(count)});
    return Ok(r, PGRES_COMMAND_OK, "rejects not counted: ");
  }

  Counts CountsSince(int64_t sinceUtc) override {
    Counts c;
    if (!Usable()) return c;
    Result a = Exec("SELECT tbl, COUNT(*) FROM reports WHERE received_utc >= $1::bigint GROUP BY tbl",
                    {std::to_string(sinceUtc)});
    if (!Ok(a, PGRES_TUPLES_OK, "cannot count reports: ")) return c;
    for (int i = 0; i < PQntuples(a.get()); ++i) c.accepted[Text(a, i, 0)] = Int(a, i, 1);
    Result r = Exec("SELECT reason, SUM(count) FROM rejects WHERE minute >= $1::bigint GROUP BY reason",
                    {std::to_string(MinuteOf(sinceUtc))});
    if (!Ok(r, PGRES_TUPLES_OK, "cannot count rejects: ")) return c;
    for (int i = 0; i < PQntuples(r.get()); ++i) c.rejected[Text(r, i, 0)] = Int(r, i, 1);
    return c;
  }

  std::map<std::string, std::string> ConfigValues() override {
    std::map<std::string, std::string> out;
    if (!Usable()) return out;
    Result r = Exec("SELECT key, value FROM config", {});
    if (!Ok(r, PGRES_TUPLES_OK, "cannot read config: ")) return out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out[Text(r, i, 0)] = Text(r, i, 1);
    return out;
  }

  bool ReplaceConfig(const std::map<std::string, std::string>& values) override {
    std::string keys = "{", vals = "{";
    for (const auto& [k, v] : values) {
      if (k.find('\0') != std::string::npos || v.find('\0') != std::string::npos || !IsUtf8(k) ||
          !IsUtf8(v)) {
        LogLine("postgresql", "config refused: a key or value holds a NUL byte or bytes that are not UTF-8");
        return false;
      }
      if (keys.size() > 1) {
        keys += ',';
        vals += ',';
      }
      AppendArrayElement(keys, k);
      AppendArrayElement(vals, v);
    }
    keys += '}';
    vals += '}';
    if (!Usable()) return false;
    // The exclusive lock lets readers read the old values meanwhile but keeps two writers apart.
    Result b(PQexec(conn_, "BEGIN; LOCK TABLE config IN EXCLUSIVE MODE; DELETE FROM config"));
    if (!Ok(b, PGRES_COMMAND_OK, "config not replaced: ")) return Rollback();
    Result i = Exec("INSERT INTO config (key, value) SELECT * FROM unnest($1::text[], $2::text[])",
                    {keys, vals});
    if (!Ok(i, PGRES_COMMAND_OK, "config not replaced: ")) return Rollback();
    Result c(PQexec(conn_, "COMMIT"));
    return Ok(c, PGRES_COMMAND_OK, "config not committed: ");
  }

 private:
  bool Prepare() {
    const std::pair<const char*, const char*> statements[] = {
        {"insert",
         "INSERT INTO reports (received_utc, day, tbl, udid, fields) "
         "SELECT * FROM unnest($1::bigint[], $2::bigint[], $3::text[], $4::text[], $5::json[])"},
        {"reject",
         "INSERT INTO rejects (minute, reason, count) VALUES ($1::bigint, $2::text, $3::bigint) "
         "ON CONFLICT (minute, reason) DO UPDATE SET count = rejects.count + excluded.count"},
    };
    for (const auto& [name, sql] : statements) {
      Result r(PQprepare(conn_, name, sql, 0, nullptr));
      if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return false;
    }
    return true;
  }

  // A connection that broke is reset once per call; the call fails when that does not help.
  bool Usable() {
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    PQreset(conn_);
    if (PQstatus(conn_) == CONNECTION_OK && Prepare()) return true;
    LogLine("postgresql", "connection lost: " + Error());
    return false;
  }

  // Makes the monthly partitions the batch needs that this object has not seen yet. A month
  // that cannot get its own partition (rows of it already sit in the default one) stays there.
  // False (logged) when the connection broke meanwhile.
  bool EnsurePartitions(std::span<const Report> batch) {
    for (const Report& r : batch) {
      int64_t year = 0;
      int month = 0;
      CivilFromDays(DayOf(r.receivedUtc), &year, &month);
      if (year < 1970 || year > 9999) continue;
      const int64_t key = year * 12 + (month - 1);
      if (!months_.insert(key).second) continue;
      const int64_t from = DaysFromCivil(year, month) * 86400;
      const int64_t to = (month == 12 ? DaysFromCivil(year + 1, 1) : DaysFromCivil(year, month + 1)) * 86400;
      char name[32];
      std::snprintf(name, sizeof name, "reports_%04lld%02d", static_cast<long long>(year), month);
      // Only numbers made here go into this statement (DDL takes no parameters).
      std::string sql = std::string("BEGIN;") + kPartitionLock + ";CREATE TABLE IF NOT EXISTS " + name +
                        " PARTITION OF reports FOR VALUES FROM (" + std::to_string(from) + ") TO (" +
                        std::to_string(to) + ");COMMIT;";
      Result res(PQexec(conn_, sql.c_str()));
      if (PQresultStatus(res.get()) == PGRES_COMMAND_OK) continue;
      if (PQstatus(conn_) != CONNECTION_OK) {
        months_.erase(key);
        LogLine("postgresql", "batch not stored, connection lost: " + Error());
        return false;
      }
      LogLine("postgresql", std::string("month ") + name + " stays in the default partition: " + Error());
      Rollback();
    }
    return true;
  }

  Result Exec(const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& p : params) {
      values.push_back(p.c_str());
      lengths.push_back(static_cast<int>(p.size()));
    }
    return Result(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                               values.data(), lengths.data(), nullptr, 0));
  }

  Result ExecPrepared(const char* name, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& p : params) {
      values.push_back(p.c_str());
      lengths.push_back(static_cast<int>(p.size()));
    }
    return Result(PQexecPrepared(conn_, name, static_cast<int>(params.size()), values.data(),
                                 lengths.data(), nullptr, 0));
  }

  bool Ok(const Result& r, ExecStatusType want, const std::string& what) {
    if (PQresultStatus(r.get()) == want) return true;
    LogLine("postgresql", what + Error());
    return false;
  }

  bool Rollback() {
    Result r(PQexec(conn_, "ROLLBACK"));
    return false;
  }

  // libpq's message, first line only (one log line).
  std::string Error() const {
    std::string e = PQerrorMessage(conn_);
    if (size_t nl = e.find('\n'); nl != std::string::npos) e.resize(nl);
    return e;
  }

  static std::string Text(const Result& r, int row, int col) {
    return std::string(PQgetvalue(r.get(), row, col), PQgetlength(r.get(), row, col));
  }
  static int64_t Int(const Result& r, int row, int col) {
    return ParseInt64(PQgetvalue(r.get(), row, col)).value_or(0);
  }

  PGconn* conn_ = nullptr;
  std::set<int64_t> months_;  // months whose partition this object made or found
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string e = conn ? PQerrorMessage(conn) : "out of memory";
    if (size_t nl = e.find('\n'); nl != std::string::npos) e.resize(nl);
    LogLine("postgresql", "cannot connect: " + e);
    PQfinish(conn);
    return nullptr;
  }
  auto store = std::make_unique<PgStore>(conn);
  std::string why;
  if (!store->Init(&why)) {
    LogLine("postgresql", why);
    return nullptr;
  }
  return store;
}

}  // namespace gds::store_detail
