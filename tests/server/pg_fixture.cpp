/*
 * Runs a throwaway PostgreSQL server by building shell commands for its own tools. The first call
 * to Shared() finds the newest installation, creates a cluster in a new folder under /tmp and
 * starts it; later calls return the same object, or null after a failed start. Tests then take a
 * FreshDatabase() each and pass its URL to Query(). Start() records its progress in dir_,
 * asPostgresUser_ and running_, and the destructor undoes only what those members show was done,
 * so it also cleans up after a partial start.
 */
#include "tests/server/pg_fixture.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_skipReason;

// The newest installed PostgreSQL's bin folder, or "".
std::string FindBin() {
  // With an error code, a missing folder gives an empty loop instead of an exception, and the
  // result stays "".
  std::error_code ec;
  std::string best;
  int bestVersion = -1;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path bin = e.path() / "bin";
    if (!fs::exists(bin / "initdb") || !fs::exists(bin / "pg_ctl")) continue;
    // Versions compare as numbers, so 16 beats 9; as text it would lose.
    int v = std::atoi(e.path().filename().c_str());
    if (v > bestVersion) {
      bestVersion = v;
      best = bin.string();
    }
  }
  return best;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
    // added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace

TempPostgres* TempPostgres::Shared() {
  // The static runs its initializer once, failure included, and its destructor stops the server at
  // exit.
  static std::unique_ptr<TempPostgres> shared = [] {
    std::unique_ptr<TempPostgres> pg(new TempPostgres());
    std::string why;
    if (!pg->Start(&why)) {
      g_skipReason = why;
      pg.reset();
    }
    return pg;
  }();
  return shared.get();
}

const std::string& TempPostgres::SkipReason() { return g_skipReason; }

bool TempPostgres::Start(std::string* why) {
  bin_ = FindBin();
  if (bin_.empty()) {
    *why = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb); skipping";
    return false;
  }
  // mkdtemp writes the final name into this array, so it must be writable.
  char tmpl[] = "/tmp/gs-pg-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    *why = "cannot make a temporary folder for PostgreSQL";
    return false;
  }
  dir_ = tmpl;
  std::string prefix;
  if (geteuid() == 0) {
    // initdb refuses root: the server runs as postgres, which must own its folder.
    if (getpwnam("postgres") == nullptr) {
      *why = "running as root and there is no postgres user to run PostgreSQL as";
      return false;
    }
    asPostgresUser_ = true;
    Run("chown postgres: " + Quote(dir_));
    prefix = "runuser -u postgres -- ";
  }
  // Any port number will do: the server listens only on the socket in its own folder.
  port_ = 5432;
  std::string data = dir_ + "/data";
  std::string log = dir_ + "/server.log";
  if (Run(prefix + Quote(bin_ + "/initdb") + " -D " + Quote(data) +
          " -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >" + Quote(dir_ + "/initdb.log") +
          " 2>&1") != 0) {
    *why = "initdb failed (see " + dir_ + "/initdb.log)";
    return false;
  }
  // An empty listen_addresses turns TCP off. Giving up durability is fine for data that is deleted
  // at the end.
  std::string opts = "-c listen_addresses='' -k " + dir_ + " -p " + std::to_string(port_) +
                     " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  // With -w the command returns only once the server is ready, or fails after 60 seconds.
  if (Run(prefix + Quote(bin_ + "/pg_ctl") + " -D " + Quote(data) + " -l " + Quote(log) +
          " -w -t 60 -o " + Quote(opts) + " start >/dev/null 2>&1") != 0) {
    *why = "the temporary PostgreSQL did not start (see " + log + ")";
    return false;
  }
  running_ = true;
  return true;
}

TempPostgres::~TempPostgres() {
  if (running_) {
    std::string prefix = asPostgresUser_ ? "runuser -u postgres -- " : "";
    Run(prefix + Quote(bin_ + "/pg_ctl") + " -D " + Quote(dir_ + "/data") +
        " -m immediate -w stop >/dev/null 2>&1");
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

std::string TempPostgres::Url(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + dir_ + "&port=" + std::to_string(port_) +
         "&user=postgres";
}

std::string TempPostgres::FreshDatabase() {
  std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  // No switch of user is needed here, because trust authentication lets any system user connect as
  // postgres.
  if (Run(Quote(bin_ + "/createdb") + " -h " + Quote(dir_) + " -p " + std::to_string(port_) +
          " -U postgres -T template0 " + name) != 0) {
    std::fprintf(stderr, "TempPostgres: createdb %s failed\n", name.c_str());
    return {};
  }
  return Url(name);
}

std::optional<std::string> TempPostgres::Query(const std::string& url, const std::string& sql) const {
  // -X skips the user's psqlrc, which could change the output format.
  std::string cmd = "psql -X -q -At -v ON_ERROR_STOP=1 " + Quote(url) + " -c " + Quote(sql) + " 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return std::nullopt;
  return out;
}
