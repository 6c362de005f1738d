// The real gamedata-server binary: its help, its command-line errors, and a start that takes a
// report and writes it before exiting on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Binary() {
  const char* dir = std::getenv("GS_TEST_BINARY_DIR");
  return std::string(dir ? dir : GS_SOURCE_DIR "/build/debug") + "/gamedata-server";
}

// Runs the binary to its end; answers its exit code and everything it wrote.
int RunBinary(const std::vector<std::string>& args, std::string& output) {
  std::string cmd = Binary();
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n = 0;
  output.clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = pclose(p);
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
  TempDir dir("gds-bin");
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipeFd[1], STDERR_FILENO);
    close(pipeFd[0]);
    const std::string bin = Binary();
    execl(bin.c_str(), bin.c_str(), "--port", "0", "--data-dir", dir.path().c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFd[1]);
  // The start line names the port it picked.
  std::string log;
  int port = 0;
  char buf[256];
  const std::string marker = "listening on http://127.0.0.1:";
  while (port == 0) {
    const ssize_t n = read(pipeFd[0], buf, sizeof buf);
    if (n <= 0) break;
    log.append(buf, static_cast<size_t>(n));
    const size_t at = log.find(marker);
    if (at != std::string::npos && log.find('/', at + marker.size()) != std::string::npos) {
      port = std::atoi(log.c_str() + at + marker.size());
    }
  }
  ASSERT_GT(port, 0) << log;
  EXPECT_NE(log.find("sqlite store"), std::string::npos) << log;

  httplib::Client client("127.0.0.1", port);
  httplib::Result r = client.Get(
      "/megastompapp/send_unpaid_user_session_activity?udid=bin%201&numberOfSessionPlayed=1&"
      "data=a%26b");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  client.stop();

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(pipeFd[0]);

  std::unique_ptr<gds::Store> store = gds::OpenStore("sqlite:" + dir.file("gamedata.sqlite"));
  ASSERT_TRUE(store);
  const std::vector<gds::Report> reports = store->Reports("", 10);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].udid, "bin 1");
  EXPECT_EQ(reports[0].Get("data"), "a&b");
}

}  // namespace
