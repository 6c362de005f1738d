// tools/loadgen against a real gamedata-server: what it says it sent is what the store holds,
// from the committed recording and from a game trace, and a bad command line exits 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Gives the loadgen path below GS_TEST_BINARY_DIR, or an empty string when nothing executable is
// there. SetUp takes the empty string as the signal to skip.
std::string Loadgen() {
  const char* dir = std::getenv("GS_TEST_BINARY_DIR");
  const std::string bin = std::string(dir ? dir : "") + "/tools/loadgen/loadgen";
  return access(bin.c_str(), X_OK) == 0 ? bin : "";
}

// Runs the command through the shell with stderr folded into stdout, and returns its exit code. A
// failed popen or a death by signal gives -1, so neither can pass for the 2 that a bad command
// line must give. The shell splits at spaces, so paths passed in must not contain them.
int RunTool(const std::string& command, std::string& output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n = 0;
  output.clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, int64_t> TableCounts(const std::vector<gds::Report>& reports) {
  std::map<std::string, int64_t> out;
  for (const gds::Report& r : reports) ++out[r.table];
  return out;
}

class LoadgenRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = Loadgen();
    if (bin_.empty()) GTEST_SKIP() << "loadgen is not built (run through ctest)";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server is started on it.
    std::ofstream(dir_.file("server.json")) << R"({"rate_per_second": 0})";
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{"--config", dir_.file("server.json")});
    ASSERT_GT(server_->port(), 0) << server_->log();
  }
  std::string Port() const { return std::to_string(server_->port()); }

  // Members are destroyed in reverse order, so the server goes away before the directory that
  // holds its config.
  TempDir dir_{"gds-loadgen"};
  std::string bin_;
  std::unique_ptr<ServerProcess> server_;
};

// Three rounds of the recording over four connections: every request answered 200, and the
// store holds each recorded report three times.
TEST_F(LoadgenRun, WhatItSentIsWhatTheStoreHolds) {
  const std::string recorded = GS_SOURCE_DIR "/tools/loadgen/recorded.txt";
  std::vector<std::string> paths;
  {
    std::ifstream in(recorded);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] != '#') paths.push_back(line);
    }
  }
  ASSERT_FALSE(paths.empty());
  const size_t count = paths.size() * 3;
  std::string out;
  ASSERT_EQ(RunTool(bin_ + " --port " + Port() + " --connections 4 --count " + std::to_string(count) +
                    " " + recorded,
                out),
            0)
      << out;
  EXPECT_NE(out.find("status 200 " + std::to_string(count) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("reports_per_second "), std::string::npos) << out;
  EXPECT_NE(out.find("latency_ms p50 "), std::string::npos) << out;

  // The same recording as a game trace (queued and completion lines): each request once.
  std::ofstream trace(dir_.file("t.jsonl"));
  for (const std::string& p : paths) {
    // A recorded path starts with a slash, so it follows port 1 directly. The trace's own host and
    // port are not the server's: the 200s below can come only if loadgen sends to --port instead.
    const std::string url = "http://127.0.0.1:1" + p;
    trace << R"({"kind":"http","url":")" << url << "\"}\n";
    trace << R"({"kind":"http","url":")" << url << R"(","status":200})" << "\n";
  }
  // The expected count below leaves this line out, since a remote-config fetch is not a report.
  trace << R"({"kind":"http","url":"http://127.0.0.1:1/megastompapp/remote_config"})" << "\n";
  // Closing flushes the trace, which loadgen reads on the next line.
  trace.close();
  ASSERT_EQ(RunTool(bin_ + " --port " + Port() + " --from-trace " + dir_.file("t.jsonl"), out), 0) << out;
  EXPECT_NE(out.find("status 200 " + std::to_string(paths.size()) + "\n"), std::string::npos) << out;

  ASSERT_EQ(server_->Stop(), 0);
  std::unique_ptr<gds::Store> store = server_->OpenStore();
  ASSERT_TRUE(store);
  const std::vector<gds::Report> stored = store->Reports("", 100000);
  // Three rounds of the recording plus one pass of the trace make four copies of each path.
  ASSERT_EQ(stored.size(), paths.size() * 4);
  std::map<std::string, int64_t> expected;
  for (const std::string& p : paths) {
    // The prefix is 14 characters, so in "/megastompapp/t?x=1" the '?' at 15 leaves a length of 1
    // and the table "t". Adding 4 rather than assigning it covers a table that several recorded
    // paths share.
    expected[p.substr(std::string("/megastompapp/").size(), p.find('?') - std::string("/megastompapp/").size())] += 4;
  }
  EXPECT_EQ(TableCounts(stored), expected);
}

TEST_F(LoadgenRun, BadCommandLinesExitTwo) {
  std::ofstream(dir_.file("empty.txt")) << "# nothing\n";
  const std::vector<std::string> cases = {"--bogus x", "", "--port 0 x", "--count 0 x",
                                          "--from-trace " + dir_.file("none.jsonl"),
                                          dir_.file("empty.txt")};
  for (const std::string& args : cases) {
    std::string out;
    EXPECT_EQ(RunTool(bin_ + " " + args, out), 2) << args << ": " << out;
    EXPECT_NE(out.find("loadgen: "), std::string::npos) << args;
  }
}

}  // namespace
