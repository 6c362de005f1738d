/*
 * Turns the raw query of one request into a checked Report, or into a refusal with a reason and a
 * short text. ParseReport drives the work: it looks up the table's spec, cuts the query into
 * pairs, decodes and checks each, and at the end looks for what never came. The first broken rule
 * ends the parse, so a request with several faults reports just one. The functions share no
 * mutable state; the counts that catch duplicates live on ParseReport's stack.
 */
#include "server/report/report.h"

#include <algorithm>
#include <charconv>

namespace gds {

// The view points into this Report's own field, so it must not outlive the Report or a change to
// fields. The udid is not found here, as ParseReport keeps it apart.
std::optional<std::string_view> Report::Get(std::string_view key) const {
  for (const Field& f : fields) {
    if (f.key == key) return std::string_view(f.value);
  }
  return std::nullopt;
}

std::string_view ReasonName(RejectReason reason) {
  switch (reason) {
    case RejectReason::UnknownTable: return "unknown_table";
    case RejectReason::MissingField: return "missing_field";
    case RejectReason::UnknownField: return "unknown_field";
    case RejectReason::DuplicateField: return "duplicate_field";
    case RejectReason::BadValue: return "bad_value";
    case RejectReason::TooLong: return "too_long";
    case RejectReason::BadEncoding: return "bad_encoding";
    case RejectReason::RateLimited: return "rate_limited";
    case RejectReason::TooLarge: return "too_large";
  }
  // Reached only by a value outside the cases above; a new enumerator needs its own case or it is
  // named "unknown".
  return "unknown";
}

namespace {

// Returns -1 for a character that is not a hex digit, which PercentDecode tests before combining
// the two halves.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Contains(const std::vector<std::string_view>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// The value must also fit int64_t: 9223372036854775807 passes and 9223372036854775808 does not.
// The number is dropped after the check, so "007" passes and is stored as sent.
bool IsDecimalInteger(std::string_view text) {
  if (text.empty()) return false;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars accepts a leading '-' but not '+', spaces or a trailing rest.
  return ec == std::errc() && ptr == end;
}

ParseResult Refuse(RejectReason reason, std::string detail) {
  return ParseResult{.report = std::nullopt, .reason = reason, .detail = std::move(detail)};
}

// Counts, for one table, how often each of its keys came.
struct KeySeen {
  std::string_view key;
  int count = 0;
};

}  // namespace

// The output may hold any byte, NUL included, so ParseReport checks the UTF-8 afterwards.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // Both digits must lie inside the text: "%41" has size 3 and passes with i at 0, while "%4"
    // has size 2 and is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%2B" gives 2 * 16 + 11 = 43, the byte of '+'.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Reads the lead byte for the length and top bits, then adds six bits from each continuation byte.
// Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;  // a continuation byte first, an overlong lead (C0, C1) or F5..FF
    }
    // Must precede the inner loop, which would otherwise read past the end of a truncated
    // sequence.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, and F4 90 80 80 to
    // 0x110000.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;  // overlong or past the last code point
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // surrogates are not characters
    i += len;
  }
  return true;
}

// Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its key or value
// instead of acting as a separator.
ParseResult ParseReport(std::string_view table, std::string_view rawQuery, int64_t receivedUtc,
                        const ReportLimits& limits) {
  const TableSpec* spec = FindTable(table);
  if (spec == nullptr) {
    return Refuse(RejectReason::UnknownTable, "unknown table " + std::string(table));
  }
  // This limit counts raw bytes, before any decoding; the key, value and udid limits below count
  // decoded bytes, where "%41" is one.
  if (rawQuery.size() > limits.maxQueryBytes) {
    return Refuse(RejectReason::TooLong, "query of " + std::to_string(rawQuery.size()) +
                                             " bytes, over " +
                                             std::to_string(limits.maxQueryBytes));
  }

  // One counter per required key, starting at 0: a second arrival is refused at once, and a
  // counter still at 0 after the loop means a missing key.
  std::vector<KeySeen> seen;
  seen.reserve(spec->keys.size());
  for (std::string_view k : spec->keys) seen.push_back({.key = k});
  int sources = 0;
  int times = 0;

  Report report{.table = std::string(spec->name), .receivedUtc = receivedUtc};
  bool haveUdid = false;

  size_t pos = 0;
  // "<=" gives a trailing '&' its empty last pair: for "a=1&" pos reaches 4, the size, and the
  // pair is refused. For "a=1" pos becomes 4, past size 3, and the loop ends.
  while (pos <= rawQuery.size()) {
    size_t amp = rawQuery.find('&', pos);
    if (amp == std::string_view::npos) amp = rawQuery.size();
    const std::string_view pair = rawQuery.substr(pos, amp - pos);
    pos = amp + 1;
    if (pair.empty()) {
      // A wholly empty query is let through here so that it is refused below as a missing udid,
      // not as bad encoding.
      if (amp == rawQuery.size() && rawQuery.empty()) break;
      return Refuse(RejectReason::BadEncoding, "an empty pair");
    }
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      return Refuse(RejectReason::BadEncoding, "a pair without '='");
    }
    std::optional<std::string> key = PercentDecode(pair.substr(0, eq));
    std::optional<std::string> value = PercentDecode(pair.substr(eq + 1));
    if (!key || !value) return Refuse(RejectReason::BadEncoding, "a broken %-escape");
    if (!IsValidUtf8(*key) || !IsValidUtf8(*value)) {
      return Refuse(RejectReason::BadEncoding, "bytes that are not UTF-8");
    }
    if (key->size() > limits.maxKeyBytes) {
      return Refuse(RejectReason::TooLong, "a key over " + std::to_string(limits.maxKeyBytes) +
                                               " bytes");
    }

    // Handled before the table lookup because the specs do not list udid; it has its own length
    // limit and never enters fields.
    if (*key == "udid") {
      if (haveUdid) return Refuse(RejectReason::DuplicateField, "udid twice");
      if (value->size() > limits.maxUdidBytes) {
        return Refuse(RejectReason::TooLong,
                      "udid over " + std::to_string(limits.maxUdidBytes) + " bytes");
      }
      haveUdid = true;
      report.udid = std::move(*value);
      continue;
    }
    if (value->size() > limits.maxValueBytes) {
      return Refuse(RejectReason::TooLong, "value of " + *key + " over " +
                                               std::to_string(limits.maxValueBytes) + " bytes");
    }

    auto named = std::find_if(seen.begin(), seen.end(),
                              [&](const KeySeen& s) { return s.key == *key; });
    if (named != seen.end()) {
      if (++named->count > 1) return Refuse(RejectReason::DuplicateField, *key + " twice");
    } else if (Contains(spec->sourceKeys, *key)) {
      // The count covers the whole set, so adrequest_source followed by adshow_source is refused
      // although neither key came twice.
      if (++sources > 1) return Refuse(RejectReason::DuplicateField, "a second source key " + *key);
    } else if (Contains(spec->timeKeys, *key)) {
      if (++times > 1) return Refuse(RejectReason::DuplicateField, "a second time key " + *key);
    } else {
      return Refuse(RejectReason::UnknownField, "unknown key " + *key);
    }
    // Covers time keys too, since the specs list them among integerKeys.
    if (Contains(spec->integerKeys, *key) && !IsDecimalInteger(*value)) {
      return Refuse(RejectReason::BadValue, *key + " is not an integer");
    }
    // Key and value are moved out here, so the checks that read them must stay above.
    report.fields.push_back(Field{.key = std::move(*key), .value = std::move(*value)});
  }

  if (!haveUdid) return Refuse(RejectReason::MissingField, "missing key udid");
  if (report.udid.empty()) return Refuse(RejectReason::MissingField, "an empty udid");
  // Names the first absent key in the spec's order, not the query's.
  for (const KeySeen& s : seen) {
    if (s.count == 0) return Refuse(RejectReason::MissingField, "missing key " + std::string(s.key));
  }
  if (!spec->sourceKeys.empty() && sources == 0) {
    return Refuse(RejectReason::MissingField, "missing a source key");
  }
  if (!spec->timeKeys.empty() && times == 0) {
    return Refuse(RejectReason::MissingField, "missing a time key");
  }
  return ParseResult{.report = std::move(report)};
}

}  // namespace gds
