#include "game/services/query.h"

#include <algorithm>

namespace Morvik {

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto plain = [](char ch) { return Unreserved(static_cast<unsigned char>(ch)); };
  // Most values need no escape at all.
  if (std::all_of(text.begin(), text.end(), plain)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (char ch : text) {
    if (plain(ch)) {
      out += ch;
    } else {
      const auto c = static_cast<unsigned char>(ch);
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string WithoutSpaces(std::string_view text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

ReportQuery& ReportQuery::Add(std::string_view key, std::string_view value) {
  if (!text_.empty()) text_ += '&';
  text_.append(key);
  text_ += '=';
  text_ += PercentEncode(WithoutSpaces(value));
  return *this;
}

ReportQuery& ReportQuery::Add(std::string_view key, int64_t value) {
  return Add(key, std::string_view(std::to_string(value)));
}

}  // namespace Morvik
