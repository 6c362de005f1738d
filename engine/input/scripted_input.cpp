// ScriptedInput: a timeline of input events, and the script-file reader.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#include "engine/core/file_read.h"
#include "engine/input/input.h"

namespace eng {

namespace {
// Slack for rounding in summed times: a step stored at 0.1 + 0.2 (0.30000000000000004) is still
// due at a Poll for 0.3 instead of slipping a frame.
constexpr double kTimeEpsilon = 1e-9;
// A script is a hand-written or recorded list of steps; anything larger is not one.
constexpr std::uintmax_t kMaxScriptBytes = 16u * 1024u * 1024u;
}

InputEvent ScriptedInput::Pointer(InputEvent::Type type, Vector2 p, int finger) {
  InputEvent e;
  e.type = type;
  e.position = p;
  e.fingerId = finger;
  return e;
}

InputEvent ScriptedInput::Key(InputEvent::Type type, KeyCode k) {
  InputEvent e;
  e.type = type;
  e.key = k;
  return e;
}

// Each step gets the next seq_, so steps with equal times are delivered in the order they were
// scheduled. The list is only marked unsorted when a step is earlier than the last one: after a
// tap at 1.0 held 0.05 the last step is at 1.05, so adding one at 1.02 makes the next Collect
// sort.
void ScriptedInput::Add(double t, InputEvent e) {
  if (!steps_.empty() && t < steps_.back().t) sorted_ = false;
  steps_.push_back({t, seq_++, std::move(e)});
}

void ScriptedInput::TapAt(double t, Vector2 position, double holdSeconds, int fingerId) {
  Add(t, Pointer(InputEvent::PointerDown, position, fingerId));
  // A negative hold counts as 0. Down and up then share one time, and the lower seq of the down
  // keeps it first.
  Add(t + std::max(0.0, holdSeconds), Pointer(InputEvent::PointerUp, position, fingerId));
}

// Schedules the two ends as plain steps and the path between them as a Segment, which Collect
// turns into moves at whatever times the Polls happen.
void ScriptedInput::SwipeAt(double t, Vector2 from, Vector2 to, double seconds, int fingerId) {
  seconds = std::max(0.0, seconds);
  Add(t, Pointer(InputEvent::PointerDown, from, fingerId));
  // The segment must take its seq between the down and the up. With equal times, as in a swipe of
  // 0 seconds, that number alone gives the order down, move, up.
  segments_.push_back({t, t + seconds, seq_++, from, to, fingerId});
  Add(t + seconds, Pointer(InputEvent::PointerUp, to, fingerId));
}

void ScriptedInput::KeyPressAt(double t, KeyCode key, double holdSeconds) {
  Add(t, Key(InputEvent::KeyDown, key));
  Add(t + std::max(0.0, holdSeconds), Key(InputEvent::KeyUp, key));
}

void ScriptedInput::KeyDownAt(double t, KeyCode key) { Add(t, Key(InputEvent::KeyDown, key)); }
void ScriptedInput::KeyUpAt(double t, KeyCode key) { Add(t, Key(InputEvent::KeyUp, key)); }

void ScriptedInput::PointerDownAt(double t, Vector2 p, int finger) {
  Add(t, Pointer(InputEvent::PointerDown, p, finger));
}
void ScriptedInput::PointerMoveAt(double t, Vector2 p, int finger) {
  Add(t, Pointer(InputEvent::PointerMove, p, finger));
}
void ScriptedInput::PointerUpAt(double t, Vector2 p, int finger) {
  Add(t, Pointer(InputEvent::PointerUp, p, finger));
}

void ScriptedInput::TypeTextAt(double t, std::string text) {
  InputEvent e;
  e.type = InputEvent::Text;
  e.text = std::move(text);
  Add(t, std::move(e));
}

// The Now calls bypass the timeline: they carry no time or seq, and Collect hands them over in the
// order of the calls.
void ScriptedInput::PressNow(Vector2 p, int finger) {
  now_.push_back(Pointer(InputEvent::PointerDown, p, finger));
}
void ScriptedInput::MoveNow(Vector2 p, int finger) {
  now_.push_back(Pointer(InputEvent::PointerMove, p, finger));
}
void ScriptedInput::ReleaseNow(Vector2 p, int finger) {
  now_.push_back(Pointer(InputEvent::PointerUp, p, finger));
}
void ScriptedInput::KeyDownNow(KeyCode key) { now_.push_back(Key(InputEvent::KeyDown, key)); }
void ScriptedInput::KeyUpNow(KeyCode key) { now_.push_back(Key(InputEvent::KeyUp, key)); }
void ScriptedInput::TypeNow(std::string text) {
  InputEvent e;
  e.type = InputEvent::Text;
  e.text = std::move(text);
  now_.push_back(std::move(e));
}

// A swipe counts as three until its down is delivered (down, segment, up), then as two until its
// end. Events already passed on by Collect are not counted, even if the InputSystem still holds
// them back.
size_t ScriptedInput::pending() const { return steps_.size() + segments_.size() + now_.size(); }

// Looks only at what is still scheduled, so the value falls back to 0 once everything is
// delivered. Now events have no time and do not count.
double ScriptedInput::endTime() const {
  double end = 0.0;
  for (const Step& s : steps_) end = std::max(end, s.t);
  for (const Segment& s : segments_) end = std::max(end, s.t1);
  return end;
}

// Hands over the Now events first, then everything due up to `time`, and removes from the lists
// what is finished, so no step is delivered twice.
void ScriptedInput::Collect(double time, std::vector<InputEvent>& out) {
  out.insert(out.end(), std::make_move_iterator(now_.begin()), std::make_move_iterator(now_.end()));
  // Moving from the elements leaves them in the vector as empty shells; without the clear they
  // would be sent again at the next Poll.
  now_.clear();
  if (!sorted_) {
    std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
      return std::tie(a.t, a.seq) < std::tie(b.t, b.seq);
    });
    sorted_ = true;
  }
  // This Poll's events: the due steps plus one interpolated move per swipe in progress, in
  // (time, order of scheduling) order so a swipe's move lands between its down and its up.
  std::vector<Step> batch;
  // Finds the end of the due prefix, which only works because steps_ is sorted by now.
  auto due = std::find_if(steps_.begin(), steps_.end(),
                          [time](const Step& s) { return s.t > time + kTimeEpsilon; });
  // The due steps have to be moved out before the erase destroys them.
  batch.assign(std::make_move_iterator(steps_.begin()), std::make_move_iterator(due));
  steps_.erase(steps_.begin(), due);
  for (auto it = segments_.begin(); it != segments_.end();) {
    // A swipe that has not started yet stays untouched for a later Poll.
    if (it->t0 > time + kTimeEpsilon) {
      ++it;
      continue;
    }
    // Capped at the end of the swipe so that a late Poll cannot stamp the last move after the up.
    // With t1 = 2.3 and a Poll at 2.32 the move gets 2.3, the same time as the up, and its lower
    // seq puts it first.
    const double stamp = std::min(time, it->t1);
    const double span = it->t1 - it->t0;
    // For a swipe from (300,600) to (500,600) between 2.0 and 2.3, a Poll at 2.15 gives 0.5 and so
    // a move to (400,600). A swipe without length in time goes straight to its end, which also
    // avoids dividing by 0.
    const float frac = span > 0.0 ? static_cast<float>((stamp - it->t0) / span) : 1.0f;
    batch.push_back({stamp, it->seq,
                     Pointer(InputEvent::PointerMove,
                             Vector2::LerpUnclamped(it->from, it->to, Mathf::Clamp01(frac)),
                             it->fingerId)});
    // Uses the same tolerance as the test for due steps, so the final move and the up leave in the
    // same Collect. erase returns the next element, hence no extra increment.
    it = time + kTimeEpsilon >= it->t1 ? segments_.erase(it) : it + 1;
  }
  // The moves were appended behind the steps; this second sort slots them in by time and seq. The
  // times are dropped afterwards, so only the order in `out` tells the receiver what came first.
  std::stable_sort(batch.begin(), batch.end(), [](const Step& a, const Step& b) {
    return std::tie(a.t, a.seq) < std::tie(b.t, b.seq);
  });
  for (Step& s : batch) out.push_back(std::move(s.event));
}

