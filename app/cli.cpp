/*
 * Turns argv into an Options value, or into one error line. ParseArgs looks at the first word and
 * hands prefs and notifications to their own parsers; otherwise it reads the run flags itself. All
 * three loop over an ArgReader, which splits --flag=value and must be asked for a flag's value
 * before its next word is read. Values go through the strict number parsers, and rules that tie
 * several flags together are checked after the loop, because flags come in any order. When false
 * is returned, Options may be partly filled.
 */
#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace gs::app {

namespace {

// The parsers do not read this text, so a flag added or changed below has to be edited here too.
constexpr const char* kUsage =
    "usage: gorgostomp [--headless] [--seconds S | --frames N] [--dt SECONDS] [--seed N]\n"
    "                  [--data-dir DIR] [--config FILE] [--set KEY=VALUE]...\n"
    "                  [--scene NAME] [--autoplay] [--script FILE] [--trace FILE]\n"
    "                  [--screenshot FILE [--at SECONDS]] [--opened-by-notification ID]\n"
    "                  [--stats]\n"
    "       gorgostomp prefs list|get KEY|set KEY VALUE [--int|--float|--string]|delete KEY\n"
    "                  [--data-dir DIR]\n"
    "       gorgostomp notifications list|deliver [--data-dir DIR] [--config FILE]\n"
    "                  [--set KEY=VALUE]...\n"
    "\n"
    "  --headless         no window and no audio; fixed frame time\n"
    "  --seconds S        run S seconds of game time, then quit (headless)\n"
    "  --frames N         run N frames, then quit (headless)\n"
    "  --dt SECONDS       the fixed frame time of a headless run (default 1/60); given to a\n"
    "                     windowed run, every frame steps by it instead of the clock, so\n"
    "                     --at and --seconds count frames x dt (repeatable screenshots)\n"
    "  --seed N           seed of the random numbers (default 1 headless, else the clock)\n"
    "  --data-dir DIR     where prefs.db and the other local state live\n"
    "                     (default: ~/.local/share/Morvik/Gorgostomp/)\n"
    "  --config FILE      the settings file (default: config/settings.json)\n"
    "  --set KEY=VALUE    override one setting; repeatable\n"
    "  --scene NAME       start in this scene instead of the first one\n"
    "  --autoplay         let the built-in bot play\n"
    "  --script FILE      replay scripted input from FILE\n"
    "  --trace FILE       write what happens, one JSON object per line\n"
    "  --screenshot FILE  save a screenshot (PNG), at --at SECONDS of game time\n"
    "  --opened-by-notification ID\n"
    "                     start as if the player tapped local notification ID\n"
    "  --stats            at the end, print frame time (mean, p99), heap allocations per\n"
    "                     frame, draw calls per frame and the peak memory (RSS)\n"
    "  -h, --help         print this text\n";

// Takes the text only if all of it is a finite number, and leaves out alone otherwise. from_chars
// refuses a leading '+', so it is dropped first; it accepts "inf" and "nan", which isfinite turns
// away. "1.5s" fails because end stops at the 's'.
bool ParseDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::string FormatNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Same rules for whole numbers: "2.0" fails on the leftover ".0", and a number beyond int64 fails
// through ec rather than wrapping.
bool ParseInt64(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

// Walks argv and hands out flags and their values; understands "--flag value" and
// "--flag=value".
class ArgReader {
 public:
  // first is the index of the first word to read: 1 for a run, 2 after a subcommand name.
  ArgReader(int argc, const char* const* argv, int first) : argc_(argc), argv_(argv), i_(first) {}

  bool done() const { return i_ >= argc_; }

  // The next word; if it is "--flag=value", the flag part, with the value kept for Value().
  std::string_view Next() {
    // Call only while done() is false, since i_ is not checked here.
    std::string_view word = argv_[i_++];
    // Drops a value nobody took, so it cannot pass to the next flag.
    inlineValue_.reset();
    if (word.size() > 2 && word.substr(0, 2) == "--") {
      // The split is at the first '=', so --set=a=b gives --set and a=b. A bare "--" and
      // single-dash words stay whole.
      size_t eq = word.find('=');
      if (eq != std::string_view::npos) {
        inlineValue_ = word.substr(eq + 1);
        return word.substr(0, eq);
      }
    }
    return word;
  }

  bool hasInlineValue() const { return inlineValue_.has_value(); }
  // The whole last word Next() read, "=value" included.
  std::string_view raw() const { return argv_[i_ - 1]; }

  // The value of `flag`: its inline part, or the next word.
  bool Value(std::string_view flag, std::string& out, std::string& error) {
    // An inline value counts even when empty, as in --scene=; callers that need text test for that
    // themselves.
    if (inlineValue_) {
      out = std::string(*inlineValue_);
      inlineValue_.reset();
      return true;
    }
    if (i_ >= argc_) {
      error = std::string(flag) + " needs a value";
      return false;
    }
    // The next word is taken whatever it looks like, so --seconds -1 reaches the range check
    // instead of being read as a flag.
    out = argv_[i_++];
    return true;
  }

 private:
  int argc_;
  const char* const* argv_;
  int i_;
  std::optional<std::string_view> inlineValue_;
};

// For switches: without this test --headless=0 would turn headless on, as the value would be
// ignored.
bool NoInlineValue(const ArgReader& r, std::string_view flag, std::string& error) {
  if (!r.hasInlineValue()) return true;
  error = std::string(flag) + " takes no value";
  return false;
}

// A billion seconds is over 31 years of game time: enough for any run, far from overflow.
constexpr double kMaxSeconds = 1e9;
// Frames are counted in an int64; staying within 2^53 also keeps seconds / dt exact enough.
constexpr double kMaxFrames = 9007199254740992.0;

// out can hold a number outside the range when this fails, so callers parse into a local and copy
// it to Options only on success.
bool SecondsValue(std::string_view flag, const std::string& text, double& out, std::string& error) {
  if (!ParseDouble(text, out) || out < 0.0 || out > kMaxSeconds) {
    error = std::string(flag) + " needs a number of seconds from 0 to 1000000000, not '" + text +
            "'";
    return false;
  }
  return true;
}

// One --set KEY=VALUE, kept in order.
bool AddSet(const std::string& value, Options& o, std::string& error) {
  // Cuts at the first '=': a=b=c is key a with value b=c, and a= is an empty value. A missing '='
  // or an empty key is refused. A repeated key is appended again, not replaced.
  size_t eq = value.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "--set needs KEY=VALUE, not '" + value + "'";
    return false;
  }
  o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
  return true;
}

// Collects plain words and flags in one pass, then checks the words against the command's shape,
// so prefs set --int score 5 and prefs set score 5 --int mean the same.
bool ParsePrefs(int argc, const char* const* argv, Options& o, std::string& error) {
  o.command = Command::Prefs;
  ArgReader r(argc, argv, 2);
  std::vector<std::string> words;
  bool typeGiven = false;
  while (!r.done()) {
    std::string_view arg = r.Next();
    // Help ends the parse before the word count is checked, so prefs get --help works without a
    // key.
    if (arg == "-h" || arg == "--help") {
      o.command = Command::Help;
      return true;
    }
    if (arg == "--data-dir") {
      if (!r.Value(arg, o.dataDir, error)) return false;
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder, not an empty string";
        return false;
      }
    } else if (arg == "--int" || arg == "--float" || arg == "--string") {
      if (!NoInlineValue(r, arg, error)) return false;
      PrefsType t = arg == "--int"     ? PrefsType::Int
                    : arg == "--float" ? PrefsType::Float
                                       : PrefsType::String;
      if (typeGiven && t != o.prefsType) {
        error = "give only one of --int, --float and --string";
        return false;
      }
      o.prefsType = t;
      typeGiven = true;
    } else if (arg.size() > 1 && arg[0] == '-' && !(words.size() == 2 && words[0] == "set")) {
      // A word starting with '-' is a value only where `set` expects its value ("-3").
      error = "unknown option '" + std::string(arg) + "' for prefs";
      return false;
    } else {
      // Next() cut the word at '=', so raw() is used to keep all of it: in prefs set k --a=b the
      // stored value is --a=b.
      words.emplace_back(r.raw());
    }
  }
  if (words.empty()) {
    error = "prefs needs a command: list, get KEY, set KEY VALUE or delete KEY";
    return false;
  }
  const std::string& op = words[0];
  size_t want = 0;
  if (op == "list") {
    o.prefsOp = PrefsOp::List;
    want = 1;
  } else if (op == "get") {
    o.prefsOp = PrefsOp::Get;
    want = 2;
  } else if (op == "set") {
    o.prefsOp = PrefsOp::Set;
    want = 3;
  } else if (op == "delete") {
    o.prefsOp = PrefsOp::Delete;
    want = 2;
  } else {
    error = "unknown prefs command '" + op + "' (use list, get, set or delete)";
    return false;
  }
  if (words.size() < want) {
    error = "prefs " + op + (want == 3 ? " needs a KEY and a VALUE" : " needs a KEY");
    return false;
  }
  if (words.size() > want) {
    // words[want] is the first word too many: in prefs get a b, want is 2 and words[2] is b.
    error = "prefs " + op + ": unexpected '" + words[want] + "'";
    return false;
  }
  if (want >= 2) {
    o.prefsKey = words[1];
    // A quoted empty argument passes the word count, so the key is tested here; an empty value is
    // allowed.
    if (o.prefsKey.empty()) {
      error = "prefs " + op + ": the key is empty";
      return false;
    }
  }
  if (want == 3) o.prefsValue = words[2];
  // Has to wait until the command is known, as a type flag may come before it.
  if (typeGiven && o.prefsOp != PrefsOp::Set) {
    error = "--int, --float and --string go with prefs set only";
    return false;
  }
  return true;
}

