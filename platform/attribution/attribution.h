// platform/attribution: our stand-in for the attribution service's SDK.
//
// Contract
// - An Instance is made for one API key (ForKey, or the constructor). A usable key is exactly
//   32 characters, each an upper-case letter A-Z or a digit 0-9. With any other key the
//   instance refuses: Connect() and SendConversionValue() do nothing but write one log line the
//   first time (with the key masked) and the trace line with "refused": true.
// - Connect() sends a "connect" event; SendConversionValue(v) a "conversion_value" event with
//   the whole value v. Every event writes the trace line kind "attribution" with "event",
//   "n" (this instance's count of that event, from 1) and "sent" (whether it went out over HTTP).
// - With the setting `attribution.url` (read when the instance is made) empty, events are only
//   traced. Otherwise each is a JSON POST to that URL on plat::HttpClient::Shared(), the body as
//   docs/attribution.md describes, and the key in the header "X-Attribution-Key". The key never
//   appears in a URL, a trace line or the log: logs show MaskKey(key).
// - A failed POST (transport error or a status outside 200..299) logs one warning line a
//   launch per instance; the event is not retried.
// - Main thread only (the HTTP answer is handled on the client's worker and only logs).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat::attribution {

class Instance {
 public:
  // `url` empty: trace only. Pass UrlFromSettings() for the configured one.
  Instance(std::string apiKey, std::string url);

  // The key from `attribution.api_key` and the URL from `attribution.url`.
  static std::unique_ptr<Instance> FromSettings();
  static std::string KeyFromSettings();
  static std::string UrlFromSettings();

  static bool IsValidKey(std::string_view key);
  // The first and last four characters with '*' between; keys of 8 characters or fewer are all
  // '*'.
  static std::string MaskKey(std::string_view key);

  static constexpr const char* kDefaultApiKey = "ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MKO";
  static constexpr const char* kKeyHeader = "X-Attribution-Key";

  bool usable() const { return usable_; }
  const std::string& url() const { return url_; }
  int connectCount() const { return connects_; }
  int conversionCount() const { return conversions_; }

  void Connect();
  void SendConversionValue(int value);

 private:
  bool Refuse(const char* event);
  void Send(const char* event, int n, std::string body);

  std::string key_;
  std::string url_;
  bool usable_ = false;
  bool saidRefused_ = false;
  int connects_ = 0;
  int conversions_ = 0;
  // Shared with in-flight answers, which may outlive the instance.
  std::shared_ptr<std::atomic<bool>> saidFailure_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace plat::attribution
