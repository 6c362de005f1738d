// Corrupt inputs: every file the game reads from outside, damaged in each way a disk, a kill or a
// person can damage it, and the real binary run on it. The data dir starts as a copy of one the
// game wrote itself (so a "truncated" file is a real file cut short).
//
// For a file of the data dir or the assets the game must start, play, log at most one clear line
// naming the file (exactly one where the damage loses something), fall back, and exit 0. The
// settings file is the exception the table states: a bad --config stops the run with exit 2 and
// one line naming it, before anything runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/reliability_util.h"
#include "tests/support/game_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { Truncated, Garbage, Empty, NulFilled, Directory, Fifo, DanglingLink };

const char* DamageName(Damage d) {
  switch (d) {
    case Damage::Truncated:
      return "truncated";
    case Damage::Garbage:
      return "garbage";
    case Damage::Empty:
      return "empty";
    case Damage::NulFilled:
      return "NUL_filled";
    case Damage::Directory:
      return "a_directory";
    case Damage::Fifo:
      return "a_FIFO";
    case Damage::DanglingLink:
      return "a_dangling_link";
  }
  return "?";
}

// Where the damaged file lives.
enum class Place { DataDir, Assets, Config };

// What the run must do.
enum class Outcome {
  Quiet,    // exit 0, no line names the file: the damage loses nothing (e.g. an empty log)
  OneLine,  // exit 0, exactly one line names the file
  Stops,    // exit 2 before the run, exactly one line names the file
};

struct Case {
  const char* file;  // relative to its place
  Place place;
  Damage damage;
  Outcome outcome;
  const char* knownFault = nullptr;  // the case is skipped with this reason
};

std::string CaseName(const Case& c) {
  std::string out;
  for (const char* p = c.file; *p; ++p)
    out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return out + "_" + DamageName(c.damage);
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << CaseName(c);
}

std::vector<Case> Cases() {
  using D = Damage;
  using O = Outcome;
  std::vector<Case> cases = {
      // The preference store: a file that is not a sound database is moved aside (one line);
      // one that cannot be opened at all leaves the game running in memory (one line).
      {"prefs.db", Place::DataDir, D::Truncated, O::OneLine},
      {"prefs.db", Place::DataDir, D::Garbage, O::OneLine},
      {"prefs.db", Place::DataDir, D::Empty, O::Quiet},  // SQLite's empty database
      {"prefs.db", Place::DataDir, D::NulFilled, O::OneLine},
      {"prefs.db", Place::DataDir, D::Directory, O::OneLine},
      {"prefs.db", Place::DataDir, D::Fifo, O::OneLine},
      {"prefs.db", Place::DataDir, D::DanglingLink, O::OneLine},
      // Its write-ahead log: SQLite drops frames that fail their checksums, so a torn or
      // garbage log loses only what was never committed.
      {"prefs.db-wal", Place::DataDir, D::Truncated, O::Quiet},
      {"prefs.db-wal", Place::DataDir, D::Garbage, O::Quiet},
      {"prefs.db-wal", Place::DataDir, D::Empty, O::Quiet},
      {"prefs.db-wal", Place::DataDir, D::NulFilled, O::Quiet},
      {"prefs.db-wal", Place::DataDir, D::Directory, O::OneLine},
      {"prefs.db-wal", Place::DataDir, D::Fifo, O::OneLine},
      {"prefs.db-wal", Place::DataDir, D::DanglingLink, O::OneLine},
  };
  // The event vault and the saved remote config are read whole; any damage is one line.
  for (const char* file : {"eventsvault.json", "remote_config.json"}) {
    for (Damage d : {D::Truncated, D::Garbage, D::Empty, D::NulFilled, D::Directory, D::Fifo,
                     D::DanglingLink}) {
      cases.push_back({file, Place::DataDir, d, O::OneLine});
    }
  }
  // The analytics log is only appended to: a torn last line is closed quietly, and a link to
  // nothing takes the lines where it points; a file that cannot take a line is one line.
  cases.push_back({"analytics.jsonl", Place::DataDir, D::Truncated, O::Quiet});
  cases.push_back({"analytics.jsonl", Place::DataDir, D::Garbage, O::Quiet});
  cases.push_back({"analytics.jsonl", Place::DataDir, D::Empty, O::Quiet});
  cases.push_back({"analytics.jsonl", Place::DataDir, D::NulFilled, O::Quiet});
  cases.push_back({"analytics.jsonl", Place::DataDir, D::Directory, O::OneLine});
  cases.push_back({"analytics.jsonl", Place::DataDir, D::Fifo, O::OneLine});
  cases.push_back({"analytics.jsonl", Place::DataDir, D::DanglingLink, O::Quiet});
  // The first level the player plays, and the settings file.
  for (Damage d :
       {D::Truncated, D::Garbage, D::Empty, D::NulFilled, D::Directory, D::Fifo, D::DanglingLink}) {
    cases.push_back({"levels/101.json", Place::Assets, d, O::OneLine});
  }
  // The first transform level (a fresh install meets it after its second win, within the run).
  for (Damage d : {D::Truncated, D::Garbage, D::Directory}) {
    cases.push_back({"levels/transform/101.json", Place::Assets, d, O::OneLine});
  }
  for (Damage d :
       {D::Truncated, D::Garbage, D::Empty, D::NulFilled, D::Directory, D::Fifo, D::DanglingLink}) {
    cases.push_back({"settings.json", Place::Config, d, O::Stops});
  }
  return cases;
}

