// Every seed of every fuzz corpus (fuzz/corpus/<target>/), and a few hand-made nasty inputs,
// through the entry functions the libFuzzer targets use: nothing crashes and each parser's
// documented fallback holds. This is how CI runs the parsers over the corpora without clang.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_gltf_entry.h"
#include "fuzz/game_content_entries.h"
#include "fuzz/remote_config_fetch_entry.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using gs::fuzz::Entry;
using gs::fuzz::Outcome;

struct Target {
  const char* name;  // also the folder of its corpus
  Entry entry;
};

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"settings", &gs::fuzz::FuzzSettings},
      {"input_script", &gs::fuzz::FuzzInputScript},
      {"remote_config_file", &gs::fuzz::FuzzRemoteConfigFile},
      {"remote_config_fetch", &gs::fuzz::FuzzRemoteConfigFetch},
      {"event_vault", &gs::fuzz::FuzzEventVault},
      {"prefs_db", &gs::fuzz::FuzzPrefsDb},
      {"wav", &gs::fuzz::FuzzWav},
      {"image", &gs::fuzz::FuzzImage},
      {"video", &gs::fuzz::FuzzVideo},
      {"gltf", &gs::fuzz::FuzzGltf},
      {"level_file", &gs::fuzz::FuzzLevelFile},
      {"shop_catalogue", &gs::fuzz::FuzzShopCatalogue},
  };
  return targets;
}

Entry EntryNamed(const std::string& name) {
  for (const Target& t : Targets()) {
    if (name == t.name) return t.entry;
  }
  return nullptr;
}

std::string Broken(const Outcome& o) {
  std::string out;
  for (const std::string& line : o.broken) out += "\n  broken: " + line;
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PrintTo(const Target& t, std::ostream* os) {
  *os << t.name;
}

// Runs `entry` on `input` in this (child) process and exits 0 when the outcome is as expected;
// otherwise prints why and exits 1. A crash ends the child with its signal.
[[noreturn]] void RunAndExit(Entry entry, const std::string& input, std::optional<bool> accepted) {
  const Outcome o = entry(input);
  const bool ok = o.broken.empty() && (!accepted || o.accepted == *accepted);
  if (!ok) std::fprintf(stderr, "accepted=%d%s\n", o.accepted ? 1 : 0, Broken(o).c_str());
  std::fflush(stderr);
  std::_Exit(ok ? 0 : 1);
}

bool IsKnownCrash(const fs::path& seed) {
  return seed.filename().string().rfind("crash-", 0) == 0;
}

// The seeds of one target, sorted: the plain ones, or the kept crash inputs (crash-*).
std::vector<fs::path> Seeds(const Target& target, bool crashes) {
  const fs::path dir = fs::path(GS_SOURCE_DIR) / "fuzz" / "corpus" / target.name;
  std::vector<fs::path> seeds;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && IsKnownCrash(it->path()) == crashes) seeds.push_back(it->path());
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

// The entries' log lines would bury the test output. Children start as fresh processes, so that
// what earlier inputs left in a library's globals (the image decoder's last failure, say) cannot
// change an outcome. The entries' scratch folders go under a folder of the test (TMPDIR), so that
// a child that crashes leaves nothing behind in /tmp.
class FuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child re-runs this SetUp with the parent's environment: it keeps the parent's folder.
    if (std::getenv(kScratchVar)) return;
    scratch_.emplace("gs-fuzz-test");
    if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
    ::setenv("TMPDIR", scratch_->path().c_str(), 1);
    ::setenv(kScratchVar, scratch_->path().c_str(), 1);
  }
  void TearDown() override {
    eng::Log::SetStderrLevel(eng::LogLevel::Info);
    if (!scratch_) return;
    if (savedTmp_) {
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    ::unsetenv(kScratchVar);
    scratch_.reset();
  }

 private:
  static constexpr const char* kScratchVar = "GS_FUZZ_TEST_SCRATCH";
  std::optional<TempDir> scratch_;
  std::optional<std::string> savedTmp_;
};

class FuzzCorpusTest : public FuzzTest, public ::testing::WithParamInterface<Target> {};

TEST_P(FuzzCorpusTest, EverySeedKeepsTheContract) {
  const Target& target = GetParam();
  const std::vector<fs::path> seeds = Seeds(target, false);
  ASSERT_FALSE(seeds.empty()) << "no seeds in fuzz/corpus/" << target.name;
  bool someAccepted = false, someRefused = false;
  for (const fs::path& seed : seeds) {
    const Outcome o = target.entry(ReadFile(seed));
    EXPECT_TRUE(o.broken.empty()) << seed.filename().string() << Broken(o);
    (o.accepted ? someAccepted : someRefused) = true;
  }
  // Each corpus holds inputs the parser takes and inputs it must fall back on; if one side is
  // missing, the entry (or its scratch folder) is not doing what it should.
  EXPECT_TRUE(someAccepted) << target.name << ": no seed was accepted";
  EXPECT_TRUE(someRefused) << target.name << ": no seed was refused";
}

