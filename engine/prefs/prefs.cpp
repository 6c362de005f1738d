#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr int kFormatVersion = 1;  // PRAGMA user_version of the file layout below
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)";

// Index 0: int, 1: float, 2: string. The file's type letters follow the same order.
using Value = std::variant<int, float, std::string>;
constexpr char kTypeLetter[] = {'i', 'f', 's'};

// Bitwise for floats, so that 0 vs -0 and NaN payloads count as changes.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

struct Op {
  enum class Kind : uint8_t { Set, Delete, DeleteAll };
  Kind kind = Kind::Set;
  std::string key;
  Value value;
};

// Changes not yet in the file, folded so that only the last change of each key is kept. The
// writer folds every batch it takes into this; after a failed commit it stays for the next try,
// so memory stays bounded by the number of keys however long the disk keeps failing.
struct Carry {
  bool clearAll = false;
  std::unordered_map<std::string, std::optional<Value>> changes;  // nullopt: delete the key
  uint64_t batches = 0;                                           // frame batches folded in

  bool empty() const { return !clearAll && changes.empty(); }
  size_t size() const { return changes.size() + (clearAll ? 1 : 0); }

  void Fold(std::vector<Op>& ops) {
    for (Op& op : ops) {
      switch (op.kind) {
        case Op::Kind::Set:
          changes[std::move(op.key)] = std::move(op.value);
          break;
        case Op::Kind::Delete:
          changes[std::move(op.key)] = std::nullopt;
          break;
        case Op::Kind::DeleteAll:
          clearAll = true;
          changes.clear();
          break;
      }
    }
  }

  void Reset() {
    clearAll = false;
    changes.clear();
    batches = 0;
  }
};

// The connection and its statements. Owned by the writer thread while it runs.
struct Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  bool writable = false;  // false: opened read-only, the writer reopens it before committing

  void Close() {
    sqlite3_finalize(put);
    sqlite3_finalize(erase);
    sqlite3_finalize(eraseAll);
    sqlite3_close(db);
    *this = Db{};
  }
};

struct Store {
  // Game thread only.
  std::unordered_map<std::string, Value> values;
  std::vector<Op> pending;  // this frame's changes, in order
  bool open = false;        // a file and a writer thread are behind the store
  std::string path;

  // Shared with the writer thread, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;  // the writer waits for a batch or for stop
  std::condition_variable done;  // Flush waits for `attempted` to reach its batch
  std::vector<Op> inbox;
  uint64_t submitted = 0;  // batches handed over since Open
  uint64_t attempted = 0;  // batches the writer has tried to commit since Open
  bool stop = false;

  std::atomic<uint64_t> committed{0};  // since process start
  std::thread writer;
  Db db;
};

// Deliberately never destroyed: a process that exits without Close must not trip over a
// joinable writer thread. Quitting calls Close, which flushes.
Store& S() {
  static Store* store = new Store;
  return *store;
}

std::string ErrorOf(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : "out of memory";
}