void Apply(Damage d, const std::string& path) {
  std::error_code ec;
  std::string good;
  if (fs::is_regular_file(path, ec)) good = gs::reliability::ReadText(path);
  fs::remove_all(path, ec);
  switch (d) {
    case Damage::Truncated:
      std::ofstream(path, std::ios::binary) << good.substr(0, good.size() / 2);
      break;
    case Damage::Garbage: {
      std::string junk;
      for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) % 251);
      std::ofstream(path, std::ios::binary) << junk;
      break;
    }
    case Damage::Empty:
      std::ofstream(path, std::ios::binary).flush();
      break;
    case Damage::NulFilled:
      std::ofstream(path, std::ios::binary)
          << std::string(std::max<size_t>(good.size(), 4096), '\0');
      break;
    case Damage::Directory:
      fs::create_directory(path, ec);
      break;
    case Damage::Fifo:
      mkfifo(path.c_str(), 0644);
      break;
    case Damage::DanglingLink:
      fs::create_symlink(path + ".gone", path, ec);
      break;
  }
}

// A data dir the game wrote itself in a short play, made once and copied for every case; while
// the game runs its store is in WAL mode, so a copy taken of a killed run has a -wal file too.
// The clean one ("clean") has prefs.db alone, as a finished run leaves it; the other ("killed")
// has prefs.db-wal and -shm too.
std::string SeedDataDir(const std::string& binary, const char* which) {
  static TempDir seed("gs-corrupt-seed");
  static std::once_flag once;
  std::call_once(once, [&] {
    const std::string clean = seed.file("clean");
    gs::reliability::RunBinary(binary,
                               {"--headless", "--autoplay", "--seconds", "60", "--data-dir", clean},
                               seed.file("out.txt"));
    const std::string data = seed.file("killed");
    fs::copy(clean, data, fs::copy_options::recursive);
    // A second run killed mid-play leaves prefs.db-wal behind with committed frames in it.
    const pid_t pid = gs::reliability::Spawn(
        binary, {"--headless", "--autoplay", "--seconds", "1000000", "--data-dir", data},
        seed.file("out.txt"));
    for (int i = 0; i < 400 && !fs::exists(data + "/prefs.db-wal"); ++i) usleep(5000);
    usleep(300000);
    kill(pid, SIGKILL);
    gs::reliability::Finish(pid, std::chrono::seconds(10));
  });
  return seed.file(which);
}

class CorruptInput : public ::testing::TestWithParam<Case> {};

