// game/services: Morvik::NotificationManager, the local reminder notifications.
//
// Contract
// - Instance() is the single instance: when none is alive it creates the object
//   "NotificationManager", kept across scene loads, with this component on it. The first copy
//   created registers itself and survives scene loads; a later copy destroys its own object.
// - OnApplicationLoaded() (the game loader, when loading completes): when the remote
//   "LocalNotificationEnabled" is on, takes the launch's DesktopCenter, Inits it, subscribes
//   OnNotificationReceived, handles an opening notification, then ResetRegularNotifications.
//   With the switch off nothing is created or scheduled (pending entries stay).
// - ResetRegularNotifications (also at every OnApplicationPause(true)): the remote
//   "NotificationDays" split at ",", each piece a decimal integer; 1, 2, 5, 7 map to the 1-, 2-,
//   5- and 7-day ids, other numbers and pieces that do not parse are skipped. Each mapped id is
//   cancelled and set again (due that many days from now). Trace: "notifications_armed" with
//   the ids. No center: nothing.
// - SetNotification(id): the content table (exact texts, UTF-8 emoji) through the center's
//   minutely, hourly or daily operation, large icon; an id without content does nothing.
// - Opening: the center's opening data, a member name or decimal value of NotificationID, is
//   processed once: SendEvent (3 s of real time later: the log line "ashnote SendEvent:" + E and
//   the analytics event E = "NotificationClk_" + tag), the coins of the 1-/2-/5-/7-day ids
//   (20/40/100/140) are only logged ("ashnote reward {0} coins") and traced
//   ("notification_opened"), and the notification is cancelled. Data naming no id is ignored.
// - OnNotificationReceived does nothing. Debug log lines go through Morvik::Logger.
// - Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/services/notification_id.h"

namespace Morvik {

class INotificationCenter;

class NotificationManager : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<NotificationManager> instance;

  static NotificationManager* Instance();

  // Null until OnApplicationLoaded made it (and with the remote switch off).
  INotificationCenter* notificationCenter = nullptr;
  std::vector<std::string> greetings;
  std::map<NotificationID, std::string> titleSet1;
  std::map<NotificationID, std::string> titleSet2;
  std::map<NotificationID, std::string> messageSet1;
  std::map<NotificationID, std::string> messageSet2;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationLoaded();

  void ResetRegularNotifications();
  void ResetNotifications(const std::vector<NotificationID>& ids);
  void SetNotification(NotificationID nID);

  void CheckIfAppOpenedByNotification();
  void ProcessClickedNotification(NotificationID notificationID);
  void SendEvent(NotificationID id);
  void ProvideContentForClickedNotification(NotificationID notificationID);

  std::string GetRandomGreeting();
  std::string GetOrdinalDayTitle(NotificationID nID);
  std::string GetOrdinalDayMessage(NotificationID nID);
  std::string GetRandomMessage();

  void OnNotificationReceived(const std::string& notificationID);

 private:
  void BuildTexts();
  int subscription_ = 0;
};

}  // namespace Morvik
