// tests/server: a real PostgreSQL server for the tests, in a temporary folder.
//
// Shared() starts one server per test binary run on first use (initdb, then pg_ctl with the
// socket in the temporary folder and no TCP listener); it is stopped and its folder removed
// when the process exits. When root, the server runs as the `postgres` user, since initdb
// refuses root. Shared() answers nullptr when PostgreSQL is not installed or would not start;
// SkipReason() then says why, for GTEST_SKIP().
#pragma once

#include <optional>
#include <string>

class TempPostgres {
 public:
  static TempPostgres* Shared();
  static const std::string& SkipReason();

  // A libpq URL of a new, empty database of its own; "" when it could not be made.
  std::string FreshDatabase();
  // The URL of an existing database.
  std::string Url(const std::string& database) const;
  // Runs `sql` with psql on the database of `url` (one made by FreshDatabase); answers its
  // unaligned output, rows one a line, fields split by '|', or nullopt when psql failed.
  std::optional<std::string> Query(const std::string& url, const std::string& sql) const;

  ~TempPostgres();
  TempPostgres(const TempPostgres&) = delete;
  TempPostgres& operator=(const TempPostgres&) = delete;

 private:
  TempPostgres() = default;
  bool Start(std::string* why);

  std::string bin_;    // the folder of initdb, pg_ctl and postgres
  std::string dir_;    // the temporary folder: data/ and the socket
  int port_ = 0;
  bool running_ = false;
  bool asPostgresUser_ = false;
  int databases_ = 0;
};