// ---- notifications: `gorgostomp notifications list|deliver`.
bool ParseNotifications(int argc, const char* const* argv, Options& o, std::string& error) {
  o.command = Command::Notifications;
  ArgReader r(argc, argv, 2);
  std::string value;
  while (!r.done()) {
    std::string_view arg = r.Next();
    if (arg == "-h" || arg == "--help") {
      o.command = Command::Help;
      return true;
    }
    if (arg == "--data-dir" || arg == "--config") {
      if (!r.Value(arg, value, error)) return false;
      if (value.empty()) {
        error = std::string(arg) + " needs a value, not an empty string";
        return false;
      }
      (arg == "--data-dir" ? o.dataDir : o.configFile) = value;
    } else if (arg == "--set") {
      if (!r.Value(arg, value, error) || !AddSet(value, o, error)) return false;
    } else if (o.notificationsOp == NotificationsOp::None && (arg == "list" || arg == "deliver")) {
      o.notificationsOp = arg == "list" ? NotificationsOp::List : NotificationsOp::Deliver;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option '" + std::string(arg) + "' for notifications";
      return false;
    } else {
      error = "unexpected '" + std::string(arg) + "' for notifications (use list or deliver)";
      return false;
    }
  }
  if (o.notificationsOp == NotificationsOp::None) {
    error = "notifications needs a command: list or deliver";
    return false;
  }
  return true;
}

}  // namespace

