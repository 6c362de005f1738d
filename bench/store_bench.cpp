// Writing the recorded game reports (tools/loadgen/recorded.txt, parsed as the server parses
// them) into the server's stores, against a plain SQLite insert loop of the same rows.
//
// store_sqlite/subject: Store::Insert of the whole recording as one batch on a SQLite store in
//   a temp file (WAL, as the server opens it). One iteration is one batch; items are reports.
// store_postgresql/subject: the same on a PostgreSQL store of a temporary server (initdb and
//   pg_ctl in a temp folder, as the server's tests do); skipped with a printed line when
//   PostgreSQL is not installed or does not start.
// store_sqlite/peer, store_postgresql/peer: the same rows, each one prepared INSERT of (time,
//   table, udid, fields as JSON) into a plain table, in one transaction, on a SQLite file with
//   the same journal settings. The peers are the same loop under both names, so each subject
//   has its same-run divisor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "server/report/report.h"
#include "server/store/store.h"
#include "tests/server/pg_fixture.h"

namespace {

// The recording, parsed as the server parses a request.
const std::vector<gds::Report>& Recorded() {
  static const std::vector<gds::Report> reports = [] {
    std::vector<gds::Report> out;
    std::ifstream in(GS_SOURCE_DIR "/tools/loadgen/recorded.txt");
    std::string line;
    const std::string folder = "/megastompapp/";
    while (std::getline(in, line)) {
      const size_t at = line.find(folder), q = line.find('?');
      if (at == std::string::npos || q == std::string::npos) continue;
      gds::ParseResult r = gds::ParseReport(line.substr(at + folder.size(), q - at - folder.size()),
                                            line.substr(q + 1), 1766700000);
      if (r.report) out.push_back(std::move(*r.report));
    }
    return out;
  }();
  return reports;
}

std::string TempDirectory(const char* name) {
  std::string dir = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  return mkdtemp(dir.data()) ? dir : "";
}

void InsertBatches(benchmark::State& state, gds::Store& store) {
  const std::vector<gds::Report>& batch = Recorded();
  for (auto _ : state) {
    if (!store.Insert(batch)) {
      state.SkipWithError("the store refused the batch");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.size()));
}

void StoreSqliteSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  if (Recorded().empty()) {
    state.SkipWithError("no recorded reports (tools/loadgen/recorded.txt)");
    return;
  }
  const std::string dir = TempDirectory("gs-store-bench");
  std::unique_ptr<gds::Store> store = gds::OpenStore("sqlite:" + dir + "/gamedata.sqlite");
  if (!store) {
    state.SkipWithError("cannot open a SQLite store");
    return;
  }
  InsertBatches(state, *store);
  store.reset();
  std::filesystem::remove_all(dir);
}

void StorePostgresqlSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  TempPostgres* pg = TempPostgres::Shared();
  if (!pg) {
    std::printf("store_postgresql/subject skipped: %s\n", TempPostgres::SkipReason().c_str());
    state.SkipWithError(("PostgreSQL: " + TempPostgres::SkipReason()).c_str());
    return;
  }
  const std::string url = pg->FreshDatabase();
  std::unique_ptr<gds::Store> store = url.empty() ? nullptr : gds::OpenStore(url);
  if (!store) {
    state.SkipWithError("cannot open a PostgreSQL store");
    return;
  }
  InsertBatches(state, *store);
}

// The plain loop: one prepared INSERT per row inside one transaction per batch.
void PlainSqlitePeer(benchmark::State& state) {
  const std::vector<gds::Report>& batch = Recorded();
  std::vector<std::string> fields;
  for (const gds::Report& r : batch) {
    nlohmann::json j = nlohmann::json::array();
    for (const gds::Field& f : r.fields) j.push_back({f.key, f.value});
    fields.push_back(j.dump());
  }
  const std::string dir = TempDirectory("gs-store-peer");
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/plain.sqlite").c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open SQLite");
    return;
  }
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE r (t INTEGER, tbl TEXT, udid TEXT, fields TEXT)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (size_t i = 0; i < batch.size(); ++i) {
      sqlite3_bind_int64(insert, 1, batch[i].receivedUtc);
      sqlite3_bind_text(insert, 2, batch[i].table.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, batch[i].udid.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, fields[i].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.size()));
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(StoreSqliteSubject)->Name("store_sqlite/subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSqlitePeer)->Name("store_sqlite/peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(StorePostgresqlSubject)->Name("store_postgresql/subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSqlitePeer)->Name("store_postgresql/peer")->Unit(benchmark::kMicrosecond);
