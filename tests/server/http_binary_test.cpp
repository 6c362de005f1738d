// The real gamedata-server binary: its help, its command-line errors, and a start that takes a
// report and writes it before exiting on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The environment variable replaces only the folder; the program name is always appended. With no
// variable set, the adjacent literals join into the debug build folder under the source tree.
std::string Binary() {
  const char* dir = std::getenv("GS_TEST_BINARY_DIR");
  return std::string(dir ? dir : GS_SOURCE_DIR "/build/debug") + "/gamedata-server";
}

// Runs the binary to its end; answers its exit code and everything it wrote.
int RunBinary(const std::vector<std::string>& args, std::string& output) {
  std::string cmd = Binary();
  // Single quotes keep the shell from splitting or expanding an argument, so an argument must not
  // itself hold a single quote.
  for (const std::string& a : args) cmd += " '" + a + "'";
  // popen reads standard output alone, so standard error is merged in for the error messages to be
  // seen.
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n = 0;
  output.clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = pclose(p);
  // pclose gives a wait status, not an exit code. A run ended by a signal yields -1, which matches
  // no expected code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerBinary, HelpAndBadArguments) {
  std::string out;
  ASSERT_EQ(RunBinary({"--help"}, out), 0);
  for (const char* flag : {"--config", "--listen", "--port", "--store", "--data-dir", "--help",
                           "GDS_ADMIN_TOKEN", "SIGTERM"}) {
    EXPECT_NE(out.find(flag), std::string::npos) << flag;
  }
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  TempDir dir("gds-bin");
  // Code 2 goes with a command line that cannot be parsed, code 1 with one that parses but names a
  // settings file or store the server cannot use.
  const std::vector<Case> cases = {
      {{"--bogus"}, 2},
      {{"--port"}, 2},
      {{"--port", "70000"}, 2},
      {{"--port", "12x"}, 2},
      {{"--config", dir.file("missing.json")}, 1},
      {{"--store", "mysql://nowhere", "--port", "0"}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunBinary(c.args, out), c.code) << c.args[0] << ": " << out;
    EXPECT_NE(out.find("gamedata-server"), std::string::npos);
  }
}

TEST(ServerBinary, TakesAReportAndWritesItBeforeExitingOnSigterm) {
  ServerProcess server;  // the start line names the port it picked
  const int port = server.port();
  ASSERT_GT(port, 0) << server.log();
  EXPECT_NE(server.log().find("sqlite store"), std::string::npos) << server.log();

  httplib::Client client("127.0.0.1", port);
  httplib::Result r = client.Get(
      "/megastompapp/send_unpaid_user_session_activity?udid=bin%201&numberOfSessionPlayed=1&"
      "data=a%26b");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  client.stop();

  // The store is opened only after the process has ended, because a 200 does not yet mean the
  // report is written.
  EXPECT_EQ(server.Stop(), 0);

  std::unique_ptr<gds::Store> store = server.OpenStore();
  ASSERT_TRUE(store);
  const std::vector<gds::Report> reports = store->Reports("", 10);
  ASSERT_EQ(reports.size(), 1u);
  // Pairs are split before they are decoded, so the %26 inside data becomes part of its value
  // instead of starting a new pair.
  EXPECT_EQ(reports[0].udid, "bin 1");
  EXPECT_EQ(reports[0].Get("data"), "a&b");
}

}  // namespace