TEST_P(CorruptInput, StartsLogsOnceAndFallsBack) {
  const Case& c = GetParam();
  if (c.knownFault) GTEST_SKIP() << "known fault: " << c.knownFault;
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the gorgostomp binary is not built";
  TempDir tmp("gs-corrupt");
  const std::string data = tmp.file("data");
  if (c.place == Place::DataDir) {
    const std::string seed =
        SeedDataDir(binary, std::string(c.file) == "prefs.db" ? "clean" : "killed");
    ASSERT_TRUE(fs::exists(seed + "/prefs.db")) << "the seed run wrote no store";
    if (std::string(c.file) == "prefs.db-wal") {
      ASSERT_TRUE(fs::exists(seed + "/prefs.db-wal")) << "the killed seed run left no -wal";
    }
    fs::copy(seed, data, fs::copy_options::recursive);
  }
  // A level case plays several levels, so a warning said at every level shows. A store kept
  // from mid-play may open on the chest reward screen, which takes about 8 s before a level.
  const std::string seconds = c.place == Place::Assets ? "150" : "20";
  std::vector<std::string> args = {"--headless", "--autoplay",           "--seconds",
                                   seconds,      "--data-dir",           data,
                                   "--trace",    tmp.file("trace.jsonl")};
  std::string damaged;
  switch (c.place) {
    case Place::DataDir:
      damaged = data + "/" + c.file;
      break;
    case Place::Assets:
      fs::copy(std::string(GS_SOURCE_DIR) + "/assets", tmp.file("assets"),
               fs::copy_options::recursive);
      damaged = tmp.file("assets") + "/" + c.file;
      args.insert(args.end(), {"--set", "assets_dir=" + tmp.file("assets")});
      break;
    case Place::Config:
      fs::copy_file(std::string(GS_SOURCE_DIR) + "/config/settings.json", tmp.file(c.file));
      damaged = tmp.file(c.file);
      args.insert(args.end(), {"--config", damaged});
      break;
  }
  Apply(c.damage, damaged);

  const gs::reliability::Finished f =
      gs::reliability::RunBinary(binary, args, tmp.file("out.txt"), std::chrono::seconds(30));
  ASSERT_FALSE(f.timedOut) << "the game was still running after 30 s (blocked on the file?)";
  // The lines that name the file, leaving out the store's "opened" info line. A damaged -wal is
  // reported by the store it belongs to.
  std::string base = fs::path(c.file).filename().string();
  if (base == "prefs.db-wal") base = "prefs.db";
  int naming = 0;
  {
    std::istringstream in(f.output);
    for (std::string line; std::getline(in, line);) {
      naming += line.find(base) != std::string::npos && line.rfind("[info]", 0) != 0;
    }
  }
  const gs::testing::Trace trace = gs::testing::ReadTrace(tmp.file("trace.jsonl"));
  int64_t lastFrame = -1;
  for (const auto& line : trace.lines)
    lastFrame = std::max(lastFrame, line.value("frame", int64_t{-1}));

  if (c.outcome == Outcome::Stops) {
    EXPECT_EQ(f.exitCode, 2) << f.output;
    EXPECT_EQ(naming, 1) << f.output;
    EXPECT_EQ(lastFrame, -1) << "a run with a bad settings file played";
    return;
  }
  EXPECT_EQ(f.exitCode, 0) << f.output;
  EXPECT_EQ(naming, c.outcome == Outcome::OneLine ? 1 : 0) << "lines naming " << base << ":\n"
                                                           << f.output;
  // It played: the runner reported its progress, well into the frames it was given.
  EXPECT_FALSE(trace.Game("run_progress").empty()) << "the runner never played:\n" << f.output;
  EXPECT_GE(lastFrame, 300) << f.output;
  if (c.place == Place::Assets) {
    // What follows from the missing level is said once, not at every level; only the fallback
    // pick is said each time the level is due.
    const std::string id = "\"" + fs::path(c.file).stem().string() + "\"";
    std::map<std::string, int> said;
    std::istringstream in(f.output);
    for (std::string line; std::getline(in, line);) {
      if (line.find(id) != std::string::npos && line.find("instead") == std::string::npos) {
        EXPECT_EQ(++said[line], 1) << "said again: " << line;
      }
    }
  }
  // The store it leaves behind is sound.
  if (fs::is_regular_file(data + "/prefs.db")) {
    const gs::reliability::Store store = gs::reliability::ReadStore(data + "/prefs.db");
    EXPECT_EQ(store.integrity, "ok") << store.error;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CorruptInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
