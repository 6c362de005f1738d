// game/services: Morvik::INotificationCenter, the operating system's local-notification service
// as the notification manager sees it.
//
// Contract
// - Subscribe adds a callback for a notification that arrives while the game runs (it gets the
//   notification's attached data, the id in decimal) and returns a token for Unsubscribe.
// - Set*Notification schedules one notification `minutes`/`hrs`/`days` from now under `id`,
//   replacing any other with that id; `largeIcon` picks the large icon, else the small one.
// - The cancel operations remove by id or all, scheduled, displayed, or both.
// - IsAppOpenedWithNotification / GetOpeningNotificationId: whether this launch was opened by
//   tapping a notification, and its attached data ("" when not).
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Morvik {

class INotificationCenter {
 public:
  using ReceivedCallback = std::function<void(const std::string& data)>;

  virtual ~INotificationCenter() = default;

  virtual int Subscribe(ReceivedCallback callback) = 0;
  virtual void Unsubscribe(int token) = 0;
  virtual void Init() = 0;
  virtual void SetMinutelyNotification(int32_t id, const std::string& title,
                                       const std::string& body, int32_t minutes,
                                       bool largeIcon) = 0;
  virtual void SetHourlyNotification(int32_t id, const std::string& title,
                                     const std::string& body, int32_t hrs, bool largeIcon) = 0;
  virtual void SetDailyNotification(int32_t id, const std::string& title,
                                    const std::string& body, int32_t days, bool largeIcon) = 0;
  virtual void CancelNotification(int32_t id) = 0;
  virtual void CancelScheduledNotification(int32_t id) = 0;
  virtual void CancelDisplayedNotification(int32_t id) = 0;
  virtual void CancelAllNotifications() = 0;
  virtual void CancelAllScheduledNotifications() = 0;
  virtual void CancelAllDisplayedNotifications() = 0;
  virtual bool IsAppOpenedWithNotification() = 0;
  virtual std::string GetOpeningNotificationId() = 0;
};

}  // namespace Morvik