// ---- The writer thread -------------------------------------------------------------------------

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool StepDone(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

// One transaction for everything in the carry. On failure *error says why.
bool Commit(Db& d, const Carry& carry, std::string* error) {
  if (!Exec(d.db, "BEGIN IMMEDIATE")) {
    *error = ErrorOf(d.db);
    return false;
  }
  bool ok = !carry.clearAll || StepDone(d.eraseAll);
  for (auto it = carry.changes.begin(); ok && it != carry.changes.end(); ++it) {
    const std::string& key = it->first;
    const std::optional<Value>& value = it->second;
    sqlite3_stmt* stmt = value ? d.put : d.erase;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
      sqlite3_bind_text(stmt, 2, &kTypeLetter[value->index()], 1, SQLITE_STATIC);
      if (const int* i = std::get_if<int>(&*value)) {
        sqlite3_bind_int(stmt, 3, *i);
      } else if (const float* f = std::get_if<float>(&*value)) {
        sqlite3_bind_double(stmt, 3, *f);  // NaN is stored as NULL
      } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    ok = StepDone(stmt);
  }
  if (ok) ok = Exec(d.db, "COMMIT");
  if (!ok) {
    *error = ErrorOf(d.db);
    if (!sqlite3_get_autocommit(d.db)) Exec(d.db, "ROLLBACK");
  }
  return ok;
}

// A read-only store tries to open its file for writing again. True once it is writable.
bool Reopen(Store& s);

void WriterLoop(Store& s) {
  Carry carry;
  std::vector<Op> batch;
  uint64_t taken = 0;
  bool failing = !s.db.writable;  // Open has already said that nothing is being saved
  for (;;) {
    bool stopping = false;
    {
      std::unique_lock<std::mutex> lock(s.mutex);
      s.wake.wait(lock, [&] { return !s.inbox.empty() || s.stop; });
      batch.swap(s.inbox);
      carry.batches += s.submitted - taken;
      taken = s.submitted;
      stopping = s.stop;
    }
    carry.Fold(batch);
    batch.clear();
    if (!carry.empty()) {
      std::string error;
      if (!s.db.writable && !Reopen(s)) {
        // Still read-only: the changes wait in the carry; Open has said so once.
      } else if (Commit(s.db, carry, &error)) {
        s.committed.fetch_add(carry.batches, std::memory_order_release);
        carry.Reset();
        if (failing) Log::Info("prefs: saving to " + s.path + " works again");
        failing = false;
      } else if (!failing) {
        Log::Error("prefs: cannot save to " + s.path + " (" + error +
                   "); the changes stay in memory and are retried with the next frame's");
        failing = true;
      }
    }
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.attempted = taken;
    }
    s.done.notify_all();
    if (stopping) {
      if (!carry.empty()) {
        Log::Error("prefs: " + std::to_string(carry.size()) + " changes could not be saved to " +
                   s.path + " and are lost");
      }
      s.db.Close();  // the last checkpoint runs here, off the game thread
      return;
    }
  }
}

// ---- Opening, checking and loading the file ----------------------------------------------------

enum class OpenStatus { Ok, Corrupt, Failed };

// Write: read-write, created if missing. Read: read-only. Immutable: read-only through SQLite's
// immutable=1, which needs neither the -wal nor the -shm file, so it also works in a folder
// where they cannot be created; only safe while no -wal file holds changes the file lacks.
enum class OpenMode { Write, Read, Immutable };

struct Opened;
Opened OpenFile(const std::string& path, OpenMode mode);
bool Prepare(Db& d);

struct Opened {
  OpenStatus status = OpenStatus::Failed;
  std::string why;
  sqlite3* db = nullptr;
  std::unordered_map<std::string, Value> values;
  int skipped = 0;  // rows with an unknown type or a value that does not fit it
};

// Damaged content means the file goes aside; anything else (permissions, I/O, locks) does not.
// Only trouble with the machine (disk, permissions, locks) leaves the file where it is; any
// other failure to read it means the file itself is unusable and is moved aside, bytes kept.
OpenStatus Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
      return OpenStatus::Failed;
    default:
      return OpenStatus::Corrupt;
  }
}

