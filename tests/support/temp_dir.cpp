/*
 * Makes a uniquely named folder on construction, keeps its path in path_ and deletes the tree on
 * destruction, where errors are ignored.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <vector>

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  if (!made) {
    std::perror("TempDir: mkdtemp");
    std::abort();  // nothing sensible is left to test without the folder
  }
  path_ = made;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
