/*
 * Passes the game's notification requests on to a desktop schedule object, which exists only once
 * Init has built it; until then the scheduling and cancelling calls return without effect. The
 * minute, hour and day calls turn their unit into seconds and meet in Schedule, which adds tag,
 * icon and channel. The subscriber list is kept apart from the schedule, so it can be used before
 * Init.
 */
#include "game/services/notification_center.h"

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "game/core/services.h"
#include "game/services/notification_id.h"
#include "platform/notify/notify.h"

namespace Morvik {

// Both are defined here, not in the header, because destroying the unique_ptr needs the complete
// DesktopNotifications type, which the header only forward-declares.
DesktopCenter::DesktopCenter() = default;
DesktopCenter::~DesktopCenter() = default;

DesktopCenter* DesktopCenter::Instance() { return &gs::Services::Current().notificationCenter(); }

int DesktopCenter::Subscribe(ReceivedCallback callback) {
  // Tokens count up from 1 and are not handed out again after Unsubscribe, which leaves 0 free for
  // callers to mean "not subscribed".
  const int token = nextToken_++;
  subscribers_[token] = std::move(callback);
  return token;
}

void DesktopCenter::Unsubscribe(int token) { subscribers_.erase(token); }

void DesktopCenter::Init() {
  // A repeated call keeps the open schedule and its poster; the setting is not read again.
  if (desktop_) return;
  const std::string which = eng::Settings::GetString("notifications.poster", "libnotify");
  std::unique_ptr<plat::notify::Poster> poster;
  if (which == "record") {
    poster = std::make_unique<plat::notify::RecordingPoster>();
  } else {
    if (which != "libnotify") {
      eng::Log::Warn("notifications.poster '" + which + "' is neither libnotify nor record; using libnotify");
    }
    poster = plat::notify::MakeLibnotifyPoster({.iconDir = eng::Resources::root() + "/notify"});
  }
  desktop_ = std::make_unique<plat::notify::DesktopNotifications>(
      eng::Application::persistentDataPath, std::move(poster));
}

void DesktopCenter::Schedule(int32_t id, const std::string& title, const std::string& body,
                             int64_t seconds, bool largeIcon) {
  if (!desktop_) return;
  // An id outside NotificationID is still scheduled, but with an empty tag, because TagOf finds no
  // row for it.
  desktop_->Schedule(id, std::string(TagOf(static_cast<NotificationID>(id))), title, body, seconds,
                     largeIcon ? ICON_LARGE : ICON_SMALL, CHANNEL_ID);
}

void DesktopCenter::SetMinutelyNotification(int32_t id, const std::string& title,
                                            const std::string& body, int32_t minutes,
                                            bool largeIcon) {
  Schedule(id, title, body, int64_t{minutes} * 60, largeIcon);
}

void DesktopCenter::SetHourlyNotification(int32_t id, const std::string& title,
                                          const std::string& body, int32_t hrs, bool largeIcon) {
  Schedule(id, title, body, int64_t{hrs} * 3600, largeIcon);
}

void DesktopCenter::SetDailyNotification(int32_t id, const std::string& title,
                                         const std::string& body, int32_t days, bool largeIcon) {
  // The count is widened to 64 bits before multiplying: 7 days give 604800 seconds, while 30000
  // days give 2592000000, which would overflow int32_t.
  Schedule(id, title, body, int64_t{days} * 86400, largeIcon);
}

void DesktopCenter::CancelNotification(int32_t id) {
  if (desktop_) desktop_->Cancel(id);
}
void DesktopCenter::CancelScheduledNotification(int32_t id) {
  if (desktop_) desktop_->CancelScheduled(id);
}
void DesktopCenter::CancelDisplayedNotification(int32_t id) {
  if (desktop_) desktop_->CancelDisplayed(id);
}
void DesktopCenter::CancelAllNotifications() {
  if (desktop_) desktop_->CancelAll();
}
void DesktopCenter::CancelAllScheduledNotifications() {
  if (desktop_) desktop_->CancelAllScheduled();
}
void DesktopCenter::CancelAllDisplayedNotifications() {
  if (desktop_) desktop_->CancelAllDisplayed();
}

bool DesktopCenter::IsAppOpenedWithNotification() { return !GetOpeningNotificationId().empty(); }

std::string DesktopCenter::GetOpeningNotificationId() {
  return eng::Settings::GetString("notification.opened_by", "");
}

}  // namespace Morvik
