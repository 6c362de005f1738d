// game/services: the query strings of the reports to the game-data server.
//
// Contract
// - PercentEncode(text): the bytes A-Z a-z 0-9 - _ . ~ stay as they are; every other byte,
//   space and non-ASCII included, becomes %XX with upper-case hex digits. A value holding '&',
//   '=', '#', '+' or '%' therefore reaches the server whole.
// - WithoutSpaces(text): the text with every space character (' ') removed; other blanks stay.
// - ReportQuery builds "key=value&key=value..." in the order of the Add calls. Each value loses
//   its spaces and is then percent-encoded; keys are written as given (they are fixed names of
//   the records, "0" included). Integers are written in decimal without grouping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Morvik {

std::string PercentEncode(std::string_view text);
std::string WithoutSpaces(std::string_view text);

class ReportQuery {
 public:
  ReportQuery& Add(std::string_view key, std::string_view value);
  ReportQuery& Add(std::string_view key, const std::string& value) {
    return Add(key, std::string_view(value));
  }
  ReportQuery& Add(std::string_view key, const char* value) {
    return Add(key, std::string_view(value));
  }
  ReportQuery& Add(std::string_view key, int64_t value);
  ReportQuery& Add(std::string_view key, int32_t value) { return Add(key, int64_t{value}); }

  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace Morvik
