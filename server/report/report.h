// server/report: the report tables the game sends, and how one request becomes a record.
//
// Contract
// - A report is one GET of "/megastompapp/<table>?udid=<id>&<key>=<value>&...". Tables() lists
//   every table the game sends (session activity, current status, player progression, rewarded
//   and interstitial ad status, cross-promotion ad status, battle status), each with the keys
//   it carries in the order the game writes them. The ad-status tables also carry exactly one
//   source key and one time key out of a fixed set each (the "0" source key included).
// - ParseReport(table, rawQuery, receivedUtc) decodes the query: '&' separates pairs, the first
//   '=' separates key from value, "%XX" (either case of hex) decodes to its byte, '+' is a plus
//   (the game encodes spaces as %20 and never sends '+' for a space). The decoded bytes must be
//   valid UTF-8. It accepts the request only when the table is known, "udid" is present and
//   not empty, every key of the table is present exactly once, no other key is present, every
//   integer field is a decimal integer and every length is within ReportLimits. On success the
//   Report holds the udid apart and the other pairs, decoded, in the order they came.
// - A refusal names one RejectReason and a short human text; nothing of the request is kept.
// - Pure functions, no I/O; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gds {

struct Field {
  std::string key;
  std::string value;
  bool operator==(const Field&) const = default;
};

struct Report {
  std::string table;
  std::string udid;
  int64_t receivedUtc = 0;     // server clock, whole seconds since 1970-01-01 UTC
  std::vector<Field> fields;   // every pair but udid, decoded, in the order sent
  bool operator==(const Report&) const = default;

  // The decoded value of `key`, or nullopt.
  std::optional<std::string_view> Get(std::string_view key) const;
};

enum class RejectReason {
  UnknownTable,
  MissingField,
  UnknownField,
  DuplicateField,
  BadValue,     // an integer field that is not an integer
  TooLong,      // a key, a value, the udid or the whole query over its limit
  BadEncoding,  // a broken %XX or bytes that are not UTF-8
  RateLimited,  // set by the HTTP layer, never by ParseReport
  TooLarge,     // set by the HTTP layer (body or URI over its cap)
};
std::string_view ReasonName(RejectReason reason);  // "unknown_table", "missing_field", ...
inline constexpr int kRejectReasonCount = 9;

struct ReportLimits {
  size_t maxQueryBytes = 4096;
  size_t maxKeyBytes = 64;
  size_t maxValueBytes = 1024;  // the session record's "data" runs to a few hundred
  size_t maxUdidBytes = 128;
};

struct TableSpec {
  std::string_view name;
  std::vector<std::string_view> keys;          // required, each exactly once
  std::vector<std::string_view> integerKeys;   // subset of keys (or of the key sets below)
  std::vector<std::string_view> sourceKeys;    // exactly one of these when not empty
  std::vector<std::string_view> timeKeys;      // exactly one of these when not empty
};

// Every table the game sends. Built on first call; the order is stable.
std::span<const TableSpec> Tables();
const TableSpec* FindTable(std::string_view name);

struct ParseResult {
  std::optional<Report> report;
  RejectReason reason = RejectReason::BadEncoding;  // meaningful only without a report
  std::string detail;                              // e.g. "missing key Event_Id"
};

ParseResult ParseReport(std::string_view table, std::string_view rawQuery, int64_t receivedUtc,
                        const ReportLimits& limits = {});

// Percent-decoding alone: nullopt on a broken escape. Exposed for tests and the loader tool.
std::optional<std::string> PercentDecode(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace gds
