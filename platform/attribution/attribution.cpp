/*
 * Sends two kinds of event, connect and conversion value, as JSON over HTTP. Both calls take the
 * same path: Refuse stops them if the key failed the check made at construction, then the event's
 * counter goes up, the body is built, and Send writes the trace line and posts the body if there
 * is a URL. The reply callback holds its own copies and a shared flag, so it needs nothing from
 * the instance.
 */
#include "platform/attribution/attribution.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/trace.h"
#include "platform/clock/clock.h"
#include "platform/http/http.h"

namespace plat::attribution {

Instance::Instance(std::string apiKey, std::string url)
    : key_(std::move(apiKey)), url_(std::move(url)), usable_(IsValidKey(key_)) {}

std::string Instance::KeyFromSettings() {
  return eng::Settings::GetString("attribution.api_key", kDefaultApiKey);
}

std::string Instance::UrlFromSettings() { return eng::Settings::GetString("attribution.url", ""); }

std::unique_ptr<Instance> Instance::FromSettings() {
  return std::make_unique<Instance>(KeyFromSettings(), UrlFromSettings());
}

bool Instance::IsValidKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
    if (!upper && !digit) return false;
  }
  return true;
}

// The length check comes first because in a shorter key the two shown ends would meet or overlap.
// A 9-character key shows 4, one '*' and 4; a 32-character key gets 24 '*' in the middle.
std::string Instance::MaskKey(std::string_view key) {
  if (key.size() <= 8) return std::string(key.size(), '*');
  return std::string(key.substr(0, 4)) + std::string(key.size() - 8, '*') +
         std::string(key.substr(key.size() - 4));
}

// True means the caller must stop. It runs before the counters move, so a refused call uses up no
// number.
bool Instance::Refuse(const char* event) {
  if (usable_) return false;
  if (!saidRefused_) {
    saidRefused_ = true;
    eng::Log::Error("attribution: API key '" + MaskKey(key_) + "' (" +
                    std::to_string(key_.size()) +
                    " characters) is not 32 upper-case letters or digits; not connecting");
  }
  eng::TraceEvent("attribution").Str("event", event).Bool("refused", true).Emit();
  return true;
}

void Instance::Connect() {
  if (Refuse("connect")) return;
  ++connects_;
  nlohmann::json body = {{"event", "connect"},
                         {"app", eng::Settings::GetString("app.identifier", "")},
                         {"version", eng::Settings::GetString("app.version", "")},
                         {"n", connects_},
                         {"time", Clock::NowUtcSeconds()}};
  Send("connect", connects_, body.dump());
}

void Instance::SendConversionValue(int value) {
  if (Refuse("conversion_value")) return;
  // This count reaches the trace line only; unlike connect, the body carries no "n".
  ++conversions_;
  nlohmann::json body = {{"event", "conversion_value"},
                         {"app", eng::Settings::GetString("app.identifier", "")},
                         {"value", value},
                         {"time", Clock::NowUtcSeconds()}};
  Send("conversion_value", conversions_, body.dump());
}

void Instance::Send(const char* event, int n, std::string body) {
  const bool sending = !url_.empty();
  eng::TraceEvent("attribution").Str("event", event).Int("n", n).Bool("sent", sending).Emit();
  if (!sending) return;
  std::vector<std::string> headers = {"Content-Type: application/json",
                                      std::string(kKeyHeader) + ": " + key_};
  HttpClient::Shared().Post(
      url_, std::move(body), std::move(headers),
      [said = saidFailure_, url = url_, what = std::string(event)](const HttpResponse& r) {
        const bool ok = r.error.empty() && r.status >= 200 && r.status <= 299;
        // exchange returns the old value, so just the first failure gets past it; a success stops
        // at ok and leaves the flag alone.
        if (ok || said->exchange(true)) return;
        eng::Log::Warn("attribution: " + what + " to " + url + " failed (" +
                       (r.error.empty() ? "status " + std::to_string(r.status) : r.error) +
                       "); not retried");
      });
}

}  // namespace plat::attribution
