/*
 * Exercises the PlayerPrefs store against real files on disk, checking the same contents twice in
 * many tests: once from memory and once after a close and reopen. The store is process-wide static
 * state, so the PrefsTest fixture closes it around each test and gives the test a temporary
 * directory of its own. The tests look at the file from outside through a second SQLite
 * connection, which also lets them sabotage it between frames. Log and commit counters only run
 * upwards, so tests record them first and compare differences. The later tests kill a writing
 * child process, damage the file, or make its location unusable, and then check what the store
 * keeps and how often it logs.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace fs = std::filesystem;
using eng::LogLevel;
using eng::PlayerPrefs;

namespace {

// Binary mode keeps the bytes exact, which the before and after comparisons depend on. A file that
// cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file closed before this returns. It does not create parent directories.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `sql` on the file through a connection of its own and returns the first column of every
// row ("NULL" for null), or a single "error: ..." entry.
std::vector<std::string> Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  // The create flag lets the damage cases build a database from nothing. Even when the open fails,
  // SQLite normally hands back a handle, which is why the message can be read from it and it still
  // goes through the close below.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
  } else {
    char* err = nullptr;
    // Called once per result row, so statements that yield no rows leave the vector empty. Callers
    // use that: `Sql(...).empty()` means a DROP or CREATE succeeded, since a failure would leave
    // one error entry. Returning 0 tells SQLite to go on.
    auto collect = [](void* out, int, char** values, char**) {
      static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
      return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &err) != SQLITE_OK) {
      // Assigning, not appending, throws away rows collected before the failure. The message was
      // allocated by SQLite and has to be released with its own free function.
      rows = {std::string("error: ") + (err ? err : "?")};
      sqlite3_free(err);
    }
  }
  sqlite3_close(db);
  return rows;
}

// The store's contents as "type:value" per key, from All().
std::map<std::string, std::string> Contents() {
  // A map makes the comparison with expected contents independent of the order of All(). An int 7
  // under "old" becomes {"old", "i:7"}, so a wrong type shows up as well as a wrong value.
  std::map<std::string, std::string> out;
  for (const PlayerPrefs::Entry& e : PlayerPrefs::All())
    out[e.key] = std::string(1, e.type) + ":" + e.value;
  return out;
}

// A fresh data dir per test; the store is closed before and after.
class PrefsTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, hence the mutable string and data(); afterwards tmpl
  // holds the real path.
  void SetUp() override {
    PlayerPrefs::Close();
    std::string tmpl = (fs::temp_directory_path() / "gs-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // The store is closed before its directory is deleted, so no connection is left on removed
  // files. The error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    PlayerPrefs::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Db() const { return dir_ + "/prefs.db"; }
  // Closing drops the values held in memory, so whatever is read afterwards must have come from
  // the file. A failed assertion here returns only from this helper, not from the calling test.
  void Reopen() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
  }
  std::string dir_;
};

// ---- Values ------------------------------------------------------------------------------------

struct ValueCase {
  // `type` selects which one of i, f and s is used; the others keep their defaults and are ignored
  // by SetCase and ExpectCase.
  std::string key;
  char type = 'i';
  int i = 0;
  float f = 0.0f;
  std::string s;
};

// Keys must be unique, because a test compares the list's size with All().size(). Strings with a
// NUL inside need the explicit length, as the plain constructor would stop at the NUL: "key\0with
// nul" is 3 + 1 + 8 = 12 bytes. The unicode literal is split because the hex escape \x9f would
// otherwise swallow the following "e" as another digit.
std::vector<ValueCase> ValueCases() {
  return {
      {"zero", 'i', 0},
      {"min", 'i', INT_MIN},
      {"max", 'i', INT_MAX},
      {"negative", 'i', -42},
      {"tenth", 'f', 0, 0.1f},
      {"negative zero", 'f', 0, -0.0f},
      {"denormal", 'f', 0, std::numeric_limits<float>::denorm_min()},
      {"infinity", 'f', 0, -std::numeric_limits<float>::infinity()},
      {"nan", 'f', 0, std::numeric_limits<float>::quiet_NaN()},
      {"empty", 's', 0, 0, ""},
      {"unicode", 's', 0, 0,
       "Gr\xc3\xb6\xc3\x9f"
       "e \xf0\x9f\xa6\x96"},
      {"embedded nul", 's', 0, 0, std::string("a\0b", 3)},
      {"long", 's', 0, 0, std::string(100000, 'x')},
      {"", 'i', 0, 0, ""},  // the empty key is a key like any other
      {std::string("key\0with nul", 12), 'i', 7},
      {"quote'\"; DROP TABLE prefs; --", 's', 0, 0, "'"},
  };
}

void SetCase(const ValueCase& c) {
  if (c.type == 'i') PlayerPrefs::SetInt(c.key, c.i);
  if (c.type == 'f') PlayerPrefs::SetFloat(c.key, c.f);
  if (c.type == 's') PlayerPrefs::SetString(c.key, c.s);
}

// The defaults passed to the getters differ from all values in ValueCases, so a getter that falls
// back to its default cannot pass by accident.
void ExpectCase(const ValueCase& c) {
  SCOPED_TRACE("key '" + c.key + "'");
  ASSERT_TRUE(PlayerPrefs::HasKey(c.key));
  if (c.type == 'i') {
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, 12345), c.i);
  }
  if (c.type == 'f') {
    float got = PlayerPrefs::GetFloat(c.key, 12345.0f);
    // NaN is unequal even to itself, so it needs its own check.
    if (std::isnan(c.f)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_EQ(got, c.f);
      // -0.0f == 0.0f is true, so only the sign bit can tell whether negative zero kept its sign.
      EXPECT_EQ(std::signbit(got), std::signbit(c.f));
    }
  }
  if (c.type == 's') {
    EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.s);
  }
}

TEST_F(PrefsTest, ValuesSurviveCloseAndOpen) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  for (const ValueCase& c : ValueCases()) SetCase(c);
  for (const ValueCase& c : ValueCases()) ExpectCase(c);  // served from memory before any commit
  // No EndFrame: Close must write what is still pending.
  const int errors = eng::Log::Count(LogLevel::Error);
  Reopen();
  for (const ValueCase& c : ValueCases()) ExpectCase(c);
  EXPECT_EQ(PlayerPrefs::All().size(), ValueCases().size());
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors) << "a healthy file must open silently";
  // WAL mode is recorded in the database file itself, so a separate connection can see it.
  EXPECT_EQ(Sql(Db(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

// The keys are set in the order b, c, a, so insertion order would fail the checks. Each entry is
// joined into one string: key "a", type 'i' and value "-3" give "ai-3". The float must print as
// 0.1, not with the extra digits of its nearest binary value.
TEST_F(PrefsTest, AllIsSortedAndFormatsValues) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetString("b", "text");
  PlayerPrefs::SetFloat("c", 0.1f);
  PlayerPrefs::SetInt("a", -3);
  std::vector<PlayerPrefs::Entry> all = PlayerPrefs::All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key + all[0].type + all[0].value, "ai-3");
  EXPECT_EQ(all[1].key + all[1].type + all[1].value, "bstext");
  EXPECT_EQ(all[2].key + all[2].type + all[2].value, "cf0.1");
}

// A getter of another type must not convert: the int 5 under "i" read as a float gives the default
// -1.5, not 5.0.
TEST_F(PrefsTest, GetReturnsTheDefaultForAbsentKeysAndOtherTypes) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("i", 5);
  PlayerPrefs::SetFloat("f", 2.5f);
  PlayerPrefs::SetString("s", "x");
  for (int pass = 0; pass < 2; ++pass) {  // from memory, then from the file
    SCOPED_TRACE(pass == 0 ? "in memory" : "after reopen");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.5f), -1.5f);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.5f), -1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetString("f", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
    EXPECT_TRUE(PlayerPrefs::HasKey("i"));
    // Runs at the end of each pass, so the second pass reads what was loaded from the file.
    Reopen();
  }
  // A key written with another type takes the new type.
  PlayerPrefs::SetString("i", "now text");
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

// ---- Batches -----------------------------------------------------------------------------------

struct OpsCase {
  const char* name;
  // The lambdas capture nothing and act on the static store, so the same list can be replayed for
  // both frame modes.
  std::vector<std::function<void()>> ops;
  std::map<std::string, std::string> expected;  // from the stored state {old: 7, k: 9}
};

// Each case runs once with its changes in a single frame and once with a frame end after each
// change. The first run tests how changes to one key combine inside a batch, the second how
// batches follow each other. Both must give the same result: k goes 9, 1, deleted, 2 in the first
// case and ends as "i:2", while "old" stays at 7.
TEST_F(PrefsTest, ChangesApplyInOrderWithinAndAcrossFrames) {
  using P = PlayerPrefs;
  const std::vector<OpsCase> cases = {
      {"set, delete, set ends with the last set",
       {[] { P::SetInt("k", 1); }, [] { P::DeleteKey("k"); }, [] { P::SetInt("k", 2); }},
       {{"k", "i:2"}, {"old", "i:7"}}},
      {"set then delete removes the key",
       {[] { P::SetInt("k", 1); }, [] { P::DeleteKey("k"); }},
       {{"old", "i:7"}}},
      {"delete persists", {[] { P::DeleteKey("old"); }}, {{"k", "i:9"}}},
      {"delete all then set keeps only the new key",
       {[] { P::SetInt("a", 1); }, [] { P::DeleteAll(); }, [] { P::SetString("b", "x"); }},
       {{"b", "s:x"}}},
      {"set then delete all leaves nothing",
       {[] { P::SetInt("k", 5); }, [] { P::DeleteAll(); }},
       {}},
      {"type change then delete then set of another type",
       {[] { P::SetString("k", "s"); }, [] { P::DeleteKey("k"); }, [] { P::SetFloat("k", 1.5f); }},
       {{"k", "f:1.5"}, {"old", "i:7"}}},
  };
  for (const OpsCase& c : cases) {
    for (bool framePerOp : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (framePerOp ? ", one frame per change" : ", one frame"));
      // The pointer difference is the case's index, so case 2 uses directories "2" and "2f" and no
      // run sees rows from another.
      const std::string dir =
          dir_ + "/" + std::to_string(&c - cases.data()) + (framePerOp ? "f" : "");
      ASSERT_TRUE(PlayerPrefs::Open(dir));
      PlayerPrefs::SetInt("old", 7);
      PlayerPrefs::SetInt("k", 9);
      // The starting rows are flushed first, so deletes have to remove rows already in the file
      // and not just cancel pending sets.
      PlayerPrefs::Flush();
      for (const auto& op : c.ops) {
        op();
        if (framePerOp) PlayerPrefs::EndFrame();
      }
      EXPECT_EQ(Contents(), c.expected) << "in memory";
      PlayerPrefs::EndFrame();
      PlayerPrefs::Close();
      EXPECT_TRUE(Contents().empty()) << "Close empties the store";
      ASSERT_TRUE(PlayerPrefs::Open(dir));
      EXPECT_EQ(Contents(), c.expected) << "from the file";
      PlayerPrefs::Close();
    }
  }
}

// Two sets before one Flush count as a single batch. Frames without a net change must not raise
// the counter, which is why it stays at start + 1 through the second Flush.
TEST_F(PrefsTest, FlushCommitsOneBatchPerChangedFrameOnly) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  const uint64_t start = PlayerPrefs::CommittedBatches();
  PlayerPrefs::SetInt("coins", 10);
  PlayerPrefs::SetFloat("volume", 0.5f);
  PlayerPrefs::Flush();
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), start + 1);
  // Visible to another connection while the store is still open: it is in the file.
  EXPECT_EQ(Sql(Db(), "SELECT value FROM prefs WHERE key = 'coins'"),
            std::vector<std::string>{"10"});

  PlayerPrefs::EndFrame();           // nothing changed
  PlayerPrefs::SetInt("coins", 10);  // same value: nothing to write
  PlayerPrefs::DeleteKey("absent");  // nothing to delete
  PlayerPrefs::Flush();
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), start + 1);

  PlayerPrefs::SetInt("coins", 11);
  // The file is queried right after Save with no Flush between, so Save itself has to have
  // committed the change by the time it returns.
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), start + 2);
  EXPECT_EQ(Sql(Db(), "SELECT value FROM prefs WHERE key = 'coins'"),
            std::vector<std::string>{"11"});
}

TEST_F(PrefsTest, EveryWriteIsTraced) {
  const std::string tracePath = dir_ + "/trace.jsonl";
  ASSERT_TRUE(eng::Trace::Open(tracePath));
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("coins", 5);
  PlayerPrefs::SetInt("coins", 5);  // a write even if unchanged
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::SetString("name", "Rex \"T\"");
  PlayerPrefs::DeleteKey("coins");
  PlayerPrefs::DeleteAll();
  // Both the store and the trace are closed before the file is read, so the lines being compared
  // are complete.
  PlayerPrefs::Close();
  eng::Trace::Close();

  std::vector<std::string> lines;
  std::istringstream in(ReadFile(tracePath));
  for (std::string line; std::getline(in, line);) {
    // Cutting each line at the kind field drops whatever precedes it and skips lines of other
    // kinds, leaving only text that can be compared exactly.
    size_t at = line.find(",\"kind\":\"pref\"");
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  const std::vector<std::string> expected = {
      R"(,"kind":"pref","key":"coins","type":"int","value":5})",
      R"(,"kind":"pref","key":"coins","type":"int","value":5})",
      R"(,"kind":"pref","key":"volume","type":"float","value":0.25})",
      R"(,"kind":"pref","key":"name","type":"string","value":"Rex \"T\""})",
      R"(,"kind":"pref","key":"coins","deleted":true})",
      R"(,"kind":"pref","deleted_all":true})",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(PrefsTest, FailedCommitIsRetriedWithTheNextFrame) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::Flush();
  const uint64_t committed = PlayerPrefs::CommittedBatches();
  const int errors = eng::Log::Count(LogLevel::Error);
  // Another connection takes the table away: our commits fail until it is back.
  ASSERT_TRUE(Sql(Db(), "DROP TABLE prefs").empty());
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::Flush();
  PlayerPrefs::SetInt("c", 3);
  PlayerPrefs::Flush();
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed);
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1) << "one line, however long it fails";
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2) << "memory keeps serving the value";

  ASSERT_TRUE(
      Sql(Db(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)").empty());
  PlayerPrefs::SetInt("d", 4);
  PlayerPrefs::Flush();
  // Pending frames keep their own count: the frames for b and c waited, and the one for d brought
  // them along, so 1 + 2 batches are added.
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed + 3) << "the two failed frames went with it";
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  // "a" is absent because it had been committed before the table was dropped. The retry writes
  // pending changes, not the whole of memory.
  EXPECT_EQ(Contents(),
            (std::map<std::string, std::string>{{"b", "i:2"}, {"c", "i:3"}, {"d", "i:4"}}));
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1);
}

// The trigger fires on INSERT only, so the test relies on the store writing keys that already have
// a row through an INSERT too.
TEST_F(PrefsTest, FrameBatchIsAllOrNothing) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  constexpr int kKeys = 20;
  for (int i = 0; i < kKeys; ++i) PlayerPrefs::SetInt("key" + std::to_string(i), 1);
  PlayerPrefs::Flush();
  const uint64_t committed = PlayerPrefs::CommittedBatches();
  const int errors = eng::Log::Count(LogLevel::Error);
  // Another connection rejects one key in the middle of the next batch. Committed row by row,
  // the keys written before it would reach the file.
  ASSERT_TRUE(Sql(Db(),
                  "CREATE TRIGGER reject BEFORE INSERT ON prefs WHEN NEW.key = 'key10' "
                  "BEGIN SELECT RAISE(ABORT, 'rejected'); END")
                  .empty());
  for (int i = 0; i < kKeys; ++i) PlayerPrefs::SetInt("key" + std::to_string(i), 2);
  PlayerPrefs::Flush();
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed);
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1);
  // A partly applied batch would leave both 1 and 2 in the table, and DISTINCT would then return
  // two rows.
  EXPECT_EQ(Sql(Db(), "SELECT DISTINCT value FROM prefs"), std::vector<std::string>{"1"})
      << "no key of the rejected batch is in the file";
  EXPECT_EQ(PlayerPrefs::GetInt("key3"), 2) << "memory keeps the batch for the retry";

  ASSERT_TRUE(Sql(Db(), "DROP TRIGGER reject").empty());
  PlayerPrefs::SetInt("after", 1);
  PlayerPrefs::Flush();
  // One for the rejected frame and one for the frame that sets "after".
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed + 2);
  // "after" holds 1 and so is not counted; exactly the 20 retried keys hold 2.
  EXPECT_EQ(Sql(Db(), "SELECT count(*) FROM prefs WHERE value = 2"),
            std::vector<std::string>{std::to_string(kKeys)});
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1);
}

// ---- A file that cannot be written -------------------------------------------------------------

// A VFS over the default one that, while `gDenyWrites` is set, opens every file read-only and
// creates none: what a read-only folder and file look like to a process that is not root.
std::atomic<bool> gDenyWrites{false};
sqlite3_vfs* gBaseVfs = nullptr;
sqlite3_vfs gDenyWritesVfs{};  // connections keep a pointer to it: it outlives them

// Stands in for the default VFS's xOpen. A read-write request loses its read-write and create bits
// and gains the read-only one, while the remaining flags, such as the kind of file, pass through.
// The base VFS is handed its own pointer, not the wrapper's, and reports the flags actually used
// through outFlags. Only opens are affected, so a file already open for writing stays writable.
int DenyWritesOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                   int* outFlags) {
  if (gDenyWrites && (flags & SQLITE_OPEN_READWRITE)) {
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  return gBaseVfs->xOpen(gBaseVfs, name, file, flags, outFlags);
}

// Makes the data dir and its prefs.db read-only for the test's lifetime. chmod does it for a
// normal user; root writes through chmod, so then the VFS above refuses the writes instead.
class ReadOnlyDir {
 public:
  // prefs.db must already exist, because fs::permissions throws on a missing path. The directory
  // loses its write permission as well, so that SQLite cannot create side files such as the WAL
  // next to the database.
  explicit ReadOnlyDir(const std::string& dir) : dir_(dir) {
    fs::permissions(dir_ + "/prefs.db", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string probe = dir_ + "/probe";
    // If a file can still be created in the read-only directory, the permissions do not bind this
    // process. The temporary stream is closed by the end of the condition, before the probe is
    // removed.
    if (std::ofstream(probe).good()) {
      std::filesystem::remove(probe);
      std::printf("[ info     ] this process writes through chmod (root); "
                  "refusing writes through a SQLite VFS instead\n");
      gBaseVfs = sqlite3_vfs_find(nullptr);
      // Copying the default VFS keeps its file size, limits and other methods; only the name and
      // xOpen are changed.
      gDenyWritesVfs = *gBaseVfs;
      gDenyWritesVfs.zName = "gs-deny-writes";
      gDenyWritesVfs.xOpen = DenyWritesOpen;
      // The 1 makes this the default VFS, so the store picks it up without naming it.
      sqlite3_vfs_register(&gDenyWritesVfs, 1);
      gDenyWrites = true;
      registered_ = true;
    }
  }
  // Runs twice when a test calls it, since the destructor calls it again; repeating it changes
  // nothing. The VFS stays registered but lets writes through from here on.
  void Restore() {
    gDenyWrites = false;
    fs::permissions(dir_, fs::perms::owner_all);
    fs::permissions(dir_ + "/prefs.db", fs::perms::owner_read | fs::perms::owner_write);
  }
  ~ReadOnlyDir() {
    // A local ReadOnlyDir is destroyed before the fixture's TearDown, so the directory is writable
    // again when it has to be deleted.
    Restore();
    PlayerPrefs::Close();  // its connection may have been opened through the VFS
    if (registered_) sqlite3_vfs_unregister(&gDenyWritesVfs);
  }

 private:
  std::string dir_;
  bool registered_ = false;
};

TEST_F(PrefsTest, ReadOnlyFileKeepsItsValuesAndIsWrittenOnceItCanBe) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("coins", 250);
  PlayerPrefs::SetInt("current_scene", 3);
  PlayerPrefs::Close();
  const std::string original = ReadFile(Db());
  ReadOnlyDir readOnly(dir_);

  const int errors = eng::Log::Count(LogLevel::Error);
  const int warnings = eng::Log::Count(LogLevel::Warning);
  // Open must succeed on a read-only file, in contrast to a location that cannot hold a database
  // at all, where it returns false.
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(Contents(),
            (std::map<std::string, std::string>{{"coins", "i:250"}, {"current_scene", "i:3"}}));
  EXPECT_EQ(eng::Log::Count(LogLevel::Warning), warnings + 1) << "one line says nothing is saved";
  const uint64_t committed = PlayerPrefs::CommittedBatches();
  PlayerPrefs::SetInt("coins", 300);
  PlayerPrefs::Flush();
  PlayerPrefs::SetInt("current_scene", 4);
  PlayerPrefs::Flush();
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed);
  EXPECT_EQ(eng::Log::Count(LogLevel::Warning), warnings + 1) << "said once, however long";
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors);
  EXPECT_EQ(ReadFile(Db()), original) << "the file is untouched";
  EXPECT_FALSE(fs::exists(Db() + "-wal"));

  // The store is not reopened after this, so the next Flush has to find out by itself that writing
  // is possible again.
  readOnly.Restore();
  PlayerPrefs::SetInt("level_attempts", 1);
  PlayerPrefs::Flush();
  // The frames with coins 300 and current_scene 4 were waiting; with level_attempts that makes
  // three.
  EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed + 3) << "the waiting frames went with it";
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(Contents(), (std::map<std::string, std::string>{
                            {"coins", "i:300"}, {"current_scene", "i:4"}, {"level_attempts", "i:1"}}));
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors);
  EXPECT_EQ(eng::Log::Count(LogLevel::Warning), warnings + 1);
}

// ---- A killed writer ---------------------------------------------------------------------------

struct CommitReport {
  int64_t batches = 0;  // committed batches since the child opened the store
  int64_t value = 0;    // the value written in the last of them
};

// The child: opens the store after the fork and writes a fast stream of frames, reporting each
// time the committed count moves, until it is killed.
[[noreturn]] void WriteUntilKilled(const std::string& dir, int round, int fd) {
  // The child leaves through _exit, so it neither runs the test runner's exit handlers nor flushes
  // output buffers copied by the fork. The codes 3, 4 and 5 tell the failures apart in the status
  // that the parent prints.
  eng::Log::SetStderrLevel(LogLevel::Warning);
  if (!PlayerPrefs::Open(dir)) _exit(3);
  const uint64_t base = PlayerPrefs::CommittedBatches();
  const std::string roundKey = "round" + std::to_string(round);
  std::vector<int> written;  // the value of batch n is written[n - 1]
  // Carrying on from the stored value makes the numbers grow across rounds.
  int value = PlayerPrefs::GetInt("coins");
  uint64_t reported = base;
  for (int frame = 0; frame < 20'000'000; ++frame) {
    ++value;
    PlayerPrefs::SetInt("coins", value);
    PlayerPrefs::SetInt(roundKey, value);
    PlayerPrefs::SetString("note", "frame " + std::to_string(frame));
    PlayerPrefs::EndFrame();
    // Stored before the count is read, so the entry for any batch counted below already exists.
    // Each frame changes "coins" and therefore makes one batch, which keeps batch numbers and
    // entries in step.
    written.push_back(value);
    uint64_t committed = PlayerPrefs::CommittedBatches();
    if (committed != reported) {
      reported = committed;
      // The count may move by several batches between two looks; only the newest is reported. With
      // base 4 and committed 7, three batches are in and written[2] is the value of the third. The
      // 16-byte report is below the pipe's atomic write size, so the parent does not see half of
      // one.
      CommitReport r{static_cast<int64_t>(committed - base), written[committed - base - 1]};
      if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(4);
    }
  }
  _exit(5);  // should have been killed long before
}

TEST_F(PrefsTest, KilledProcessKeepsEveryCommittedBatch) {
  constexpr int kRounds = 5;
  std::vector<int64_t> lastCommitted(kRounds, 0);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The parent has no store open here, because a SQLite connection must not be carried across a
    // fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      WriteUntilKilled(dir_, round, fds[1]);
    }
    // The parent has to drop its copy of the write end, otherwise the read loop would never see
    // the end of the stream once the child is dead.
    close(fds[1]);
    // Gives 5, 25, 45, 65 and 85 reports for the five rounds.
    const int killAfter = 5 + 20 * round;  // reports, so the kill lands at different points
    int reports = 0;
    CommitReport r;
    while (read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
      lastCommitted[round] = r.value;  // reports that arrive after the kill count as well
      // Equality sends the signal once, while the loop goes on draining the pipe until the child's
      // end closes.
      if (++reports == killAfter) kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Guards the test's premise: a child that exited on its own would not show anything about
    // being killed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;
    ASSERT_GE(reports, killAfter);
  }
  EXPECT_EQ(Sql(Db(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const int errors = eng::Log::Count(LogLevel::Error);
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors);
  for (int round = 0; round < kRounds; ++round) {
    // At least, not equal: the child may have committed more batches after the last one it managed
    // to report.
    EXPECT_GE(PlayerPrefs::GetInt("round" + std::to_string(round)), lastCommitted[round])
        << "round " << round;
  }
  EXPECT_GE(PlayerPrefs::GetInt("coins"), lastCommitted.back());
  // Only the last round's key can be compared, since "coins" has moved on since the earlier
  // rounds. A batch applied in part could leave the two apart.
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), PlayerPrefs::GetInt("round" + std::to_string(kRounds - 1)))
      << "keys written in one frame agree";
  EXPECT_TRUE(PlayerPrefs::HasKey("note"));
}

// ---- Damaged and unusable files ----------------------------------------------------------------

std::string RandomBytes(size_t n, unsigned seed) {
  // The fixed seed gives the same bytes on each run, so a failure can be reproduced.
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Fills a real prefs file with enough rows to span many pages.
void WriteBigStore(const std::string& dir) {
  ASSERT_TRUE(PlayerPrefs::Open(dir));
  // 400 values of 300 bytes are about 120,000 bytes, or some 30 pages of 4096, so cutting the file
  // in half or overwriting its fourth page hits real content.
  for (int i = 0; i < 400; ++i)
    PlayerPrefs::SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
  // Closing moves the rows from the WAL into prefs.db, so the damage that follows is done to the
  // file holding the data.
  PlayerPrefs::Close();
}

// `damage` creates the file and spoils it; hasWal says whether a -wal file must be lying beside it
// afterwards.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& dir, const std::string& db)> damage;
  bool hasWal = false;
};

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndTheStoreStartsClean) {
  const std::vector<DamageCase> cases = {
      {"random bytes",
       [](const std::string&, const std::string& db) { WriteFile(db, RandomBytes(16384, 1)); }},
      {"truncated to half",
       [](const std::string& dir, const std::string& db) {
         WriteBigStore(dir);
         fs::resize_file(db, fs::file_size(db) / 2);
       }},
      {"truncated inside the header",
       [](const std::string& dir, const std::string& db) {
         WriteBigStore(dir);
         // SQLite's header takes 100 bytes, so 60 bytes cut it short.
         fs::resize_file(db, 60);
       }},
      {"garbage over a page",
       [](const std::string& dir, const std::string& db) {
         WriteBigStore(dir);
         std::string bytes = ReadFile(db);
         std::string junk = RandomBytes(4096, 2);
         // Replaces bytes 12288 to 16383 with junk of equal length, so the file's size and its
         // header stay intact and only the contents can give the damage away.
         bytes.replace(4096 * 3, junk.size(), junk);
         WriteFile(db, bytes);
       }},
      {"a foreign table",
       [](const std::string&, const std::string& db) {
         Sql(db,
             "CREATE TABLE settings(name TEXT, value TEXT); INSERT INTO settings VALUES('a', 'b')");
       }},
      {"our table name with other columns",
       [](const std::string&, const std::string& db) {
         // The version is the expected 1, so only the column names can reveal that the table is
         // not the store's own.
         Sql(db, "CREATE TABLE prefs(k TEXT PRIMARY KEY, v); PRAGMA user_version = 1");
       }},
      {"an unknown format version",
       [](const std::string&, const std::string& db) {
         Sql(db,
             "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value); "
             "PRAGMA user_version = 2");
       }},
      {"a foreign table with its WAL",
       [](const std::string&, const std::string& db) {
         sqlite3* h = nullptr;
         sqlite3_open(db.c_str(), &h);
         // The last connection to close would normally copy the WAL into the database and delete
         // it. This setting leaves the -wal file in place, so there is something to move aside
         // with the database.
         sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         sqlite3_exec(h, "PRAGMA journal_mode = WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1)",
                      nullptr, nullptr, nullptr);
         sqlite3_close(h);
       },
       true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = dir_ + "/" + std::to_string(&c - cases.data());
    const std::string db = dir + "/prefs.db";
    fs::create_directories(dir);
    c.damage(dir, db);
    // Confirms that the damage step left the files it was meant to before Open is tried.
    ASSERT_EQ(fs::exists(db + "-wal"), c.hasWal);
    const std::string original = ReadFile(db);
    const std::string originalWal = c.hasWal ? ReadFile(db + "-wal") : "";

    const int errors = eng::Log::Count(LogLevel::Error);
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1) << "exactly one error line";
    EXPECT_TRUE(PlayerPrefs::All().empty());

    std::vector<std::string> aside;
    for (const auto& f : fs::directory_iterator(dir)) {
      std::string name = f.path().filename().string();
      // The WAL and shared-memory files moved along with the database share its prefix, so they
      // are left out to count databases only.
      if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        aside.push_back(f.path().string());
      }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), original) << "the damaged file goes aside untouched";
    if (c.hasWal) {
      EXPECT_EQ(ReadFile(aside[0] + "-wal"), originalWal);
      // The new store may have a WAL of its own under the same name, so the file may exist, but
      // not with the old contents.
      EXPECT_FALSE(fs::exists(db + "-wal") && ReadFile(db + "-wal") == originalWal);
    }

    PlayerPrefs::SetInt("coins", 5);
    PlayerPrefs::Close();
    // Opening a second time shows that the replacement is itself a valid file: the value is there
    // and no further error is logged.
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
    EXPECT_EQ(PlayerPrefs::All().size(), 1u);
    EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1);
    PlayerPrefs::Close();
  }
}

TEST_F(PrefsTest, RowsOfUnknownTypeAreSkipped) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("good", 1);
  PlayerPrefs::Close();
  // Three kinds of bad row: an unknown type letter, an int of 2^32 that does not fit in 32 bits,
  // and text under an int type. Together they may cause just one warning.
  Sql(Db(),
      "INSERT INTO prefs VALUES('bad type', 'x', 1), ('too big', 'i', 4294967296), "
      "('text as int', 'i', 'abc')");
  const int errors = eng::Log::Count(LogLevel::Error);
  const int warnings = eng::Log::Count(LogLevel::Warning);
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors) << "bad rows do not condemn the file";
  EXPECT_EQ(eng::Log::Count(LogLevel::Warning), warnings + 1);
  EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"good", "i:1"}}));
  PlayerPrefs::SetInt("too big", 3);  // a set replaces the bad row
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("too big"), 3);
}

struct UnusableCase {
  const char* name;
  // Prepares the obstacle inside the test's directory and returns the path to hand to Open.
  std::function<std::string(const std::string& tmp)> makeDataDir;
};

TEST_F(PrefsTest, UnusableLocationRunsInMemory) {
  const std::vector<UnusableCase> cases = {
      {"data dir below a regular file",
       [](const std::string& tmp) {
         WriteFile(tmp + "/file", "x");
         return tmp + "/file/data";
       }},
      {"prefs.db is a folder",
       [](const std::string& tmp) {
         fs::create_directories(tmp + "/folder/prefs.db");
         return tmp + "/folder";
       }},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dataDir = c.makeDataDir(dir_);
    const int errors = eng::Log::Count(LogLevel::Error);
    // Taken before Open, so the later check covers the failed open as well as the frames after it.
    const uint64_t committed = PlayerPrefs::CommittedBatches();
    EXPECT_FALSE(PlayerPrefs::Open(dataDir));
    EXPECT_EQ(eng::Log::Count(LogLevel::Error), errors + 1);
    PlayerPrefs::SetInt("coins", 3);
    PlayerPrefs::EndFrame();
    PlayerPrefs::Flush();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3) << "served from memory";
    EXPECT_EQ(PlayerPrefs::CommittedBatches(), committed);
    PlayerPrefs::Close();
    // With no file behind it, closing the store loses the values for good.
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    // Neither obstacle may be altered: the folder named prefs.db is still a folder and has not
    // been moved aside, and the path below a regular file still does not exist.
    EXPECT_TRUE(fs::is_directory(dataDir + "/prefs.db") || !fs::exists(dataDir));
  }
}

}  // namespace
