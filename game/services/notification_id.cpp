/*
 * Translates between notification ids, their member names and their short tags by scanning one
 * constant table. A single row per id serves both directions, so the lookups cannot disagree.
 */
#include "game/services/notification_id.h"

#include <array>
#include <charconv>

namespace Morvik {

namespace {

struct Row {
  NotificationID id;
  std::string_view name;
  std::string_view tag;
};

// A new id needs both a row and a larger count. A count raised without a row would add an entry
// with an empty name, which empty text would then match.
constexpr std::array<Row, 11> kRows = {{
    {NotificationID::kFridayNotificationId, "kFridayNotificationId", "Friday"},
    {NotificationID::kSatdayNotificationId, "kSatdayNotificationId", "Satday"},
    {NotificationID::k1HourNotificationId, "k1HourNotificationId", "1hr"},
    {NotificationID::k4HourNotificationId, "k4HourNotificationId", "4hr"},
    {NotificationID::k8HourNotificationId, "k8HourNotificationId", "8hr"},
    {NotificationID::k1DayNotificationId, "k1DayNotificationId", "1d"},
    {NotificationID::k2DaysNotificationId, "k2DaysNotificationId", "2d"},
    {NotificationID::k5DaysNotificationId, "k5DaysNotificationId", "5d"},
    {NotificationID::k7DaysNotificationId, "k7DaysNotificationId", "7d"},
    {NotificationID::k1MinuteNotificationId, "k1MinuteNotificationId", "1m"},
    {NotificationID::k2MinuteNotificationId, "k2MinuteNotificationId", "2m"},
}};

}  // namespace

std::string_view TagOf(NotificationID id) {
  for (const Row& r : kRows) {
    if (r.id == id) return r.tag;
  }
  return "";
}

std::optional<NotificationID> ParseNotificationID(std::string_view text) {
  for (const Row& r : kRows) {
    if (r.name == text) return r.id;
  }
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "30006" passes, while "30006x", "+30006", " 30006" and
  // empty text are refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A well-formed number is not enough; 30003 parses but matches no row, so it gives nullopt.
  for (const Row& r : kRows) {
    if (static_cast<int32_t>(r.id) == value) return r.id;
  }
  return std::nullopt;
}

}  // namespace Morvik
