/*
 * Reads typed fields out of parsed JSON and turns the first fault into one line of text. A reader
 * looks up its key, checks the type and then the range, and on a fault passes the joined path to
 * Errors::Fail, whose false it returns. Callers must stop at the first false, as ParseDetails
 * does, because a later failure would overwrite the message.
 */
#include "game/content/json_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gs::content::json_fields {

// %g keeps six significant digits: 0.25 gives "0.25", 1234567 gives "1.23457e+06". The longest
// result fits the buffer easily.
std::string Fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// With a null `out` the check still fails; only the text is dropped.
bool Errors::Fail(const std::string& path, const std::string& why) {
  if (out) *out = path.empty() ? why : path + ": " + why;
  return false;
}

// The answer follows how the number was written, not its value: 2.0 is stored as a float and so
// counts as having a fraction.
const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
      return "a number with a fraction";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    default:
      return "something else";
  }
}

std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// `obj` must be a JSON object, since asking an array's iterator for a key throws. Members are
// visited in key order, so with several unknown fields the alphabetically first is reported, not
// the first in the file.
bool OnlyKnownFields(const json& obj, const std::string& path,
                     std::initializer_list<std::string_view> allowed, Errors& e) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (it.key() == "comment") continue;
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      return e.Fail(Join(path, it.key()), "unknown field");
    }
  }
  return true;
}

// Integers are accepted too and converted. An absent optional field leaves `out` alone, so callers
// put the default there beforehand.
bool GetNumber(const json& obj, const std::string& path, const char* key, bool required,
               double& out, Errors& e) {
  auto it = obj.find(key);
  if (it == obj.end()) return required ? e.Fail(Join(path, key), "missing") : true;
  if (!it->is_number()) {
    return e.Fail(Join(path, key), std::string("must be a number, not ") + TypeName(*it));
  }
  out = it->get<double>();
  if (!std::isfinite(out)) return e.Fail(Join(path, key), "must be finite");
  return true;
}

bool GetInt(const json& obj, const std::string& path, const char* key, bool required, int lo,
            int hi, int& out, Errors& e) {
  auto it = obj.find(key);
  if (it == obj.end()) return required ? e.Fail(Join(path, key), "missing") : true;
  if (!it->is_number_integer()) {
    return e.Fail(Join(path, key), std::string("must be an integer, not ") + TypeName(*it));
  }
  // Read wide and range-checked before the cast: narrowed first, 4294967297 would become 1 and
  // pass a 0..6 check.
  const long long v = it->get<long long>();
  if (v < lo || v > hi) {
    return e.Fail(Join(path, key), "must be " + std::to_string(lo) + ".." + std::to_string(hi) +
                                       ", not " + std::to_string(v));
  }
  out = static_cast<int>(v);
  return true;
}

bool GetBool(const json& obj, const std::string& path, const char* key, bool& out, Errors& e) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_boolean()) {
    return e.Fail(Join(path, key), std::string("must be true or false, not ") + TypeName(*it));
  }
  out = it->get<bool>();
  return true;
}

bool GetString(const json& obj, const std::string& path, const char* key, bool required,
               std::string& out, Errors& e) {
  auto it = obj.find(key);
  if (it == obj.end()) return required ? e.Fail(Join(path, key), "missing") : true;
  if (!it->is_string()) {
    return e.Fail(Join(path, key), std::string("must be a string, not ") + TypeName(*it));
  }
  out = it->get<std::string>();
  return true;
}

// `out` holds references, so fields are written as they are read: if fogColor fails, sky has
// already changed. Use the results only after true.
bool ParseDetails(const json& root, int maxCam, const DetailsOut& out, Errors& e) {
  auto it = root.find("details");
  if (it == root.end()) return e.Fail("details", "missing");
  const json& d = *it;
  if (!d.is_object()) {
    return e.Fail("details", std::string("must be an object, not ") + TypeName(d));
  }
  if (!OnlyKnownFields(d, "details", {"sky", "fog", "fogColor", "cam"}, e)) return false;
  if (!GetInt(d, "details", "sky", true, 0, 6, out.sky, e)) return false;
  if (!GetInt(d, "details", "fogColor", true, 0, 5, out.fogColor, e)) return false;
  if (!GetInt(d, "details", "cam", true, 0, maxCam, out.cam, e)) return false;
  // Needs fogColor, so it comes after that read, and before GetBool, which replaces it only when
  // "fog" is given. fogColor 5 alone gives no fog; fogColor 5 with "fog": true gives fog.
  out.fog = out.fogColor != 5;
  return GetBool(d, "details", "fog", out.fog, e);
}

}  // namespace gs::content::json_fields
