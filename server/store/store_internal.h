// server/store: what both stores share (day arithmetic, the fields as JSON text, the checks a
// batch passes before it reaches the database, and the grouping of Group()).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.h"

namespace gds::store_detail {

// floor(a / b) for b > 0, negative a included.
int64_t FloorDiv(int64_t a, int64_t b);
inline int64_t DayOf(int64_t utc) { return FloorDiv(utc, 86400); }
inline int64_t MinuteOf(int64_t utc) { return FloorDiv(utc, 60); }

// The fields as one JSON object, keys in their order ({"k":"v",...}).
std::string FieldsToJson(const std::vector<Field>& fields);
// Back from that text; nullopt (no throw) when it is not such an object.
std::optional<std::vector<Field>> FieldsFromJson(std::string_view text);

// Empty when every text of the batch can be stored (no NUL byte, valid UTF-8), else a short
// reason naming the first report that cannot.
std::string CheckBatch(std::span<const Report> batch);
bool IsUtf8(std::string_view text);

// A decimal 64-bit integer ("-12", "0"); nullopt for anything else (spaces, "+1", overflow).
std::optional<int64_t> ParseInt64(std::string_view text);

// Accumulates the rows of Group(): feed one report's key values, udid and value text.
class GroupAccumulator {
 public:
  void Add(std::span<const std::string_view> values, std::string_view udid,
           std::optional<std::string_view> value);
  std::vector<GroupRow> Rows() const;  // sorted by values

 private:
  struct Acc {
    std::vector<std::string> values;
    int64_t reports = 0;
    std::unordered_set<std::string> udids;
    int64_t sum = 0;
    int64_t max = 0;
    bool any = false;
  };
  std::string scratch_;  // the group's lookup key: each value with its length before it
  std::unordered_map<std::string, Acc> groups_;
};

// One log line on stderr, prefixed with the store's name.
void LogLine(std::string_view who, std::string_view text);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

}  // namespace gds::store_detail
