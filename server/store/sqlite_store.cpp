// The embedded store: one SQLite file in WAL mode (synchronous=NORMAL: a crash may lose the
// last batches, never corrupt the file). Reports keep their fields as one JSON object in order;
// Group() reads the keys it needs with json_extract and groups in C++, the same code as the
// PostgreSQL store, so that both answer alike.
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "server/store/store_internal.h"

namespace gds::store_detail {
namespace {

// Every statement says IF NOT EXISTS, so running this on an existing file changes nothing. The
// CHECK on tbl is what refuses an empty table name: CheckBatch does not test for it, so such a
// report fails at its insert.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reports (
  id INTEGER PRIMARY KEY,
  received_utc INTEGER NOT NULL,
  day INTEGER NOT NULL,
  tbl TEXT NOT NULL CHECK (tbl <> ''),
  udid TEXT NOT NULL,
  fields TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS reports_tbl_day ON reports (tbl, day);
CREATE INDEX IF NOT EXISTS reports_udid_day ON reports (udid, day);
CREATE INDEX IF NOT EXISTS reports_received ON reports (received_utc);
CREATE TABLE IF NOT EXISTS rejects (
  minute INTEGER NOT NULL,
  reason TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (minute, reason)
);
CREATE TABLE IF NOT EXISTS config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// A prepared statement, finalised with its owner.
class Stmt {
 public:
  Stmt() = default;
  // A failed prepare leaves s_ null, so callers test the object before they bind or step.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  // The old statement passes to the temporary on the right and is finalised when that dies, at the
  // end of the assignment. Close() relies on this.
  Stmt& operator=(Stmt&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  // sqlite3_reset keeps the old bindings, so they are cleared separately. A statement that has
  // been stepped must be reset before it can be bound again.
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  // SQLITE_TRANSIENT makes SQLite copy the text at once. Insert() needs that, because it binds the
  // temporary string from FieldsToJson, which is gone before the step.
  void Text(int i, std::string_view t) {
    sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  // The bytes are counted after sqlite3_column_text, so the length is that of the UTF-8 text just
  // returned.
  std::string ColText(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  // Valid until the next step; NULL reads as "".
  std::string_view ColView(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string_view();
  }
  int64_t ColInt(int i) const { return sqlite3_column_int64(s_, i); }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Owns the connection. The write statements are prepared once in Init() and reused, while each
// read prepares its own and drops it on return.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  ~SqliteStore() override { Close(); }

  bool Init() {
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
    // journal_mode is the first read of the file: a file that is not a database fails here.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("PRAGMA foreign_keys=ON") || !Exec(kSchema)) {
      return false;
    }
    insert_ = Stmt(db_, "INSERT INTO reports (received_utc, day, tbl, udid, fields) "
                        "VALUES (?, ?, ?, ?, ?)");
    // A second count for the same minute and reason is added to the row: 3 and then 2 leave one
    // row with 5.
    reject_ = Stmt(db_, "INSERT INTO rejects (minute, reason, count) VALUES (?, ?, ?) "
                        "ON CONFLICT (minute, reason) DO UPDATE SET count = count + excluded.count");
    // IMMEDIATE takes the write lock at the start, so any wait for another writer happens here and
    // not halfway through a batch.
    begin_ = Stmt(db_, "BEGIN IMMEDIATE");
    commit_ = Stmt(db_, "COMMIT");
    rollback_ = Stmt(db_, "ROLLBACK");
    return insert_ && reject_ && begin_ && commit_ && rollback_;
  }

  std::string_view Kind() const override { return "sqlite"; }

  bool Insert(std::span<const Report> batch) override {
    if (batch.empty()) return true;
    // Checked before the transaction opens, so there is nothing to roll back and no SQLite message
    // to log.
    if (std::string why = CheckBatch(batch); !why.empty()) {
      LogLine("sqlite", "batch refused: " + why);
      return false;
    }
    if (!Step(begin_)) return Fail("cannot begin a batch: ");
    for (const Report& r : batch) {
      insert_.Reset();
      insert_.Int(1, r.receivedUtc);
      insert_.Int(2, DayOf(r.receivedUtc));
      insert_.Text(3, r.table);
      insert_.Text(4, r.udid);
      insert_.Text(5, FieldsToJson(r.fields));
      // One refused row ends the batch, and Fail() rolls back the rows inserted before it.
      if (!Step(insert_)) return Fail("batch not stored: ");
    }
    if (!Step(commit_)) return Fail("batch not committed: ");
    return true;
  }

  std::vector<Report> Reports(std::string_view table, size_t limit) override {
    std::vector<Report> out;
    Stmt s(db_, "SELECT tbl, udid, received_utc, fields FROM reports "
                "WHERE (?1 = '' OR tbl = ?1) ORDER BY received_utc, id LIMIT ?2");
    if (!s) return Bad(out, "cannot read reports: ");
    s.Text(1, table);
    // The clamp keeps the cast from turning negative, which SQLite would read as no limit.
    s.Int(2, static_cast<int64_t>(std::min<size_t>(limit, INT64_MAX)));
    int rc = 0;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      Report r{.table = s.ColText(0), .udid = s.ColText(1), .receivedUtc = s.ColInt(2)};
      // A report whose text does not parse is still returned, with no fields.
      if (auto f = FieldsFromJson(s.ColText(3))) r.fields = std::move(*f);
      out.push_back(std::move(r));
    }
    // The loop ends on an error as well as on the last row, and only rc tells them apart. Rows
    // read before the error are still returned.
    if (rc != SQLITE_DONE) return Bad(out, "reading reports failed: ");
    return out;
  }

  std::vector<UdidDay> ActiveDays(DayRange range) override {
    std::vector<UdidDay> out;
    Stmt s(db_, "SELECT DISTINCT udid, day FROM reports WHERE udid <> '' AND day >= ? AND day <= ?");
    if (!s) return Bad(out, "cannot read active days: ");
    s.Int(1, range.firstDay);
    s.Int(2, range.lastDay);
    int rc = 0;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) out.push_back({s.ColText(0), s.ColInt(1)});
    if (rc != SQLITE_DONE) return Bad(out, "reading active days failed: ");
    std::sort(out.begin(), out.end(), [](const UdidDay& a, const UdidDay& b) {
      return a.udid != b.udid ? a.udid < b.udid : a.day < b.day;
    });
    return out;
  }

