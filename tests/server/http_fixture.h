// tests/server: a real gamedata server on a free loopback port over a SQLite file in a temp
// folder, and a client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/http/server.h"
#include "tests/support/temp_dir.h"

class LoopbackServer {
 public:
  explicit LoopbackServer(gds::ServerOptions options = {}) {
    options.port = 0;
    options.dataDir = dir_.path();
    server_ = std::make_unique<gds::Server>(std::move(options));
    started_ = server_->Start();
  }

  bool started() const { return started_; }
  gds::Server& server() { return *server_; }
  std::string storeUrl() const { return "sqlite:" + dir_.path() + "/gamedata.sqlite"; }

  // A fresh client per call, so a closed keep-alive connection never carries over.
  httplib::Result Get(const std::string& target, const httplib::Headers& headers = {}) {
    return Client().Get(target, headers);
  }
  httplib::Result Post(const std::string& target, const std::string& body,
                       const httplib::Headers& headers = {}) {
    return Client().Post(target, headers, body, "application/json");
  }
  httplib::Result Put(const std::string& target, const std::string& body,
                      const httplib::Headers& headers = {}) {
    return Client().Put(target, headers, body, "application/json");
  }

  std::vector<gds::Report> Reports() {
    return server_->store().With([](gds::Store& s) { return s.Reports("", 1000); });
  }
  // Polls the store (bounded) until it holds at least n reports.
  std::vector<gds::Report> WaitForReports(size_t n) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<gds::Report> got = Reports();
    while (got.size() < n && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      got = Reports();
    }
    return got;
  }
  // Stops the server (which writes every queued report and reject count) and reads the store.
  gds::Counts StopAndCount() {
    server_->Stop();
    std::unique_ptr<gds::Store> store = gds::OpenStore(storeUrl());
    return store ? store->CountsSince(0) : gds::Counts{};
  }

 private:
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_keep_alive(false);
    return c;
  }

  TempDir dir_{"gds-http"};
  std::unique_ptr<gds::Server> server_;
  bool started_ = false;
};
