// tests/support: reading a --trace file (one JSON object per line) back in tests.
//
// - ReadTrace(path) parses every line; a line that is not a JSON object is skipped (and counted
//   in Trace::bad), so a test can insist on a clean file.
// - Of(kind) keeps the lines of one kind; Game(name) the "game" lines of one name; Names() the
//   names of the "game" lines in order.
// - Flush the engine's trace (eng::Trace::Flush or Close) before reading a file it writes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gs::testing {

using Json = nlohmann::json;

struct Trace {
  std::vector<Json> lines;
  int bad = 0;  // lines that were not JSON objects

  std::vector<Json> Of(const std::string& kind) const;
  std::vector<Json> Game(const std::string& name) const;
  std::vector<std::string> Names() const;
};

Trace ReadTrace(const std::string& path);

}  // namespace gs::testing