INSTANTIATE_TEST_SUITE_P(Corpora, FuzzCorpusTest, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

// Inputs a fuzzer found breaking the contract (crash-* in the corpora), kept until the parser is
// fixed. Each runs in a child process, so that a crash fails this test instead of ending the run.
TEST_F(FuzzTest, KeptCrashInputsKeepTheContract) {
  for (const Target& target : Targets()) {
    for (const fs::path& seed : Seeds(target, true)) {
      const std::string input = ReadFile(seed);
      EXPECT_EXIT(RunAndExit(target.entry, input, std::nullopt), ::testing::ExitedWithCode(0), "")
          << target.name << "/" << seed.filename().string();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Hand-made inputs the fuzzer is unlikely to build by mutation (too large, or one exact value).

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct NastyCase {
  const char* target;
  const char* what;
  std::string input;
  std::optional<bool> accepted;  // nullopt: either way, as long as the contract holds
};

std::vector<NastyCase> NastyCases() {
  std::vector<NastyCase> cases = {
      {"settings", "invalid UTF-8 inside a string", "{\"a\":\"\xff\xfe\"}", false},
      {"settings", "a byte-order mark before the object", "\xEF\xBB\xBF{\"a\":1}", true},
      // Well inside the 1 MB limit; a recursive reader runs out of stack long before this.
      {"settings", "arrays nested 200000 deep",
       "{\"a\":" + Repeat("[", 200000) + Repeat("]", 200000) + "}", std::nullopt},
      {"settings", "objects nested 100000 deep",
       Repeat("{\"a\":", 100000) + "1" + Repeat("}", 100000), std::nullopt},
      {"input_script", "a finger number that wraps to 0 in 32 bits",
       R"({"t":1,"tap":[1,2],"finger":4294967296})", false},
      {"input_script", "times at the top of double, so the end is infinite",
       R"({"t":1e308,"tap":[1,2],"hold":1e308})"
       "\n"
       R"({"t":1e308,"swipe":[[0,0],[9,9]],"dur":1e308})",
       true},
      {"input_script", "a line of a million spaces", Repeat(" ", 1000000) + "\n", true},
      {"event_vault", "a valid vault just over the 1 MB limit",
       "[" + Repeat("\"battle_complete_1\",", 60000) + "\"x\"]", false},
      {"event_vault", "a vault of many short names", "[" + Repeat("\"a\",", 50000) + "\"a\"]",
       true},
      {"remote_config_fetch", "an empty body", "", false},
      {"remote_config_fetch", "invalid UTF-8 in a key", "{\"\xc3\x28\":\"1\"}", false},
      {"remote_config_fetch", "a value too large for a double", R"({"a":1e400})", std::nullopt},
      {"wav", "a fmt chunk that claims 4 GB",
       std::string("RIFF\x24\0\0\0WAVEfmt \xff\xff\xff\xff", 20) + std::string(16, '\x01'), false},
      {"level_file", "arrays nested 200000 deep where the objects go",
       "{\"id\":\"101\",\"objects\":" + Repeat("[", 200000) + Repeat("]", 200000) + "}", false},
      {"level_file", "a file with 5001 objects",
       "{\"id\":\"101\",\"maxSpeed\":7,\"track\":{\"anchors\":[[0,0,0],[0,0,50]]},\"objects\":[" +
           Repeat("{\"kind\":\"food\",\"distance\":1},", 5000) +
           "{\"kind\":\"food\",\"distance\":1}]}",
       false},
      {"video", "a frame list of ten thousand frames",
       "{\"frames\":[" + Repeat("\"f0.png\",", 9999) + "\"f1.png\"]}", true},
      {"gltf", "a .glb whose JSON chunk claims 4 GB",
       std::string("glTF\x02\0\0\0\x20\0\0\0\xff\xff\xff\xffJSON{}  ", 28), false},
      {"gltf", "an accessor of 2^62 elements in a tiny buffer",
       R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"data:application/octet-stream;base64,AAAAAA=="}],)"
       R"("bufferViews":[{"buffer":0,"byteLength":4}],"accessors":[{"bufferView":0,"componentType":5126,)"
       R"("count":4611686018427387904,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
       R"("nodes":[{"mesh":0}]})",
       false},
      {"gltf", "a chain of 100000 nodes, each the child of the one before",
       [] {
         std::string nodes;
         for (int i = 1; i < 100000; ++i) nodes += "{\"children\":[" + std::to_string(i) + "]},";
         return R"({"asset":{"version":"2.0"},"nodes":[)" + nodes + "{}]}";
       }(),
       false},
  };
  return cases;
}

void PrintTo(const NastyCase& c, std::ostream* os) {
  *os << c.target << ": " << c.what;
}

class FuzzNastyInputTest : public FuzzTest, public ::testing::WithParamInterface<NastyCase> {};

TEST_P(FuzzNastyInputTest, KeepsTheContract) {
  const NastyCase& c = GetParam();
  const Entry entry = EntryNamed(c.target);
  ASSERT_NE(entry, nullptr) << c.target;
  // In a child process, so that a stack overflow fails this case instead of ending the run.
  EXPECT_EXIT(RunAndExit(entry, c.input, c.accepted), ::testing::ExitedWithCode(0), "")
      << c.target << ": " << c.what;
}

// "settings_arrays_nested_200000_deep": the target and the words of the case.
std::string CaseName(const ::testing::TestParamInfo<NastyCase>& info) {
  std::string name = std::string(info.param.target) + "_";
  for (const char* p = info.param.what; *p; ++p) {
    const bool word = std::isalnum(static_cast<unsigned char>(*p)) != 0;
    if (word) {
      name += *p;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FuzzNastyInputTest, ::testing::ValuesIn(NastyCases()), CaseName);

}  // namespace
