// The server's settings file: a JSON object whose keys name ServerOptions fields.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/http/server.h"

namespace gds {

namespace {

using nlohmann::json;

// Changes just the fields the object names, so the caller's unit supplies the rest. On failure the
// unit may be half changed; LoadServerSettings works on a copy and drops it.
bool ReadUnit(const json& j, AdUnitConfig& unit, std::string& why) {
  if (!j.is_object()) {
    why = "an ad unit is not an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const json& v = it.value();
    // Type and range are part of the match, so a known key with a bad value, such as a fill_rate
    // of 1.5, ends in the last branch like an unknown one.
    if (it.key() == "fill_rate" && v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1) {
      unit.fillRate = v.get<double>();
    } else if (it.key() == "latency_ms" && v.is_array() && v.size() == 2 &&
               v[0].is_number_integer() && v[1].is_number_integer() && v[0].get<int>() >= 0 &&
               v[0].get<int>() <= v[1].get<int>()) {
      unit.minLatencyMs = v[0].get<int>();
      unit.maxLatencyMs = v[1].get<int>();
    } else if (it.key() == "creatives" && v.is_array()) {
      // A list replaces the earlier one; an empty list is accepted, and a unit with it never
      // fills.
      unit.creatives.clear();
      for (const json& c : v) {
        if (!c.is_string()) {
          why = "creatives must be strings";
          return false;
        }
        unit.creatives.push_back(c.get<std::string>());
      }
    } else {
      why = "ads: bad or unknown key " + it.key();
      return false;
    }
  }
  return true;
}

// Only the lower bound is checked. A fraction is accepted and cut for an integer field, so a
// batch_ms of 1.5 becomes 1; out is untouched on failure.
template <typename T>
bool Number(const json& v, T& out, double min) {
  if (!v.is_number() || v.get<double>() < min) return false;
  out = v.get<T>();
  return true;
}

bool Apply(const json& doc, ServerOptions& o, std::string& why) {
  if (!doc.is_object()) {
    why = "not a JSON object";
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    bool ok = true;
    // The assignment sits after the checks in the && chain, and the comma makes it yield true: a
    // value of the wrong type changes nothing and leaves ok false.
    if (k == "listen") ok = v.is_string() && (o.listenAddress = v.get<std::string>(), true);
    else if (k == "port") ok = v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 65536 && (o.port = v.get<int>(), true);
    else if (k == "store") ok = v.is_string() && (o.storeUrl = v.get<std::string>(), true);
    else if (k == "data_dir") ok = v.is_string() && (o.dataDir = v.get<std::string>(), true);
    else if (k == "admin_token") ok = v.is_string() && (o.adminToken = v.get<std::string>(), true);
    else if (k == "attribution_key") ok = v.is_string() && (o.attributionKey = v.get<std::string>(), true);
    else if (k == "dashboard_web_dir") ok = v.is_string() && (o.dashboardWebDir = v.get<std::string>(), true);
    else if (k == "chart_js_path") ok = v.is_string() && (o.chartJsPath = v.get<std::string>(), true);
    else if (k == "max_uri_bytes") ok = Number(v, o.maxUriBytes, 64);
    else if (k == "max_body_bytes") ok = Number(v, o.maxBodyBytes, 64);
    else if (k == "max_query_bytes") ok = Number(v, o.reportLimits.maxQueryBytes, 1);
    else if (k == "max_key_bytes") ok = Number(v, o.reportLimits.maxKeyBytes, 1);
    else if (k == "max_value_bytes") ok = Number(v, o.reportLimits.maxValueBytes, 1);
    else if (k == "max_udid_bytes") ok = Number(v, o.reportLimits.maxUdidBytes, 1);
    else if (k == "rate_per_second") ok = Number(v, o.ratePerSecond, 0);
    else if (k == "rate_burst") ok = Number(v, o.rateBurst, 0);
    else if (k == "queue_capacity") ok = Number(v, o.queueCapacity, 1);
    else if (k == "batch_size") ok = Number(v, o.batchSize, 1);
    else if (k == "batch_ms") ok = Number(v, o.batchMs, 1);
    else if (k == "ads") {
      if (!v.is_object()) ok = false;
      for (auto a = v.begin(); ok && a != v.end(); ++a) {
        if (a.key() == "default") {
          // ReadUnit has set why itself, so return at once rather than let the general message
          // replace it.
          if (!ReadUnit(a.value(), o.ads.defaultUnit, why)) return false;
        } else if (a.key() == "units" && a.value().is_object()) {
          for (auto u = a.value().begin(); u != a.value().end(); ++u) {
            // json keeps object keys sorted, so "default" is read before "units" whatever their
            // order in the file, and each unit inherits the finished default.
            AdUnitConfig unit = o.ads.defaultUnit;
            if (!ReadUnit(u.value(), unit, why)) return false;
            o.ads.units[u.key()] = unit;
          }
        } else {
          ok = false;
        }
      }
    } else if (!k.empty() && k[0] == '_') {
      // "_comment" and the like
    } else {
      // An unlisted key fails the whole file, so a misspelt setting does not pass unnoticed.
      why = "unknown key " + k;
      return false;
    }
    if (!ok) {
      why = "bad value for " + k;
      return false;
    }
  }
  return true;
}

}  // namespace

bool LoadServerSettings(const std::string& path, ServerOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "gamedata-server: cannot read the settings %s\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const json doc = json::parse(text.str(), nullptr, false);
  // Settings go into a copy that replaces options only when the whole file was accepted, so one
  // bad key also discards the good ones before it.
  ServerOptions next = options;
  // Stands when parsing fails; Apply overwrites it with its own reason.
  std::string why = "not JSON";
  if (doc.is_discarded() || !Apply(doc, next, why)) {
    std::fprintf(stderr, "gamedata-server: the settings %s are not usable: %s\n", path.c_str(),
                 why.c_str());
    return false;
  }
  options = std::move(next);
  return true;
}

}  // namespace gds