// ---------------------------------------------------------------------------------------------
// Script files.

namespace {

using nlohmann::json;

// One script line after checking, before it is scheduled. `a` is the point of a pointer action or
// the start of a swipe, `b` the end of a swipe. A `hold` of -1 means the line gave none; LoadText
// then picks the default, which differs between tap and key.
struct ParsedStep {
  std::string action;
  double t = 0.0;
  Vector2 a, b;
  double hold = -1.0;
  double dur = 0.25;
  int finger = 0;
  KeyCode key = KeyCode::None;
  std::string text;
};

// Checks the shape before it indexes, and leaves `out` alone when the value is refused.
bool ReadPoint(const json& v, Vector2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  const double x = v[0].get<double>(), y = v[1].get<double>();
  // Screen pixels: anything a float cannot hold is not a position.
  constexpr double kMaxCoordinate = 1e7;
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxCoordinate ||
      std::fabs(y) > kMaxCoordinate) {
    return false;
  }
  out = Vector2(static_cast<float>(x), static_cast<float>(y));
  return true;
}

// `out` may already be overwritten when this returns false; ParseLine then gives up the whole
// line, so the value is not used.
bool ReadSeconds(const json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out) && out >= 0.0;
}

// Parses one line into `step`; returns the problem, or "" when the line is good.
std::string ParseLine(const std::string& line, ParsedStep& step) {
  json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return "not valid JSON";
  if (!j.is_object()) return "expected a JSON object like {\"t\":1.0,\"tap\":[360,200]}";
  if (!j.contains("t") || !ReadSeconds(j["t"], step.t)) {
    return "\"t\" must be a number of seconds >= 0";
  }
  static const char* const kActions[] = {"tap",  "swipe", "key",  "keydown", "keyup",
                                         "down", "move",  "up",   "text"};
  // Keeps scanning after the first match, so a line with both "tap" and "key" is refused instead
  // of running one of them.
  for (const char* a : kActions) {
    if (!j.contains(a)) continue;
    if (!step.action.empty()) return "one action per line (found \"" + step.action + "\" and \"" + a + "\")";
    step.action = a;
  }
  if (step.action.empty()) {
    return "no action (one of tap, swipe, key, keydown, keyup, down, move, up, text)";
  }
  const std::string& act = step.action;
  const bool pointer = act == "tap" || act == "swipe" || act == "down" || act == "move" || act == "up";
  // Refuses fields the action does not use, so a misspelt or misplaced option is reported: "hold"
  // on a swipe gives an error rather than being ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const bool ok = k == "t" || k == act || (k == "finger" && pointer) ||
                    (k == "hold" && (act == "tap" || act == "key")) || (k == "dur" && act == "swipe");
    if (!ok) return "unknown field \"" + k + "\" for \"" + act + "\"";
  }
  const json& v = j[act];
  // Asks contains first because operator[] on a non-const json object would insert a missing key.
  if (j.contains("finger")) {
    const json& f = j["finger"];
    // Compared as a 64-bit value first, so a huge number cannot wrap into the range.
    if (!f.is_number_integer() || f.get<int64_t>() < 0 || f.get<int64_t>() > 9) {
      return "\"finger\" must be a whole number from 0 to 9";
    }
    step.finger = static_cast<int>(f.get<int64_t>());
  }
  if (j.contains("hold") && !ReadSeconds(j["hold"], step.hold)) {
    return "\"hold\" must be a number of seconds >= 0";
  }
  if (j.contains("dur") && !ReadSeconds(j["dur"], step.dur)) {
    return "\"dur\" must be a number of seconds >= 0";
  }
  // Has to come before the `pointer` branch: `pointer` is true for a swipe too, but its value is
  // two points, not one.
  if (act == "swipe") {
    if (!v.is_array() || v.size() != 2 || !ReadPoint(v[0], step.a) || !ReadPoint(v[1], step.b)) {
      return "\"swipe\" must be [[x0,y0],[x1,y1]]";
    }
  } else if (pointer) {
    if (!ReadPoint(v, step.a)) return "\"" + act + "\" must be a point [x,y]";
  } else if (act == "text") {
    if (!v.is_string()) return "\"text\" must be a string";
    step.text = v.get<std::string>();
  } else {
    if (!v.is_string()) return "\"" + act + "\" must be a key name such as \"Space\"";
    step.key = KeyCodeFromName(v.get<std::string>());
    if (step.key == KeyCode::None) return "unknown key name \"" + v.get<std::string>() + "\"";
  }
  return {};
}

}  // namespace

