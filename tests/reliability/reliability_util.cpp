/*
 * Runs a program as a child process and reads back what it left behind. A child from Spawn has to
 * be reaped by Finish, which turns the wait status into an exit code or a signal; RunBinary chains
 * the two and then loads the output file. ReadStore copies a SQLite file into a Store held in
 * memory, so nothing stays open between calls.
 */
#include "tests/reliability/reliability_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace gs::reliability {

pid_t Spawn(const std::string& binary, const std::vector<std::string>& args,
            const std::string& outputFile) {
  // Built before the fork, since allocating in the child is not async-signal-safe. argv points
  // into these strings, so words must not change afterwards.
  std::vector<std::string> words;
  words.push_back(binary);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls until exec.
  const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = open("/dev/null", O_RDONLY);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  if (in >= 0) dup2(in, STDIN_FILENO);
  execv(argv[0], argv.data());
  // Reached only when execv fails; _exit skips the atexit handlers and stdio buffers copied from
  // the parent.
  _exit(127);
}

Finished Finish(pid_t pid, std::chrono::milliseconds cap) {
  Finished f;
  // waitpid would take -1 as any child and 0 as the caller's process group.
  if (pid <= 0) return f;
  const auto deadline = std::chrono::steady_clock::now() + cap;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return f;
    if (std::chrono::steady_clock::now() >= deadline) {
      // The child may have just ended by itself; timedOut is still set, but status then holds its
      // real exit.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      f.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) f.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) f.signal = WTERMSIG(status);
  return f;
}

Finished RunBinary(const std::string& binary, const std::vector<std::string>& args,
                   const std::string& outputFile, std::chrono::milliseconds cap) {
  Finished f = Finish(Spawn(binary, args, outputFile), cap);
  // Spawn appends, so a reused path also returns the text of earlier runs.
  f.output = ReadText(outputFile);
  return f;
}

long long Store::Int(const std::string& key, long long fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  try {
    // Reads a leading number, so "12x" gives 12; text without one, or out of range, throws.
    return std::stoll(it->second);
  } catch (...) {
    return fallback;
  }
}

Store ReadStore(const std::string& dbPath) {
  Store s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    s.error = db ? sqlite3_errmsg(db) : "out of memory";
    // SQLite can hand back a handle even when opening fails, and it must be closed.
    sqlite3_close(db);
    return s;
  }
  sqlite3_busy_timeout(db, 2000);
  auto query = [&](const char* sql, auto&& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      s.error = sqlite3_errmsg(db);
      return false;
    }
    int rc = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    if (rc != SQLITE_DONE) s.error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
  };
  auto text = [](sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  // True once the check has run to its end, even if it reports damage; its rows are joined as "a;
  // b".
  s.opened = query("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
    s.integrity += (s.integrity.empty() ? "" : "; ") + text(st, 0);
  });
  if (s.opened) {
    query("SELECT key, value FROM prefs",
          [&](sqlite3_stmt* st) { s.values[text(st, 0)] = text(st, 1); });
  }
  sqlite3_close(db);
  return s;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace gs::reliability
