// game/content: the JSON field readers both level file parsers use, each ending in one precise
// error line on the first fault. Only for parsers inside game/content (it exposes nlohmann-json).
//
// Contract
// - Errors::Fail writes "<path>: <why>" (or just <why> for an empty path) and returns false;
//   every reader below returns false through it and true when the field is fine or absent.
// - A field's path is Join(path, key): "key" at the top, "path.key" below.
// - OnlyKnownFields: any member not in `allowed` fails "unknown field" ("comment" is always
//   allowed, as a note to authors).
// - GetNumber (finite), GetInt (lo..hi), GetBool, GetString: a missing field fails "missing"
//   when required (GetBool's never is), else `out` keeps its value; a wrong type fails
//   "must be <type>, not <TypeName>".
// - ParseDetails: the object "details" with sky 0..6, fogColor 0..5, cam 0..maxCam (all
//   required) and fog (default: fogColor is not 5).
// - Fmt: a number as %g.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gs::content::json_fields {

using nlohmann::json;

std::string Fmt(double v);

// Builds the error line; every check returns false through it.
struct Errors {
  std::string* out = nullptr;
  bool Fail(const std::string& path, const std::string& why);
};

// "null", "a boolean", "a string", "an array", "an object", "a number with a fraction",
// "an integer" or "something else".
const char* TypeName(const json& v);

std::string Join(const std::string& path, std::string_view key);

bool OnlyKnownFields(const json& obj, const std::string& path,
                     std::initializer_list<std::string_view> allowed, Errors& e);

bool GetNumber(const json& obj, const std::string& path, const char* key, bool required,
               double& out, Errors& e);

bool GetInt(const json& obj, const std::string& path, const char* key, bool required, int lo,
            int hi, int& out, Errors& e);

bool GetBool(const json& obj, const std::string& path, const char* key, bool& out, Errors& e);

bool GetString(const json& obj, const std::string& path, const char* key, bool required,
               std::string& out, Errors& e);

struct DetailsOut {
  int& sky;
  int& fogColor;
  int& cam;
  bool& fog;
};

bool ParseDetails(const json& root, int maxCam, const DetailsOut& out, Errors& e);

}  // namespace gs::content::json_fields
