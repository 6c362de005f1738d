/*
 * Loads a trace file line by line into JSON objects, then answers queries by scanning them in file
 * order and returning copies. A file that cannot be opened gives an empty trace with bad at 0.
 */
#include "tests/support/trace.h"

#include <fstream>

namespace gs::testing {

Trace ReadTrace(const std::string& path) {
  Trace trace;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, a malformed or blank line parses to a discarded value, which is_object
    // rejects.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_object()) {
      trace.lines.push_back(std::move(j));
    } else {
      ++trace.bad;
    }
  }
  return trace;
}

std::vector<Json> Trace::Of(const std::string& kind) const {
  std::vector<Json> out;
  for (const Json& j : lines) {
    // A line without the key reads as an empty string.
    if (j.value("kind", "") == kind) out.push_back(j);
  }
  return out;
}

std::vector<Json> Trace::Game(const std::string& name) const {
  std::vector<Json> out;
  for (const Json& j : lines) {
    if (j.value("kind", "") == "game" && j.value("name", "") == name) out.push_back(j);
  }
  return out;
}

std::vector<std::string> Trace::Names() const {
  std::vector<std::string> out;
  for (const Json& j : lines) {
    if (j.value("kind", "") == "game") out.push_back(j.value("name", ""));
  }
  return out;
}

}  // namespace gs::testing
