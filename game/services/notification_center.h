// game/services: Morvik::DesktopCenter, INotificationCenter on the desktop's schedule file.
//
// Contract
// - One per launch, owned by gs::Services; Instance() is the live launch's one.
// - Init() (once per launch) opens the schedule in the data dir (eng::Application::
//   persistentDataPath) with the poster of the setting notifications.poster: "libnotify"
//   (default) or "record" (kept in memory, nothing shown). Before Init every operation but the
//   opening queries does nothing.
// - Set*Notification: the entry's tag is the NotificationID tag of `id`, its icon ICON_LARGE or
//   ICON_SMALL, its channel CHANNEL_ID; due minutes/hours/days from now (plat::Clock). Posting
//   happens outside the game (`gorgostomp notifications deliver`), so no notification arrives
//   while the game runs and the subscribers are never called.
// - IsAppOpenedWithNotification / GetOpeningNotificationId answer from the setting
//   notification.opened_by (the command line's --opened-by-notification ID).
// - Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/services/i_notification_center.h"

namespace plat::notify {
class DesktopNotifications;
}

namespace Morvik {

class DesktopCenter : public INotificationCenter {
 public:
  static constexpr const char* ICON_LARGE = "icon_large_0";
  static constexpr const char* ICON_SMALL = "icon_small_0";
  static constexpr const char* CHANNEL_ID = "default_channel";

  DesktopCenter();
  ~DesktopCenter() override;

  static DesktopCenter* Instance();

  bool initialized() const { return desktop_ != nullptr; }
  // The schedule, or null before Init.
  plat::notify::DesktopNotifications* desktop() { return desktop_.get(); }

  int Subscribe(ReceivedCallback callback) override;
  void Unsubscribe(int token) override;
  void Init() override;
  void SetMinutelyNotification(int32_t id, const std::string& title, const std::string& body,
                               int32_t minutes, bool largeIcon) override;
  void SetHourlyNotification(int32_t id, const std::string& title, const std::string& body,
                             int32_t hrs, bool largeIcon) override;
  void SetDailyNotification(int32_t id, const std::string& title, const std::string& body,
                            int32_t days, bool largeIcon) override;
  void CancelNotification(int32_t id) override;
  void CancelScheduledNotification(int32_t id) override;
  void CancelDisplayedNotification(int32_t id) override;
  void CancelAllNotifications() override;
  void CancelAllScheduledNotifications() override;
  void CancelAllDisplayedNotifications() override;
  bool IsAppOpenedWithNotification() override;
  std::string GetOpeningNotificationId() override;

 private:
  void Schedule(int32_t id, const std::string& title, const std::string& body,
                int64_t seconds, bool largeIcon);

  std::unique_ptr<plat::notify::DesktopNotifications> desktop_;
  std::map<int, ReceivedCallback> subscribers_;
  int nextToken_ = 1;
};

}  // namespace Morvik
