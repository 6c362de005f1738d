// The SQLite store alone: files it cannot use, and that its data outlives the store object.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/store/store.h"
#include "tests/support/temp_dir.h"

namespace gds {
namespace {

TEST(SqliteStore, AFileItCannotUseGivesNullptrAndOneLogLine) {
  TempDir dir("gs-store");
  const std::string garbage = dir.file("garbage.db");
  {
    std::ofstream f(garbage, std::ios::binary);
    // 27 bytes written 512 times give 13824, well past SQLite's 100-byte header, so the file is
    // rejected for its content and not for being short.
    for (int i = 0; i < 512; ++i) f << "not a database, just bytes ";
  }
  // A real database whose header is then overwritten.
  const std::string damaged = dir.file("damaged.db");
  {
    // The scope closes the store before its file is overwritten.
    auto s = OpenStore("sqlite:" + damaged);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Insert(std::vector<Report>{{.table = "t", .udid = "u", .receivedUtc = 1}}));
  }
  {
    // Opening with in and out together doesn't truncate: only the start of the file changes, where
    // SQLite expects its 16-byte magic string, and the later pages stay real.
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f << "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  }
  // A leftover write-ahead log could supply an intact first page and hide the damage. remove just
  // returns false when the file isn't there.
  std::filesystem::remove(damaged + "-wal");
  std::filesystem::remove(damaged + "-shm");
  std::filesystem::create_directory(dir.file("a_folder"));

  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"bytes that are not a database", "sqlite:" + garbage},
      {"a database with a broken header", "sqlite:" + damaged},
      {"a folder", "sqlite:" + dir.file("a_folder")},
      {"a missing parent folder", "sqlite:" + dir.file("no/such/dir/x.db")},
      {"not a store url", "mysql://localhost/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing anew for each case ties the single log line to that url.
    testing::internal::CaptureStderr();
    std::unique_ptr<Store> s = OpenStore(c.url);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// The inner scope destroys the first store, so the second one can only get the report and the
// config from the file.
TEST(SqliteStore, DataOutlivesTheStoreObjectAndMemoryWorks) {
  TempDir dir("gs-store");
  const std::string url = "sqlite:" + dir.file("keep.db");
  const Report r{.table = "session", .udid = "u", .receivedUtc = 42, .fields = {{"k", "v"}}};
  {
    auto s = OpenStore(url);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Insert(std::vector<Report>{r}));
    ASSERT_TRUE(s->ReplaceConfig({{"a", "b"}}));
  }
  auto s = OpenStore(url);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Reports("", 10), std::vector<Report>{r});
  EXPECT_EQ(s->ConfigValues(), (std::map<std::string, std::string>{{"a", "b"}}));

  // An in-memory SQLite database lives only as long as its connection, so this part writes and
  // reads through the same object.
  auto mem = OpenStore("sqlite::memory:");
  ASSERT_NE(mem, nullptr);
  ASSERT_TRUE(mem->Insert(std::vector<Report>{r}));
  EXPECT_EQ(mem->Reports("", 10), std::vector<Report>{r});
}

}  // namespace
}  // namespace gds
