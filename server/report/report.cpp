#include "server/report/report.h"

namespace gds {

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
  return "unknown";
}

}  // namespace gds
