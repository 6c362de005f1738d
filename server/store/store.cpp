/*
 * Picks the store that a url names by its prefix, and holds the database-free helpers behind it.
 * On the way in, CheckBatch vets the text of a batch, FloorDiv turns seconds into days and
 * minutes, and FieldsToJson writes the fields that FieldsFromJson later reads back. For grouping,
 * GroupAccumulator takes one row at a time and parses its value with ParseInt64. It is the only
 * helper that keeps state between calls, so Rows() covers just the rows added before it.
 */
#include "server/store/store.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "server/store/store_internal.h"

namespace gds {
namespace store_detail {

// C++ division rounds towards zero, so a negative a with a remainder needs one less: -1 / 86400
// gives 0 and becomes -1, while -86400 / 86400 stays -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

std::string FieldsToJson(const std::vector<Field>& fields) {
  // Written by hand so that the order is exactly the fields' order and nothing can throw.
  std::string out = "{";
  auto put = [&out](std::string_view s) {
    out += '"';
    // Read as unsigned so that the bytes of multi-byte UTF-8 characters, 0x80 and up, do not count
    // as control characters and pass through unchanged.
    for (unsigned char c : s) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += '"';
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    put(fields[i].key);
    out += ':';
    put(fields[i].value);
  }
  out += '}';
  return out;
}

std::optional<std::vector<Field>> FieldsFromJson(std::string_view text) {
  // The ordered variant keeps the keys as written; plain nlohmann::json would sort them. The last
  // argument turns a syntax error into a discarded value instead of an exception.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  std::vector<Field> fields;
  fields.reserve(j.size());
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_string()) return std::nullopt;
    fields.push_back({it.key(), it.value().get<std::string>()});
  }
  return fields;
}

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    // The last continuation byte sits at i + n, so a character cut off by the end of the text is
    // refused before it is read.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms: C0 80 decodes to 0, which fits in one byte. The next line refuses
    // surrogates and values above U+10FFFF.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

std::string CheckBatch(std::span<const Report> batch) {
  auto bad = [](std::string_view s) {
    return s.find('\0') != std::string_view::npos || !IsUtf8(s);
  };
  for (size_t i = 0; i < batch.size(); ++i) {
    const Report& r = batch[i];
    bool broken = bad(r.table) || bad(r.udid);
    for (const Field& f : r.fields) broken = broken || bad(f.key) || bad(f.value);
    if (broken) {
      return "report " + std::to_string(i) + " of the batch holds a NUL byte or bytes that are "
             "not UTF-8";
    }
  }
  return {};
}

std::optional<int64_t> ParseInt64(std::string_view t) {
  if (t.empty()) return std::nullopt;
  bool neg = t[0] == '-';
  size_t i = neg ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  // Accumulate negatively so that INT64_MIN fits.
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Tests that v * 10 - d still fits before computing it. With v at -922337203685477580, the
    // digit 8 gives exactly INT64_MIN and passes, while 9 is refused.
    if (v < (std::numeric_limits<int64_t>::min() + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!neg) {
    if (v == std::numeric_limits<int64_t>::min()) return std::nullopt;
    v = -v;
  }
  return v;
}

void GroupAccumulator::Add(std::span<const std::string_view> values, std::string_view udid,
                           std::optional<std::string_view> value) {
  // The lengths keep different values apart: {"a", "bc"} becomes "1:a2:bc" and {"ab", "c"} becomes
  // "2:ab1:c".
  scratch_.clear();
  for (std::string_view v : values) {
    scratch_ += std::to_string(v.size());
    scratch_ += ':';
    scratch_ += v;
  }
  auto [it, fresh] = groups_.try_emplace(scratch_);
  Acc& a = it->second;
  if (fresh) a.values.assign(values.begin(), values.end());
  ++a.reports;
  if (!udid.empty() && a.udids.find(std::string(udid)) == a.udids.end()) a.udids.emplace(udid);
  if (!value) return;
  std::optional<int64_t> v = ParseInt64(*value);
  if (!v) return;
  int64_t s = 0;
  // The sum stops at the limit instead of wrapping. Only operands of the same sign can overflow,
  // so the sign of *v tells which limit.
  if (__builtin_add_overflow(a.sum, *v, &s)) {
    s = *v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  a.sum = s;
  // The first value replaces the initial 0, which would otherwise beat a group of only negative
  // numbers.
  a.max = a.any ? std::max(a.max, *v) : *v;
  a.any = true;
}

std::vector<GroupRow> GroupAccumulator::Rows() const {
  std::vector<GroupRow> rows;
  rows.reserve(groups_.size());
  for (const auto& [key, a] : groups_) {
    rows.push_back({.values = a.values,
                    .reports = a.reports,
                    .udids = static_cast<int64_t>(a.udids.size()),
                    .sum = a.sum,
                    .max = a.max});
  }
  std::sort(rows.begin(), rows.end(),
            [](const GroupRow& x, const GroupRow& y) { return x.values < y.values; });
  return rows;
}

void LogLine(std::string_view who, std::string_view text) {
  std::fprintf(stderr, "gamedata-server: %.*s store: %.*s\n", static_cast<int>(who.size()),
               who.data(), static_cast<int>(text.size()), text.data());
}

}  // namespace store_detail

std::unique_ptr<Store> OpenStore(const std::string& url) {
  using namespace store_detail;
  // The 7 is the length of "sqlite:", so "sqlite::memory:" opens ":memory:".
  if (url.rfind("sqlite:", 0) == 0) return OpenSqliteStore(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    return OpenPostgresStore(url);
  }
  LogLine("no", "unknown store url (want sqlite:<path> or postgresql://...)");
  return nullptr;
}

}  // namespace gds
