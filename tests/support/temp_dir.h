// tests/support: a fresh, empty folder under /tmp for one test, removed with everything in it
// when the TempDir goes out of scope.
#pragma once

#include <string>

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "gs-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name; creates nothing.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
