/*
 * Runs the game's executable through the shell and reads back its exit status, its output and the
 * files it wrote. Every GameRun command uses the same data dir under the object's temporary dir,
 * which is how a preference set before Play() reaches the game and how one can be read afterwards.
 * Anything that goes into a command as text passes through Quote() first.
 */
#include "tests/support/game_binary.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Single quotes stop the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Gives -1 when the command did not exit normally, which keeps that case apart from the exit codes
// 0 to 255.
int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string GameBinary() {
  const char* dir = std::getenv("GS_TEST_BINARY_DIR");
  if (!dir || !*dir) return "";
  const std::string binary = std::string(dir) + "/gorgostomp";
  return access(binary.c_str(), X_OK) == 0 ? binary : "";
}

GameRun::GameRun(const std::string& binary) : binary_(binary), dir_("gs-e2e") {}

bool GameRun::SetPref(const std::string& key, const std::string& value) {
  return Run(Quote(binary_) + " prefs set " + Quote(key) + " " + Quote(value) + " --data-dir " +
             Quote(dir_.file("data")) + " >>" + Quote(dir_.file("out.txt")) + " 2>&1") == 0;
}

// The value goes to a file of its own, emptied by each call, while errors join the shared out.txt.
// Just the first line is returned, so a value holding a line break comes back cut.
std::string GameRun::GetPref(const std::string& key) {
  const std::string out = dir_.file("pref.txt");
  if (Run(Quote(binary_) + " prefs get " + Quote(key) + " --data-dir " + Quote(dir_.file("data")) +
          " >" + Quote(out) + " 2>>" + Quote(dir_.file("out.txt"))) != 0) {
    return "";
  }
  std::ifstream in(out);
  std::string value;
  std::getline(in, value);
  return value;
}

gs::testing::Trace GameRun::Play(double seconds,
                                 const std::vector<std::pair<std::string, std::string>>& settings,
                                 const std::vector<std::string>& args) {
  std::ostringstream command;
  command << Quote(binary_) << " --headless --autoplay --seconds " << seconds << " --trace "
          << Quote(dir_.file("trace.jsonl")) << " --data-dir " << Quote(dir_.file("data"));
  // Key and value are quoted together so that they arrive as one argument.
  for (const auto& [key, value] : settings) command << " --set " << Quote(key + "=" + value);
  for (const std::string& arg : args) command << " " << Quote(arg);
  command << " >>" << Quote(dir_.file("out.txt")) << " 2>&1";
  // Play() alone sets exitCode_; the preference calls report through their return values. The
  // trace is read whatever the status, so a caller that cares must check exitCode().
  exitCode_ = Run(command.str());
  return gs::testing::ReadTrace(dir_.file("trace.jsonl"));
}

std::string GameRun::output() const {
  std::ifstream in(dir_.file("out.txt"));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The range is half-open, and a `to` past the end of the trace is cut to it. "level_change" lines
// are dropped before the limit is applied, so they do not use up any of `max`.
std::string Story(const gs::testing::Trace& trace, size_t from, size_t to, size_t max) {
  std::vector<std::string> lines;
  for (size_t i = from; i < to && i < trace.lines.size(); ++i) {
    const gs::testing::Json& j = trace.lines[i];
    const std::string kind = j.value("kind", "");
    if (kind != "game" && kind != "scene") continue;
    if (kind == "game" && j.value("name", "") == "level_change") continue;
    lines.push_back("  " + j.dump());
  }
  std::string out;
  const size_t first = lines.size() > max ? lines.size() - max : 0;
  for (size_t i = first; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}
