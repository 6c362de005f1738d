// tests/support: a real gamedata-server process on loopback, for the server's binary test and the
// tests that run the game against it (binaries that link gs_server).
//
// - ServerProcess(args) starts build/<preset>/gamedata-server (from GS_TEST_BINARY_DIR) on a free port
//   with its own temporary data dir (so its own SQLite store); port() is 0 when it did not start
//   (the binary is missing or it printed no start line), and log() says why. `args` follow the
//   port and data-dir flags (e.g. {"--config", file}).
// - Stop() sends SIGTERM and waits: the server writes every queued report before it exits, so
//   after Stop() the store holds everything it answered `ok` to. The destructor stops it too.
// - OpenStore() opens that store (after Stop()).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "tests/support/temp_dir.h"

class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args = {}) : dir_("gds-e2e") {
    const char* dir = std::getenv("GS_TEST_BINARY_DIR");
    if (!dir || !*dir) {
      log_ = "GS_TEST_BINARY_DIR is not set";
      return;
    }
    const std::string bin = std::string(dir) + "/gamedata-server";
    if (access(bin.c_str(), X_OK) != 0) {
      log_ = bin + " is not built";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      std::vector<std::string> argv = {bin, "--port", "0", "--data-dir", dir_.path()};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> cargv;
      for (std::string& a : argv) cargv.push_back(a.data());
      cargv.push_back(nullptr);
      execv(bin.c_str(), cargv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
    const std::string marker = "listening on http://127.0.0.1:";
    char buf[256];
    while (port_ == 0) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      log_.append(buf, static_cast<size_t>(n));
      const size_t at = log_.find(marker);
      if (at != std::string::npos && log_.find('/', at + marker.size()) != std::string::npos) {
        port_ = std::atoi(log_.c_str() + at + marker.size());
      }
    }
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  const std::string& log() const { return log_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // SIGTERM, then the exit status (0 is a clean stop; -1 when it was not running).
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::unique_ptr<gds::Store> OpenStore() const {
    return gds::OpenStore("sqlite:" + dir_.file("gamedata.sqlite"));
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int port_ = 0;
  std::string log_;
};