// Runs `sql` and calls row(stmt) for each result row. False, with the status set, on error.
template <typename RowFn>
bool Query(Opened& o, const char* sql, RowFn&& row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(o.db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    row(stmt);
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) {
    o.status = Classify(sqlite3_errcode(o.db));
    o.why = ErrorOf(o.db);
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const void* p = sqlite3_column_blob(stmt, col);
  int n = sqlite3_column_bytes(stmt, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// Checks, without writing, that the file holds our table and nothing else. *fresh: no tables.
bool CheckLayout(Opened& o, bool* fresh) {
  std::vector<std::pair<std::string, std::string>> objects;  // (type, name)
  int version = -1;
  if (!Query(
          o, "SELECT type, name FROM sqlite_master ORDER BY name",
          [&](sqlite3_stmt* st) { objects.emplace_back(ColumnText(st, 0), ColumnText(st, 1)); }) ||
      !Query(o, "PRAGMA user_version",
             [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); })) {
    return false;
  }
  *fresh = objects.empty();
  if (*fresh) return true;
  using Objects = std::vector<std::pair<std::string, std::string>>;
  const Objects expected = {{"table", "prefs"}, {"index", "sqlite_autoindex_prefs_1"}};
  std::string tableSql;
  if (!Query(o, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
             [&](sqlite3_stmt* st) { tableSql = ColumnText(st, 0); })) {
    return false;
  }
  // The exact statement we create it with: a constraint added by someone else would make
  // later writes fail.
  if (version != kFormatVersion || objects != expected || tableSql != kCreateTable) {
    o.status = OpenStatus::Corrupt;
    o.why = "unrecognised layout (user_version " + std::to_string(version) + ", " +
            std::to_string(objects.size()) + " schema objects)";
    return false;
  }
  // (name, declared type, pk) of each column, in order.
  std::vector<std::tuple<std::string, std::string, int>> columns;
  if (!Query(o, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
        columns.emplace_back(ColumnText(st, 1), ColumnText(st, 2), sqlite3_column_int(st, 5));
      })) {
    return false;
  }
  const std::vector<std::tuple<std::string, std::string, int>> expectedColumns = {
      {"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
  if (columns != expectedColumns) {
    o.status = OpenStatus::Corrupt;
    o.why = "unrecognised layout of table prefs";
    return false;
  }
  return true;
}

void LoadRow(Opened& o, sqlite3_stmt* st) {
  std::string key = ColumnText(st, 0);
  std::string type = ColumnText(st, 1);
  int storage = sqlite3_column_type(st, 2);
  if (type == "i" && storage == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_column_int64(st, 2);
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      o.values.emplace(std::move(key), Value(std::in_place_type<int>, static_cast<int>(v)));
      return;
    }
  } else if (type == "f" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
    float f = static_cast<float>(sqlite3_column_double(st, 2));
    o.values.emplace(std::move(key), Value(std::in_place_type<float>, f));
    return;
  } else if (type == "f" && storage == SQLITE_NULL) {
    o.values.emplace(std::move(key),
                     Value(std::in_place_type<float>, std::numeric_limits<float>::quiet_NaN()));
    return;
  } else if (type == "s" && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
    o.values.emplace(std::move(key), Value(std::in_place_type<std::string>, ColumnText(st, 2)));
    return;
  }
  ++o.skipped;
}

// Opens, checks and loads the file. On anything but Ok the connection is closed again. For
// writing, a file the system only lets us read (SQLite then opens it read-only) counts as a
// failure. Read-only, an existing file is checked and loaded but nothing is written to it.
Opened OpenFile(const std::string& path, OpenMode openMode) {
  Opened o;
  const bool readOnly = openMode != OpenMode::Write;
  std::string name = path;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (openMode == OpenMode::Immutable) {
    name = "file:";
    for (char c : path) {
      if (c == '%' || c == '?' || c == '#') {
        constexpr char kHex[] = "0123456789ABCDEF";
        name += '%';
        name += kHex[static_cast<unsigned char>(c) >> 4];
        name += kHex[c & 0xf];
      } else {
        name += c;
      }
    }
    name += "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(name.c_str(), &o.db, flags, nullptr);
  bool ok = rc == SQLITE_OK;
  if (!ok) {
    o.status = Classify(rc);
    o.why = ErrorOf(o.db);
  } else if (!readOnly && sqlite3_db_readonly(o.db, "main") == 1) {
    ok = false;
    o.status = OpenStatus::Failed;
    o.why = "the file or its folder is read-only";
  }
  if (ok) {
    sqlite3_extended_result_codes(o.db, 1);
    sqlite3_busy_timeout(o.db, 5000);  // another process (the prefs subcommand) may be writing
    std::string integrity;
    ok = Query(o, "PRAGMA integrity_check", [&](sqlite3_stmt* st) {
      if (integrity.empty()) integrity = ColumnText(st, 0);
    });
    if (ok && integrity != "ok") {
      ok = false;
      o.status = OpenStatus::Corrupt;
      o.why = "integrity check: " + integrity;
    }
  }
  // Nothing is written before the checks pass, so a file that goes aside goes as it was found.
  bool fresh = false;
  ok = ok && CheckLayout(o, &fresh);
  std::string mode = "wal";
  if (!readOnly) {
    ok = ok && Query(o, "PRAGMA journal_mode = WAL",
                     [&](sqlite3_stmt* st) { mode = ColumnText(st, 0); });
    ok = ok && Query(o, "PRAGMA synchronous = FULL", [](sqlite3_stmt*) {});
  }
  if (ok && fresh && !readOnly) {
    // Table and version in one transaction: a crash leaves either both or a fresh file.
    std::string sql = std::string("BEGIN; ") + kCreateTable +
                      "; PRAGMA user_version = " + std::to_string(kFormatVersion) + "; COMMIT";
    ok = Exec(o.db, sql.c_str());
    if (!ok) {
      o.status = Classify(sqlite3_errcode(o.db));
      o.why = ErrorOf(o.db);
    }
  }
  // A fresh file opened read-only has no table yet: it loads as empty.
  ok = ok && ((fresh && readOnly) ||
              Query(o, "SELECT key, type, value FROM prefs",
                    [&](sqlite3_stmt* st) { LoadRow(o, st); }));
  if (ok && mode != "wal") {
    Log::Warn("prefs: " + path + " could not switch to WAL (journal mode '" + mode + "')");
  }
  if (!ok) {
    if (o.db) {
      // Leave a damaged file's WAL as it is: it goes aside with the file.
      sqlite3_db_config(o.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_close(o.db);
    }
    o.db = nullptr;
    o.values.clear();
    return o;
  }
  o.status = OpenStatus::Ok;
  return o;
}

// Renames path and its -wal/-shm to path.corrupt-<unix seconds>[-n]. Returns the new name, or
// "" with *error set. The WAL must go too: left behind, it would be replayed into the new file.
std::string MoveAside(const std::string& path, std::string* error) {
  std::string aside =
      path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::error_code ec;
  for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
    aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
            std::to_string(n);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string from = path + suffix;
    if (*suffix && !fs::exists(from, ec)) continue;
    fs::rename(from, aside + suffix, ec);
    if (ec) {
      *error = "cannot rename " + from + ": " + ec.message();
      return "";
    }
  }
  return aside;
}

// What is at `path` when something is there but it is not a regular file ("a FIFO", "a link to
// nothing", ...); "" for a regular file or nothing at all.
std::string NotAFile(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    return fs::symlink_status(path, ec).type() == fs::file_type::symlink ? "a link to nothing" : "";
  }
  if (ec || st.type() == fs::file_type::regular) return "";
  return FileKindName(st.type());
}

bool Prepare(Db& d) {
  return sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)",
                            -1, &d.put, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(d.db, "DELETE FROM prefs WHERE key = ?", -1, &d.erase, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v2(d.db, "DELETE FROM prefs", -1, &d.eraseAll, nullptr) == SQLITE_OK;
}

void Put(const std::string& key, Value value) {
  Store& s = S();
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    if (SameValue(it->second, value)) return;  // the file already has it (or will)
    it->second = value;
  } else {
    s.values.emplace(key, value);
  }
  s.pending.push_back(Op{Op::Kind::Set, key, std::move(value)});
}

bool Reopen(Store& s) {
  Opened o = OpenFile(s.path, OpenMode::Write);
  if (o.status != OpenStatus::Ok) return false;
  Db fresh;
  fresh.db = o.db;
  fresh.writable = true;
  if (!Prepare(fresh)) {
    fresh.Close();
    return false;
  }
  s.db.Close();
  s.db = fresh;
  return true;
}

const Value* Find(const std::string& key) {
  Store& s = S();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : &it->second;
}

}  // namespace