  std::vector<GroupRow> Group(std::string_view table, std::span<const std::string> keys,
                              std::string_view valueKey, DayRange range, bool byDay) override {
    // Columns: udid, day, value, then one per key. The JSON paths are bound, never spliced.
    std::string sql = "SELECT udid, day, ";
    // The NULL placeholder keeps the column positions fixed, so the keys start at column 3 with or
    // without a value key.
    sql += valueKey.empty() ? "NULL" : "json_extract(fields, ?4)";
    // The key "udid" is the report's own udid column; only field keys take a parameter.
    std::vector<std::string> paths;
    // Field keys are numbered from ?5 and skip "udid". For keys {"udid", "level"} the columns
    // added are ", udid" and ", json_extract(fields, ?5)".
    for (const std::string& key : keys) {
      if (key == "udid") {
        sql += ", udid";
        continue;
      }
      paths.push_back(JsonPath(key));
      sql += ", json_extract(fields, ?" + std::to_string(4 + paths.size()) + ")";
    }
    sql += " FROM reports WHERE tbl = ?1 AND day >= ?2 AND day <= ?3";
    Stmt s(db_, sql.c_str());
    std::vector<GroupRow> empty;
    if (!s) return Bad(empty, "cannot group reports: ");
    s.Text(1, table);
    s.Int(2, range.firstDay);
    s.Int(3, range.lastDay);
    if (!valueKey.empty()) s.Text(4, JsonPath(valueKey));
    for (size_t i = 0; i < paths.size(); ++i) s.Text(static_cast<int>(5 + i), paths[i]);
    GroupAccumulator acc;
    int rc = 0;
    std::vector<std::string_view> values(keys.size() + (byDay ? 1 : 0));
    // Lives outside the loop body because values holds a view of it, which must last until acc.Add
    // has copied it.
    std::string day;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      for (size_t i = 0; i < keys.size(); ++i) values[i] = s.ColView(static_cast<int>(3 + i));
      if (byDay) values.back() = day = std::to_string(s.ColInt(1));
      std::optional<std::string_view> v;
      // The type is asked before the column is read as text, since that read may convert the value
      // and leave its type undefined.
      if (sqlite3_column_type(s.get(), 2) != SQLITE_NULL) v = s.ColView(2);
      acc.Add(values, s.ColView(0), v);
    }
    if (rc != SQLITE_DONE) return Bad(empty, "grouping reports failed: ");
    return acc.Rows();
  }

  bool AddRejects(std::string_view reason, int64_t count, int64_t utc) override {
    reject_.Reset();
    reject_.Int(1, MinuteOf(utc));
    reject_.Text(2, reason);
    reject_.Int(3, count);
    if (!Step(reject_)) {
      Log("rejects not counted: ");
      return false;
    }
    return true;
  }

