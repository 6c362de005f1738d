// game/services: Morvik::NotificationID, the ids of the local reminder notifications.
//
// Contract
// - The members and values are fixed; TagOf gives the short tag used in the click event name
//   ("" for a value that is no member). ParseNotificationID reads a member name
//   ("k5DaysNotificationId") or a decimal value ("30006") naming a member; nullopt otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Morvik {

enum class NotificationID : int32_t {
  kFridayNotificationId = 10001,
  kSatdayNotificationId = 10002,
  k1HourNotificationId = 20001,
  k4HourNotificationId = 20002,
  k8HourNotificationId = 20003,
  k1DayNotificationId = 30004,
  k2DaysNotificationId = 30005,
  k5DaysNotificationId = 30006,
  k7DaysNotificationId = 30007,
  k1MinuteNotificationId = 90001,
  k2MinuteNotificationId = 90002,
};

std::string_view TagOf(NotificationID id);
std::optional<NotificationID> ParseNotificationID(std::string_view text);

}  // namespace Morvik