const char* UsageText() {
  return kUsage;
}

bool ParseArgs(int argc, const char* const* argv, Options& o, std::string& error) {
  // Starts from defaults, so nothing from an earlier use of the same Options survives.
  o = Options{};
  error.clear();
  // A subcommand is recognised only as the very first word; argv[1] is read only when argc says it
  // exists.
  if (argc >= 2 && std::string_view(argv[1]) == "prefs") return ParsePrefs(argc, argv, o, error);
  if (argc >= 2 && std::string_view(argv[1]) == "notifications") {
    return ParseNotifications(argc, argv, o, error);
  }

  ArgReader r(argc, argv, 1);
  std::string value;
  while (!r.done()) {
    std::string_view arg = r.Next();
    // Words are judged left to right, so --help skips whatever follows it and the checks after the
    // loop, but an error before it is reported first.
    if (arg == "-h" || arg == "--help") {
      o.command = Command::Help;
      return true;
    }
    if (arg == "--headless") {
      if (!NoInlineValue(r, arg, error)) return false;
      o.headless = true;
    } else if (arg == "--stats") {
      if (!NoInlineValue(r, arg, error)) return false;
      o.stats = true;
    } else if (arg == "--autoplay") {
      if (!NoInlineValue(r, arg, error)) return false;
      o.autoplay = true;
    } else if (arg == "--seconds") {
      if (!r.Value(arg, value, error)) return false;
      double s = 0.0;
      if (!SecondsValue(arg, value, s, error)) return false;
      o.seconds = s;
    } else if (arg == "--frames") {
      if (!r.Value(arg, value, error)) return false;
      int64_t n = 0;
      if (!ParseInt64(value, n) || n < 0) {
        error = "--frames needs a whole number of frames (0 or more), not '" + value + "'";
        return false;
      }
      o.frames = n;
    } else if (arg == "--dt") {
      if (!r.Value(arg, value, error)) return false;
      double dt = 0.0;
      // Zero is refused because --seconds is divided by dt below.
      if (!ParseDouble(value, dt) || dt <= 0.0 || dt > 1.0) {
        error = "--dt needs a frame time in seconds, above 0 and at most 1, not '" + value + "'";
        return false;
      }
      o.dt = dt;
      o.dtGiven = true;
    } else if (arg == "--seed") {
      if (!r.Value(arg, value, error)) return false;
      int64_t n = 0;
      // Read as int64 first so that 4294967296 is caught here instead of wrapping to 0 in the
      // cast.
      if (!ParseInt64(value, n) || n < 0 || n > std::numeric_limits<uint32_t>::max()) {
        error = "--seed needs a whole number from 0 to 4294967295, not '" + value + "'";
        return false;
      }
      o.seed = static_cast<uint32_t>(n);
    } else if (arg == "--data-dir" || arg == "--config" || arg == "--scene" || arg == "--script" ||
               arg == "--trace" || arg == "--screenshot" || arg == "--opened-by-notification") {
      if (!r.Value(arg, value, error)) return false;
      // An empty string in Options stands for not given, so an explicit empty value would silently
      // mean the default.
      if (value.empty()) {
        error = std::string(arg) + " needs a value, not an empty string";
        return false;
      }
      if (arg == "--data-dir")
        o.dataDir = value;
      else if (arg == "--config")
        o.configFile = value;
      else if (arg == "--scene")
        o.scene = value;
      else if (arg == "--script")
        o.scriptFile = value;
      else if (arg == "--trace")
        o.traceFile = value;
      else if (arg == "--screenshot")
        o.screenshotFile = value;
      else
        o.openedByNotification = value;
    } else if (arg == "--at") {
      if (!r.Value(arg, value, error)) return false;
      double at = 0.0;
      if (!SecondsValue(arg, value, at, error)) return false;
      o.screenshotAt = at;
    } else if (arg == "--set") {
      if (!r.Value(arg, value, error) || !AddSet(value, o, error)) return false;
    } else if (arg == "prefs") {
      error = "'prefs' must come first: gorgostomp prefs list|get|set|delete ...";
      return false;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    } else {
      error = "unexpected argument '" + std::string(arg) + "'";
      return false;
    }
  }
  if (o.seconds && o.frames) {
    error = "give either --seconds or --frames, not both";
    return false;
  }
  // dt is the default unless --dt was given. At 1/60 the largest --seconds is 6e10 frames and
  // passes; 1e9 seconds at 1e-7 is 1e16, above 2^53, and is refused.
  if (o.seconds && *o.seconds / o.dt > kMaxFrames) {
    error = "--seconds " + FormatNumber(*o.seconds) + " at --dt " + FormatNumber(o.dt) +
            " is more frames than a run can count";
    return false;
  }
  if (o.screenshotAt && o.screenshotFile.empty()) {
    error = "--at goes with --screenshot FILE";
    return false;
  }
  return true;
}

}  // namespace gs::app
