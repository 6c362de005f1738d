/*
 * Schedules the reminder notifications and handles the one that opened the game.
 * OnApplicationLoaded must run first: it obtains the notification center on which the other steps
 * depend, handles a click, and then arms the reminders for the configured days. Each later pause
 * arms them again through the same path, from the day list to ids, then cancel and set. Texts come
 * from tables filled on first use. While the center is null, nothing is scheduled or cancelled.
 */
#include "game/services/notification_manager.h"

#include <sstream>

#include "engine/core/core.h"
#include "engine/core/game_object.h"
#include "game/services/firebase_manager.h"
#include "game/services/logger.h"
#include "game/services/notification_center.h"
#include "game/services/tag_manager.h"

namespace Morvik {

namespace {

using NID = NotificationID;

int32_t Value(NID id) { return static_cast<int32_t>(id); }

// Coins named for a notification that opened the game; only logged.
int CoinsFor(NID id) {
  switch (id) {
    case NID::k1DayNotificationId: return 20;
    case NID::k2DaysNotificationId: return 40;
    case NID::k5DaysNotificationId: return 100;
    case NID::k7DaysNotificationId: return 140;
    default: return 0;
  }
}

std::optional<NID> DayId(int32_t day) {
  // Only these four day counts have an id; a 3 in the list, for example, is dropped by the caller.
  switch (day) {
    case 1: return NID::k1DayNotificationId;
    case 2: return NID::k2DaysNotificationId;
    case 5: return NID::k5DaysNotificationId;
    case 7: return NID::k7DaysNotificationId;
    default: return std::nullopt;
  }
}

}  // namespace

NotificationManager* NotificationManager::Instance() {
  if (instance) return instance.get();
  eng::GameObject* go = eng::GameObject::Create("NotificationManager");
  eng::Object::DontDestroyOnLoad(go);
  NotificationManager* created = go->AddComponent<NotificationManager>();
  // Inside a scene build Awake runs later; register now so a second call finds this one.
  if (!instance) instance = created;
  return created;
}

void NotificationManager::Awake() {
  // Comparing with this matters because Instance() may already have registered this very component
  // before its Awake runs; without it the component would destroy its own object.
  if (instance && instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  instance = this;
  eng::Object::DontDestroyOnLoad(gameObject());
}

void NotificationManager::OnDestroy() {
  // The subscribed callback captures this, so it must not outlive the component. A duplicate
  // destroyed in Awake has no center of its own and leaves the first copy's subscription alone.
  if (notificationCenter && subscription_ != 0) notificationCenter->Unsubscribe(subscription_);
  notificationCenter = nullptr;
}

void NotificationManager::OnApplicationPause(bool paused) {
  // Arming again on pause restarts the delays, so the 1-day reminder falls due a day after the
  // player leaves, not a day after loading.
  if (paused) ResetRegularNotifications();
}

void NotificationManager::OnApplicationLoaded() {
  if (!TagManager::LocalNotificationEnabled()) return;
  DesktopCenter* center = DesktopCenter::Instance();
  // Set before the calls below, since each of them gives up when this pointer is null.
  notificationCenter = center;
  center->Init();
  // The token guards against a second subscription if loading is reported more than once.
  if (subscription_ == 0) {
    subscription_ = center->Subscribe([this](const std::string& data) { OnNotificationReceived(data); });
  }
  // This must come before the reset. Handling a click cancels that notification's id, so in the
  // opposite order it would cancel the reminder that had just been set.
  CheckIfAppOpenedByNotification();
  ResetRegularNotifications();
}

void NotificationManager::ResetRegularNotifications() {
  if (!notificationCenter) return;
  std::vector<NID> ids;
  std::stringstream days(TagManager::LocalNotificationOrdinalDays());
  // Each piece stands alone, so one bad entry does not spoil the rest: "1, 3,x,7" arms ids 30004
  // and 30007. ParseInt trims the blanks around a piece, and an empty list runs no rounds.
  for (std::string piece; std::getline(days, piece, ',');) {
    const std::optional<int32_t> day = TagManager::ParseInt(piece);
    if (!day) continue;
    if (const std::optional<NID> id = DayId(*day)) ids.push_back(*id);
  }
  std::string armed;
  for (NID id : ids) {
    ResetNotifications({id});
    armed += (armed.empty() ? "" : ",") + std::to_string(Value(id));
  }
  // Sent even when no id was armed, with an empty list.
  eng::GameEvent("notifications_armed").Str("ids", armed).Emit();
}

void NotificationManager::ResetNotifications(const std::vector<NID>& ids) {
  Logger::Log("ashnote ResetRegularNotifications.");
  for (NID id : ids) {
    if (notificationCenter) notificationCenter->CancelNotification(Value(id));
    SetNotification(id);
  }
}

void NotificationManager::SetNotification(NID nID) {
  if (!notificationCenter) return;
  // The tables must be filled before the lookups below: operator[] on a missing key would insert
  // an empty string and schedule a notification without text.
  BuildTexts();
  const int32_t id = Value(nID);
  switch (nID) {
    case NID::k1HourNotificationId:
      // The greeting is drawn when the reminder is scheduled, not when it is shown, so each reset
      // may choose another title for the same message.
      notificationCenter->SetHourlyNotification(id, GetRandomGreeting(), messageSet1[nID], 1, true);
      break;
    case NID::k4HourNotificationId:
      notificationCenter->SetHourlyNotification(id, GetRandomGreeting(), messageSet1[nID], 4, true);
      break;
    case NID::k8HourNotificationId:
      notificationCenter->SetHourlyNotification(id, GetRandomGreeting(), messageSet1[nID], 8, true);
      break;
    case NID::k1DayNotificationId:
      notificationCenter->SetDailyNotification(id, GetOrdinalDayTitle(nID), GetOrdinalDayMessage(nID), 1, true);
      break;
    case NID::k2DaysNotificationId:
      notificationCenter->SetDailyNotification(id, GetOrdinalDayTitle(nID), GetOrdinalDayMessage(nID), 2, true);
      break;
    case NID::k5DaysNotificationId:
      notificationCenter->SetDailyNotification(id, GetOrdinalDayTitle(nID), GetOrdinalDayMessage(nID), 5, true);
      break;
    case NID::k7DaysNotificationId:
      notificationCenter->SetDailyNotification(id, GetOrdinalDayTitle(nID), GetOrdinalDayMessage(nID), 7, true);
      break;
    case NID::k1MinuteNotificationId:
      // Title and body read the same here, because messageSet2 is a copy of titleSet2.
      notificationCenter->SetMinutelyNotification(id, titleSet2[nID], messageSet2[nID], 1, true);
      break;
    case NID::k2MinuteNotificationId:
      notificationCenter->SetMinutelyNotification(id, titleSet2[nID], messageSet2[nID], 2, true);
      break;
    default:
      break;
  }
}

void NotificationManager::CheckIfAppOpenedByNotification() {
  if (!notificationCenter || !notificationCenter->IsAppOpenedWithNotification()) return;
  const std::string data = notificationCenter->GetOpeningNotificationId();
  if (data.empty()) return;
  const std::optional<NID> id = ParseNotificationID(data);
  if (!id) {
    eng::Log::Warn("notifications: the opening notification '" + data + "' names no notification");
    return;
  }
  ProcessClickedNotification(*id);
}

void NotificationManager::ProcessClickedNotification(NID notificationID) {
  SendEvent(notificationID);
  ProvideContentForClickedNotification(notificationID);
  if (notificationCenter) notificationCenter->CancelNotification(Value(notificationID));
}

void NotificationManager::SendEvent(NID id) {
  const std::string event = "NotificationClk_" + std::string(TagOf(id));
  // The event name is a parameter, not a capture. The lambda is a temporary that is gone while the
  // coroutine still waits, whereas parameters are copied into the coroutine's own frame and stay
  // valid after the wait.
  StartCoroutine([](std::string e) -> eng::Routine {
    co_await eng::WaitRealtime(3.0f);
    Logger::Log("ashnote SendEvent:" + e);
    eng::GameEvent("notification_click_event").Str("event", e).Emit();
    // Looked up after the wait, so the manager used is the one present at that moment; with none,
    // only the analytics call is left out.
    if (FirebaseManager* fm = FirebaseManager::instance()) fm->LogAnalyticsEvent(e);
  }(event));
}

void NotificationManager::ProvideContentForClickedNotification(NID notificationID) {
  // No balance changes here: the 5-day id, for instance, yields 100, which goes into the trace
  // event and the log line. Ids without an amount still send the event, with 0 coins.
  const int coins = CoinsFor(notificationID);
  eng::GameEvent("notification_opened").Int("id", Value(notificationID)).Int("coins", coins).Emit();
  if (coins > 0) Logger::LogFormat("ashnote reward {0} coins", coins);
}

void NotificationManager::BuildTexts() {
  // A filled greetings list marks all the tables as built, because they are filled together in
  // this one call.
  if (!greetings.empty()) return;
  greetings = {"Ready to Ride? \U0001F525", "Come Back!\U0001F693", "Hi there!\U0001F46E",
               "Hello there!\U0001F46E", "Howdy!\U0001F46E", "G\u2019day!\U0001F525"};
  messageSet1 = {
      {NID::k1HourNotificationId, "A hunter ship has emerged. Attack it now."},
      {NID::k4HourNotificationId, "People are chilling at the sea. Kill 'em all!!"},
      {NID::k8HourNotificationId, "Sharks are taking control of your sea. Attack now."},
  };
  titleSet1 = {
      {NID::k1DayNotificationId, "It's time to show yourself again!\U0001F525"},
      {NID::k2DaysNotificationId, "You've got DINO to collect!"},
      {NID::k5DaysNotificationId, "Ready to win DINO DEFENCE??\u270C\uFE0F"},
      {NID::k7DaysNotificationId, "Gems are waiting at the Runway\U0001F3C1"},
  };
  // Adds the day messages to the hour messages already in the map. insert would keep an existing
  // entry, but the two groups share no key.
  messageSet1.insert({
      {NID::k1DayNotificationId, "Evolve & show who is the BOSS on the ramp!!!\U0001F4A5"},
      {NID::k2DaysNotificationId, "\U0001F4A5New DINO awaits in each phase!!!\U0001F4A5"},
      {NID::k5DaysNotificationId, "\U0001F4A5Unleash your dinos & get your clan !!"},
      {NID::k7DaysNotificationId, "Come and get it !!!"},
  });
  titleSet2 = {
      {NID::k1MinuteNotificationId, "Its been 1 minute."},
      {NID::k2MinuteNotificationId, "Its been 2 minutes."},
  };
  messageSet2 = titleSet2;
}

std::string NotificationManager::GetRandomGreeting() {
  BuildTexts();
  // Relies on Range leaving out its upper bound: there are 6 greetings, so the last valid index is
  // 5.
  return greetings[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(greetings.size())))];
}

std::string NotificationManager::GetOrdinalDayTitle(NID nID) {
  BuildTexts();
  auto it = titleSet1.find(nID);
  // Only the day ids have an entry in titleSet1; an hour or minute id gives an empty title.
  return it != titleSet1.end() ? it->second : "";
}

std::string NotificationManager::GetOrdinalDayMessage(NID nID) {
  BuildTexts();
  auto it = messageSet1.find(nID);
  // Unlike the titles, this map also holds the hour ids, so those find a message here; the minute
  // ids do not.
  return it != messageSet1.end() ? it->second : "";
}

std::string NotificationManager::GetRandomMessage() {
  static constexpr const char* kMessages[] = {"Opponents are getting bigger", "Don't fall behind",
                                              "Humans are chilling around",
                                              "Humans are destroying the earth", "Its lunch time"};
  // The 5 is the number of messages above and must change with the list.
  return kMessages[eng::Random::Range(0, 5)];
}

void NotificationManager::OnNotificationReceived(const std::string& /*notificationID*/) {}

}  // namespace Morvik