// ---- Lifecycle ---------------------------------------------------------------------------------

bool PlayerPrefs::Open(const std::string& dataDir) {
  Close();
  Store& s = S();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  const std::string path = (fs::path(dataDir) / "prefs.db").string();
  if (!fs::is_directory(dataDir, ec)) {
    Log::Error("prefs: cannot create the data folder " + dataDir +
               "; running in memory, nothing will be saved");
    return false;
  }

  // SQLite would block on a FIFO, create a file at the far end of a dangling link and fail on
  // the rest. A -wal or -shm that is not a file holds nothing: it goes aside alone. A store that
  // is not a file (a folder aside) is unusable like a damaged one.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    const std::string kind = NotAFile(side);
    if (kind.empty()) continue;
    const std::string aside =
        side + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::rename(side, aside, ec);
    Log::Warn("prefs: " + side + " is " + kind + ", not a file; " +
              (ec ? "cannot move it aside (" + ec.message() + ")"
                  : "moved it to " + aside + " (it held nothing)"));
  }
  Opened o;
  if (const std::string kind = NotAFile(path); !kind.empty() && kind != "a directory") {
    o.status = OpenStatus::Corrupt;
    o.why = "it is " + kind + ", not a file";
  } else {
    o = OpenFile(path, OpenMode::Write);
  }
  if (o.status == OpenStatus::Corrupt) {
    std::string error;
    std::string aside = MoveAside(path, &error);
    if (aside.empty()) {
      Log::Error("prefs: " + path + " is unusable (" + o.why + ") and could not be moved aside (" +
                 error + "); running in memory, nothing will be saved");
      return false;
    }
    std::string why = o.why;
    o = OpenFile(path, OpenMode::Write);
    if (o.status == OpenStatus::Ok) {
      Log::Error("prefs: " + path + " is unusable (" + why + "); moved it to " + aside +
                 " and starting with empty prefs");
    } else {
      Log::Error("prefs: " + path + " is unusable (" + why + "), moved it to " + aside +
                 ", but cannot create a new one (" + o.why +
                 "); running in memory, nothing will be saved");
      return false;
    }
  }
  bool writable = true;
  if (o.status == OpenStatus::Failed && fs::exists(path, ec)) {
    // Read-only folder or file, full disk: keep the player's progress in view and retry writing
    // with every frame that changes something.
    Opened ro = OpenFile(path, OpenMode::Read);
    // A full disk leaves the failed attempt's -wal empty (and its -shm too short to use): an
    // empty -wal holds no changes, so the file alone is the whole store.
    const std::string wal = path + "-wal";
    const bool walEmpty = !fs::exists(wal, ec) || fs::file_size(wal, ec) == 0;
    if (ro.status != OpenStatus::Ok && walEmpty) {
      ro = OpenFile(path, OpenMode::Immutable);  // the folder cannot take a -wal or -shm file
    }
    if (ro.status == OpenStatus::Ok) {
      Log::Warn("prefs: cannot write to " + path + " (" + o.why + "); loaded " +
                std::to_string(ro.values.size()) +
                " keys read-only, progress will not be saved until the file can be written");
      o = std::move(ro);
      writable = false;
    }
  }
  if (o.status != OpenStatus::Ok) {
    Log::Error("prefs: cannot open " + path + " (" + o.why +
               "); running in memory, nothing will be saved");
    return false;
  }
  s.db.db = o.db;
  s.db.writable = writable;
  if (writable && !Prepare(s.db)) {
    Log::Error("prefs: cannot prepare statements on " + path + " (" + ErrorOf(s.db.db) +
               "); running in memory, nothing will be saved");
    s.db.Close();
    return false;
  }
  if (o.skipped > 0) {
    Log::Warn("prefs: ignored " + std::to_string(o.skipped) + " rows of " + path +
              " with an unknown type or a value that does not fit it");
  }
  s.values = std::move(o.values);
  s.path = path;
  s.submitted = 0;
  s.attempted = 0;
  s.stop = false;
  s.open = true;
  s.writer = std::thread(WriterLoop, std::ref(s));
  if (writable) {
    Log::Info("prefs: opened " + path + " (" + std::to_string(s.values.size()) + " keys)");
  }
  return true;
}

