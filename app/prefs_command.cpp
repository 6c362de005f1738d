/*
 * Carries out one prefs operation on the player's stored prefs and turns its outcome into an exit
 * code. RunPrefsCommand settles the value's type first, then resolves the data folder, opens the
 * store, runs the operation, forces the pending change out and closes the store. ChoosePrefsType
 * and the write step share the same two number readers, so a value accepted as a number parses the
 * same way when it is stored. Results go to stdout and complaints to stderr.
 */
#include "app/prefs_command.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "app/run.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace gs::app {

namespace {

// std::from_chars refuses a leading plus, so one is dropped here: "+5" reads as 5, while "++5"
// still fails.
std::string_view Unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

bool ReadInt(std::string_view text, int& out) {
  text = Unsigned(text);
  if (text.empty()) return false;
  int32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed: "12abc" stops at the 'a' and is refused. 2147483648 fails
  // through ec, being one past the int32_t maximum. out keeps its old value on failure.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool ReadFloat(std::string_view text, float& out) {
  text = Unsigned(text);
  if (text.empty()) return false;
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts "inf" and "nan" as floats, hence the extra finite test.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// One `prefs list` field on one line: tab, newline, carriage return and backslash escaped.
std::string EscapeForList(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

const char* TypeName(char type) {
  switch (type) {
    case 'i':
      return "int";
    case 'f':
      return "float";
    default:
      return "string";
  }
}

// Linear scan for an exact key match. out receives a copy that outlives the loop, and is left
// alone when nothing matches.
bool Find(const std::string& key, eng::PlayerPrefs::Entry& out) {
  for (const eng::PlayerPrefs::Entry& e : eng::PlayerPrefs::All()) {
    if (e.key == key) {
      out = e;
      return true;
    }
  }
  return false;
}

int NoSuchKey(const std::string& key) {
  std::fprintf(stderr, "gorgostomp: no such key '%s'\n", key.c_str());
  return 1;
}

}  // namespace

bool ChoosePrefsType(PrefsType asked, const std::string& value, PrefsType& chosen,
                     std::string& error) {
  int i = 0;
  float f = 0.0f;
  switch (asked) {
    case PrefsType::Int:
      if (!ReadInt(value, i)) {
        error = "'" + value + "' is not a 32-bit integer";
        return false;
      }
      chosen = PrefsType::Int;
      return true;
    case PrefsType::Float:
      if (!ReadFloat(value, f)) {
        error = "'" + value + "' is not a finite 32-bit float";
        return false;
      }
      chosen = PrefsType::Float;
      return true;
    case PrefsType::String:
      chosen = PrefsType::String;
      return true;
    case PrefsType::Auto:
      // Int has to be tried first, since "7" reads as both and would otherwise become a float.
      // "2147483648" and "1e3" fail as int and become floats; "abc" and an empty value become
      // strings.
      chosen = ReadInt(value, i)     ? PrefsType::Int
               : ReadFloat(value, f) ? PrefsType::Float
                                     : PrefsType::String;
      return true;
  }
  return false;
}

int RunPrefsCommand(const Options& o) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  std::string error;
  PrefsType type = PrefsType::String;
  // Checked before ResolveDataDir, which can create the folder, so a misfit value exits with 2 and
  // leaves the disk untouched.
  if (o.prefsOp == PrefsOp::Set && !ChoosePrefsType(o.prefsType, o.prefsValue, type, error)) {
    std::fprintf(stderr, "gorgostomp: prefs set %s: %s\n", o.prefsKey.c_str(), error.c_str());
    return 2;
  }
  std::string dataDir;
  if (!ResolveDataDir(o.dataDir, dataDir, error)) {
    std::fprintf(stderr, "gorgostomp: %s\n", error.c_str());
    return 2;
  }
  if (!eng::PlayerPrefs::Open(dataDir)) {
    eng::PlayerPrefs::Close();
    std::fprintf(stderr, "gorgostomp: cannot open the prefs in '%s'\n", dataDir.c_str());
    return 2;
  }

  int code = 0;
  eng::PlayerPrefs::Entry entry;
  switch (o.prefsOp) {
    case PrefsOp::List:
      for (const eng::PlayerPrefs::Entry& e : eng::PlayerPrefs::All()) {
        std::printf("%s\t%s\t%s\n", EscapeForList(e.key).c_str(), TypeName(e.type),
                    EscapeForList(e.value).c_str());
      }
      break;
    case PrefsOp::Get:
      if (Find(o.prefsKey, entry)) {
        std::printf("%s\n", entry.value.c_str());
      } else {
        code = NoSuchKey(o.prefsKey);
      }
      break;
    case PrefsOp::Set: {
      int i = 0;
      float f = 0.0f;
      // ChoosePrefsType hands back only the type, so the number is parsed again here.
      if (type == PrefsType::Int && ReadInt(o.prefsValue, i)) {
        eng::PlayerPrefs::SetInt(o.prefsKey, i);
      } else if (type == PrefsType::Float && ReadFloat(o.prefsValue, f)) {
        eng::PlayerPrefs::SetFloat(o.prefsKey, f);
      } else {
        eng::PlayerPrefs::SetString(o.prefsKey, o.prefsValue);
      }
      break;
    }
    case PrefsOp::Delete:
      if (eng::PlayerPrefs::HasKey(o.prefsKey)) {
        eng::PlayerPrefs::DeleteKey(o.prefsKey);
      } else {
        code = NoSuchKey(o.prefsKey);
      }
      break;
    case PrefsOp::None:
      break;
  }
  std::fflush(stdout);
  // Taken before EndFrame and Flush so that a commit made by either shows up as a difference
  // below.
  const uint64_t committed = eng::PlayerPrefs::CommittedBatches();
  // Deleting a missing key has set code to 1 and changed nothing, so it must not count as a failed
  // write.
  const bool changes = o.prefsOp == PrefsOp::Set || (o.prefsOp == PrefsOp::Delete && code == 0);
  eng::PlayerPrefs::EndFrame();
  eng::PlayerPrefs::Flush();
  if (changes && eng::PlayerPrefs::CommittedBatches() == committed) {
    // A store that could only be opened read-only keeps the change in memory: say it failed.
    std::fprintf(stderr, "gorgostomp: the prefs in '%s' cannot be written; nothing was changed\n",
                 dataDir.c_str());
    code = 2;
  }
  eng::PlayerPrefs::Close();
  return code;
}

}  // namespace gs::app
