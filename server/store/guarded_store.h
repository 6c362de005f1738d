// server/store: one store shared by the request threads, one call at a time.
//
// Contract
// - With(f) runs f(Store&) under the guard's mutex and returns what f returns. The guard owns
//   its store. Readers (dashboard, remote config) share one GuardedStore; the report writer
//   thread keeps a store object of its own, so reads never wait for a batch insert to finish
//   taking the mutex (SQLite in WAL mode and PostgreSQL both let them run side by side).
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "server/store/store.h"

namespace gds {

class GuardedStore {
 public:
  explicit GuardedStore(std::unique_ptr<Store> store) : store_(std::move(store)) {}

  template <typename F>
  auto With(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(*store_);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Store> store_;
};

}  // namespace gds