void PlayerPrefs::EndFrame() {
  Store& s = S();
  if (s.pending.empty()) return;
  if (!s.open) {
    s.pending.clear();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.inbox.empty()) {
      s.inbox.swap(s.pending);
    } else {
      std::move(s.pending.begin(), s.pending.end(), std::back_inserter(s.inbox));
    }
    ++s.submitted;
  }
  s.pending.clear();
  s.wake.notify_one();
}

void PlayerPrefs::Flush() {
  EndFrame();
  Store& s = S();
  if (!s.open) return;
  std::unique_lock<std::mutex> lock(s.mutex);
  const uint64_t target = s.submitted;
  s.done.wait(lock, [&] { return s.attempted >= target; });
}

void PlayerPrefs::Save() {
  Flush();
}

void PlayerPrefs::Close() {
  Store& s = S();
  if (s.open) {
    Flush();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.stop = true;
    }
    s.wake.notify_one();
    s.writer.join();  // the writer closed the connection on its way out
    s.open = false;
    s.inbox.clear();
  }
  s.values.clear();
  s.pending.clear();
  s.path.clear();
}

uint64_t PlayerPrefs::CommittedBatches() {
  return S().committed.load(std::memory_order_acquire);
}

// ---- Game API ----------------------------------------------------------------------------------