// Works in two passes: every line is parsed before anything is scheduled, so an error on the last
// line leaves the timeline as it was. The times are used as they stand, in the clock of Poll, not
// relative to the moment of loading.
bool ScriptedInput::LoadText(std::string_view text, const std::string& sourceName,
                             std::string* error) {
  std::vector<ParsedStep> parsed;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    // Blank and comment lines are counted as well, so the number in an error matches the line in a
    // text editor.
    ++lineNo;
    // Counting '\r' as blank lets empty lines of files with Windows line ends be skipped; a '#'
    // may be indented.
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    ParsedStep step;
    std::string problem = ParseLine(line, step);
    if (!problem.empty()) {
      if (error) *error = sourceName + ":" + std::to_string(lineNo) + ": " + problem;
      return false;
    }
    parsed.push_back(std::move(step));
    if (end == text.size()) break;
  }
  // Scheduling in file order gives rising seq numbers, so lines with the same "t" play in the
  // order they are written.
  for (ParsedStep& s : parsed) {
    if (s.action == "tap") {
      TapAt(s.t, s.a, s.hold >= 0.0 ? s.hold : 0.05, s.finger);
    } else if (s.action == "swipe") {
      SwipeAt(s.t, s.a, s.b, s.dur, s.finger);
    } else if (s.action == "key") {
      KeyPressAt(s.t, s.key, s.hold >= 0.0 ? s.hold : 0.1);
    } else if (s.action == "keydown") {
      KeyDownAt(s.t, s.key);
    } else if (s.action == "keyup") {
      KeyUpAt(s.t, s.key);
    } else if (s.action == "down") {
      PointerDownAt(s.t, s.a, s.finger);
    } else if (s.action == "move") {
      PointerMoveAt(s.t, s.a, s.finger);
    } else if (s.action == "up") {
      PointerUpAt(s.t, s.a, s.finger);
    } else {
      // Only "text" can be left here, since ParseLine lets through no action outside its list.
      TypeTextAt(s.t, std::move(s.text));
    }
  }
  return true;
}

// A file that cannot be read is reported without a line number; for parse errors the path serves
// as the source name in front of the line.
bool ScriptedInput::LoadFile(const std::string& path, std::string* error) {
  std::string text;
  std::string why;
  if (ReadRegularFile(path, text, kMaxScriptBytes, &why) != FileRead::Ok) {
    if (error) *error = ReadError(path, why);
    return false;
  }
  return LoadText(text, path, error);
}

}  // namespace eng