  // The two counts start at different moments: for sinceUtc 125, reports count from second 125,
  // but rejects from minute 2, which began at second 120.
  Counts CountsSince(int64_t sinceUtc) override {
    Counts c;
    Stmt a(db_, "SELECT tbl, COUNT(*) FROM reports WHERE received_utc >= ? GROUP BY tbl");
    Stmt r(db_, "SELECT reason, SUM(count) FROM rejects WHERE minute >= ? GROUP BY reason");
    if (!a || !r) return Bad(c, "cannot count: ");
    a.Int(1, sinceUtc);
    while (sqlite3_step(a.get()) == SQLITE_ROW) c.accepted[a.ColText(0)] = a.ColInt(1);
    r.Int(1, MinuteOf(sinceUtc));
    while (sqlite3_step(r.get()) == SQLITE_ROW) c.rejected[r.ColText(0)] = r.ColInt(1);
    return c;
  }

  std::map<std::string, std::string> ConfigValues() override {
    std::map<std::string, std::string> out;
    Stmt s(db_, "SELECT key, value FROM config");
    if (!s) return Bad(out, "cannot read config: ");
    while (sqlite3_step(s.get()) == SQLITE_ROW) out[s.ColText(0)] = s.ColText(1);
    return out;
  }

  // All pairs are checked before anything is deleted, so a bad one leaves the old config in place.
  // An empty map is valid and clears the config.
  bool ReplaceConfig(const std::map<std::string, std::string>& values) override {
    for (const auto& [k, v] : values) {
      if (k.find('\0') != std::string::npos || v.find('\0') != std::string::npos || !IsUtf8(k) ||
          !IsUtf8(v)) {
        LogLine("sqlite", "config refused: a key or value holds a NUL byte or bytes that are not UTF-8");
        return false;
      }
    }
    if (!Step(begin_)) return Fail("cannot begin a config write: ");
    if (!Exec("DELETE FROM config")) return Fail("config not replaced: ");
    Stmt s(db_, "INSERT INTO config (key, value) VALUES (?, ?)");
    if (!s) return Fail("config not replaced: ");
    for (const auto& [k, v] : values) {
      s.Reset();
      s.Text(1, k);
      s.Text(2, v);
      if (!Step(s)) return Fail("config not replaced: ");
    }
    if (!Step(commit_)) return Fail("config not committed: ");
    return true;
  }

 private:
  // SQLite's path for one object member; the key is quoted so that "0" or "a.b" stay labels.
  static std::string JsonPath(std::string_view key) { return "$.\"" + std::string(key) + "\""; }

  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // For statements whose rows nobody reads. The reset ends the statement at once so that it holds
  // no lock, but its bindings stay until Stmt::Reset().
  bool Step(Stmt& s) {
    int rc = sqlite3_step(s.get());
    sqlite3_reset(s.get());
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  void Log(const std::string& what) { LogLine("sqlite", what + sqlite3_errmsg(db_)); }

  // Logs, rolls back the open transaction (if any) and answers false.
  bool Fail(const std::string& what) {
    // Logged first, because the rollback would replace SQLite's error message.
    Log(what);
    // Autocommit is off only inside a transaction. Some errors make SQLite roll back by itself,
    // and a failed BEGIN opens nothing; a ROLLBACK would then be an error of its own.
    if (!sqlite3_get_autocommit(db_)) Step(rollback_);
    return false;
  }

  // Lets a read log and return in one statement. The caller gets whatever value holds so far, so
  // only the log tells a failure from a short answer.
  template <typename T>
  T& Bad(T& value, const std::string& what) {
    Log(what);
    return value;
  }

  // The statements are finalised before the connection they belong to is closed. The members' own
  // destructors then find null and do nothing.
  void Close() {
    insert_ = Stmt();
    reject_ = Stmt();
    begin_ = Stmt();
    commit_ = Stmt();
    rollback_ = Stmt();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  sqlite3* db_ = nullptr;
  Stmt insert_, reject_, begin_, commit_, rollback_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's lock around the connection, which is why a store may serve only one
  // thread at a time.
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    LogLine("sqlite", "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // A failed open usually still hands back a handle, which has to be closed; closing null does
    // nothing.
    sqlite3_close_v2(db);
    return nullptr;
  }
  // The store owns db from here on, so a failed Init() must not close it again: returning destroys
  // the store, and that closes it.
  auto store = std::make_unique<SqliteStore>(db);
  if (!store->Init()) {
    LogLine("sqlite", "cannot use " + path + ": " + sqlite3_errmsg(db));
    return nullptr;
  }
  return store;
}

}  // namespace gds::store_detail