void PlayerPrefs::SetInt(const std::string& key, int value) {
  TraceEvent("pref").Str("key", key).Str("type", "int").Int("value", value).Emit();
  Put(key, Value(std::in_place_type<int>, value));
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  TraceEvent("pref").Str("key", key).Str("type", "float").Num("value", value).Emit();
  Put(key, Value(std::in_place_type<float>, value));
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  TraceEvent("pref").Str("key", key).Str("type", "string").Str("value", value).Emit();
  Put(key, Value(std::in_place_type<std::string>, value));
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  const Value* v = Find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  const Value* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  const Value* v = Find(key);
  const std::string* str = v ? std::get_if<std::string>(v) : nullptr;
  return str ? *str : defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key) {
  return Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Store& s = S();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;  // nothing to delete, in memory or in the file
  TraceEvent("pref").Str("key", key).Bool("deleted", true).Emit();
  s.values.erase(it);
  s.pending.push_back(Op{Op::Kind::Delete, key, Value{}});
}

void PlayerPrefs::DeleteAll() {
  TraceEvent("pref").Bool("deleted_all", true).Emit();
  Store& s = S();
  s.values.clear();
  s.pending.clear();  // everything earlier this frame is superseded
  s.pending.push_back(Op{Op::Kind::DeleteAll, std::string(), Value{}});
}

std::vector<PlayerPrefs::Entry> PlayerPrefs::All() {
  std::vector<Entry> out;
  out.reserve(S().values.size());
  for (const auto& [key, value] : S().values) {
    Entry e;
    e.key = key;
    e.type = kTypeLetter[value.index()];
    if (const int* i = std::get_if<int>(&value)) {
      e.value = std::to_string(*i);
    } else if (const float* f = std::get_if<float>(&value)) {
      char buf[32];
      auto res = std::to_chars(buf, buf + sizeof buf, *f);
      e.value.assign(buf, res.ptr);
    } else {
      e.value = std::get<std::string>(value);
    }
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

}  // namespace eng
