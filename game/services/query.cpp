/*
 * Builds a query string by appending one key and value pair per Add call to a single buffer; the
 * other overloads convert their value and end in the string_view one.
 */
#include "game/services/query.h"

#include <algorithm>

#include "platform/http/http.h"

namespace Morvik {

std::string PercentEncode(std::string_view text) { return plat::PercentEncode(text); }

std::string WithoutSpaces(std::string_view text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

ReportQuery& ReportQuery::Add(std::string_view key, std::string_view value) {
  if (!text_.empty()) text_ += '&';
  text_.append(key);
  text_ += '=';
  // Spaces are removed before encoding, so "a b&c" becomes ab%26c; encoding first would turn the
  // space into %20 and keep it.
  text_ += PercentEncode(WithoutSpaces(value));
  return *this;
}

ReportQuery& ReportQuery::Add(std::string_view key, int64_t value) {
  return Add(key, std::string_view(std::to_string(value)));
}

}  // namespace Morvik
