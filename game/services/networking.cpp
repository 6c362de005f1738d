/*
 * Collects play, advertising and battle figures into query records and sends each one as a single
 * request to the game-data server. The send methods draw on stored progress, the device facts
 * taken at construction and the public counters, then hand the record through sendDataToServer to
 * SendReport, which checks the identifier and link. SetGameStatus belongs first in a launch,
 * because it writes the session count, start stamp and country that later records carry. The
 * answer arrives on another thread and touches no member, so it ends in log lines alone.
 */
#include "game/services/networking.h"

#include <charconv>
#include <memory>
#include <string_view>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/core/app_delegate.h"
#include "game/core/constants.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/services/logger.h"
#include "game/services/native_wrapper.h"
#include "game/services/query.h"
#include "platform/clock/clock.h"
#include "platform/device/device.h"
#include "platform/http/http.h"

namespace Morvik {

namespace {

// The documented default of server_url: the loopback game-data server of a developer machine.
constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8787/";
// These names address values already stored on devices. Changing a letter, even in the odd
// spelling of the second one, would make existing installs read the defaults and count as new.
constexpr const char* kSessionsKey = "numberOfSessionPlayed";
constexpr const char* kFirstPlayedKey = "fristTimePlayedDateStr";
constexpr const char* kSessionStartKey = "sessionStartTimeStamp";
constexpr const char* kTotalGameCountKey = "TotalGameCount";

// Session activity is reported for the first five sessions only.
constexpr int32_t kMaxActivitySessions = 5;

// These joiners pack many items into the single "data" value of the activity record: "userLevel",
// kValueJoin, "7", then kItemJoin before the next name. They are separate from the "&" and "=" of
// the query itself.
constexpr const char* kItemJoin = "-itiw-";
constexpr const char* kValueJoin = "-quillbarn-";

int64_t Now() {
  return plat::Clock::NowUtcSeconds();
}
int32_t Sessions() {
  return eng::PlayerPrefs::GetInt(kSessionsKey, 0);
}
int32_t Level() {
  // A device with no stored count reports level 1, not 0.
  return eng::PlayerPrefs::GetInt(kTotalGameCountKey, 1);
}
int32_t Domain() {
  return static_cast<int32_t>(AppDelegate::sharedManager()->GetDomainType());
}

// A stored decimal stamp; a value that does not parse counts as 0, with one warning.
int64_t StoredStamp(const char* key) {
  const std::string text = eng::PlayerPrefs::GetString(key, "0");
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars reports failure through ec instead of throwing, and ptr shows where it stopped.
  // Both are tested: an empty text fails through ec, while "12x" parses as 12 but leaves ptr short
  // of the end, so it is rejected too.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) {
    static bool warned = false;  // one line per process, not one per report
    if (!warned) {
      warned = true;
      eng::Log::Warn(std::string("Networking: the stored ") + key + " '" + text +
                     "' is not a number; using 0");
    }
    return 0;
  }
  return value;
}

// now - "sessionStartTimeStamp".
int64_t SinceStart() {
  // With no stored start the stamp is 0, and the result is then the whole current UTC time in
  // seconds, not a short duration.
  return Now() - StoredStamp(kSessionStartKey);
}

// The web-error status name that best describes a failed transfer.
const char* WebErrorStatus(const std::string& error) {
  // The first match wins and the search is case-sensitive, so order matters: a text such as
  // "connect timed out" gives "Timeout", because the timeout test comes before the one for
  // "connect".
  auto has = [&error](const char* part) { return error.find(part) != std::string::npos; };
  if (has("dropped") || has("aborted")) return "RequestCanceled";
  if (has("Timeout") || has("timed out")) return "Timeout";
  if (has("resolve")) return "NameResolutionFailure";
  if (has("connect")) return "ConnectFailure";
  return "UnknownError";
}

std::string StatusText(const plat::HttpResponse& r) {
  // Status 0 means that no HTTP answer came, so the transport's own error text is used instead.
  if (r.status != 0) return "status " + std::to_string(r.status);
  return "error " + (r.error.empty() ? std::string("unknown") : r.error);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared instance.

Networking* Networking::getInstance() {
  return &gs::Services::Current().networking();
}

Networking* Networking::create() {
  return getInstance();
}

// The facts are filled by position in the order udid, os, model, cpu, language, version. All are
// strings, so a swapped pair would still compile and put values under the wrong keys.
Networking::Networking()
    : device_{
          plat::Device::UniqueIdentifier(), plat::Device::OperatingSystem(),
          plat::Device::DeviceModel(),      plat::Device::ProcessorType(),
          plat::Device::SystemLanguage(),   plat::Device::AppVersion(),
      } {
  // serverLink is static, so constructing an instance sets the link for every user of the class.
  serverLink = ServerLinkFromSettings();
  if (serverLink.empty()) {
    eng::Log::Warn(
        "Networking: the setting server_url is empty; reports to the game-data "
        "server are off");
  }
}

std::string Networking::ServerLinkFromSettings() {
  std::string base = eng::Settings::GetString("server_url", kDefaultServerUrl);
  // The empty case must leave first: back() on an empty string is undefined, and adding the folder
  // would produce a non-empty link that SendReport no longer recognises as switched off.
  if (base.empty()) return "";
  if (base.back() != '/') base += '/';
  return base + serverFolderName + "/";
}

// ---------------------------------------------------------------------------------------------
// Records.

void Networking::SetGameStatus() {
  // The old count is read before it is raised, since 0 is what marks a first launch. On that
  // launch sessions is 0, the first-played stamp is written, and the activity record sent below
  // already reads the raised count.
  const int32_t sessions = Sessions();
  const std::string now = std::to_string(Now());
  const bool firstLaunch = sessions == 0;
  if (firstLaunch) eng::PlayerPrefs::SetString(kFirstPlayedKey, now);
  eng::PlayerPrefs::SetInt(kSessionsKey, gs::progress::SaturatingAdd(sessions, 1, kSessionsKey));
  eng::PlayerPrefs::SetString(kSessionStartKey, now);
  // The country has to be fetched before the two sends, which copy it into their records; until
  // then it holds "0".
  country = NativeWrapper::GetCountryCode();
  sendUserActivity(firstLaunch ? "WelcomeOkTap" : "GameStart");
  sendUnPaidUserCurrentStatus();
}

void Networking::sendUserActivity(const std::string& activityName) {
  const int32_t sessions = Sessions();
  // SetGameStatus has already counted the running session when it calls this, so counts 1 to 5 are
  // reported and 6 returns here.
  if (sessions > kMaxActivitySessions) return;
  const std::string start = eng::PlayerPrefs::GetString(kSessionStartKey, "0");
  // One clock reading serves both Last_Played and the elapsed time, so the two agree. The
  // subtraction is done in unsigned 32-bit arithmetic, where wrapping is defined, and adds one:
  // start 1000 and now 1060 give 61, and a report in the starting second gives 1.
  const int64_t now = Now();
  // Both stamps as 32-bit integers, as the record has always carried them.
  const int32_t sinceStart = static_cast<int32_t>(
      static_cast<uint32_t>(now) - static_cast<uint32_t>(StoredStamp(kSessionStartKey)) + 1u);

  std::string data;
  auto item = [&data](std::string_view name, const std::string& value) {
    // The joiner goes in front of every item but the first, so the list neither starts nor ends
    // with one.
    if (!data.empty()) data += kItemJoin;
    data.append(name);
    data += kValueJoin;
    data += value;
  };
  item("Session_Start_Time", start);
  item("Last_Played", std::to_string(now));
  // The activity name itself serves as the item's key, with the elapsed seconds as its value;
  // "GameStart" therefore becomes a name in the list.
  item(activityName, std::to_string(sinceStart));
  item("userLevel", std::to_string(Level()));
  item("User_Coins", "0");
  item("User_Foods", "0");
  item("User_Bucks", "0");
  item("User_DomainId", std::to_string(Domain()));
  item("country", country);
  item("currentAppVersion", device_.version);
  item("AdsImpression", std::to_string(videoAdImpression));

  ReportQuery q;
  // The whole joined list travels as one query value beside the session count.
  q.Add("numberOfSessionPlayed", sessions).Add("data", data);
  sendDataToServer("send_unpaid_user_session_activity", device_.udid, q.str());
}

void Networking::sendUnPaidUserCurrentStatus() {
  ReportQuery q;
  // Key spelling belongs to each table: this record uses "Country" and "domain_id", while the ad
  // record has "country" and the battle record "Domain_Id". Lines copied between records need
  // their keys checked.
  q.Add("Play_Start_Date", eng::PlayerPrefs::GetString(kFirstPlayedKey, "0"))
      .Add("Last_Played", Now())
      .Add("Total_Sessions", Sessions())
      .Add("Last_Purchase_Time", "0")
      .Add("Last_Purchase_Item", "0")
      .Add("Last_Purchase_Price", "0")
      .Add("User_Level", Level())
      .Add("User_Coins", 0)
      .Add("User_Foods", 0)
      .Add("User_Bucks", 0)
      .Add("User_Energy", 0)
      .Add("Country", country)
      .Add("Language", device_.language)
      .Add("Currency", "0")
      .Add("c1", "0")
      .Add("c2", "0")
      .Add("c3", 0)
      .Add("c4", 0)
      .Add("c5", device_.model)
      .Add("c6", device_.os)
      .Add("c7", device_.version)
      .Add("c8", 0)
      .Add("c9", device_.cpu)
      .Add("domain_id", Domain());
  sendDataToServer("send_unpaid_user_current_status", device_.udid, q.str());
}

void Networking::sendUserAdStatus(int request_sent, int adload_complete, int adload_failed,
                                  int ad_show, int ad_cross, int ad_click, int adshow_complete,
                                  const std::string& source, bool isRewardedAd) {
  // Rewarded and other ads have separate id and show counters, so isRewardedAd must pick both from
  // the same side; c3 tells the server which side it was.
  const int32_t adid = isRewardedAd
                           ? gs::progress::AdCounter(0)
                           : gs::progress::IntAdCounter(Constants::IntAdCountStart);
  const int32_t shows = isRewardedAd ? total_ad_show_counter : total_int_ad_show_counter;
  const char* type = isRewardedAd ? "rw" : "int";

  // These defaults apply when no flag below matches. Where a branch leaves sourceKey alone, the
  // source text is still sent, under the key "0".
  const char* sourceKey = "0";
  const char* timeKey = "request_sent_timestamp";
  // A show of a non-rewarded ad outranks every other flag, while a rewarded show is considered
  // only after the request and load flags. With request_sent and ad_show both 1, the "int" type
  // reports ad_show_timestamp and "rw" reports request_sent_timestamp.
  if (!isRewardedAd && ad_show == 1) {
    sourceKey = "adshow_source";
    timeKey = "ad_show_timestamp";
  } else if (request_sent == 1) {
    sourceKey = "adrequest_source";
    timeKey = "request_sent_timestamp";
  } else if (adload_complete == 1 || adload_failed == 1) {
    // Finished and failed loads share this time key; the adload_complete and adload_failed values
    // tell them apart.
    timeKey = "adload_complete_timestamp";
  } else if (ad_show == 1) {
    sourceKey = "adshow_source";
    timeKey = "ad_show_timestamp";
  } else if (ad_cross == 1) {
    timeKey = "ad_cross_timestamp";
  } else if (ad_click == 1) {
    timeKey = "ad_click_timestamp";
  } else if (adshow_complete == 1) {
    timeKey = "adshow_complete_timestamp";
  }

  ReportQuery q;
  // One source pair and one time pair are sent whichever branch ran, so the record keeps its
  // length and order while those two key names vary.
  q.Add("adid", adid)
      .Add("total_session", Sessions())
      .Add("total_ad_show", shows)
      .Add("request_sent", request_sent)
      .Add("adload_complete", adload_complete)
      .Add("adload_failed", adload_failed)
      .Add("ad_show", ad_show)
      .Add("ad_cross", ad_cross)
      .Add("ad_click", ad_click)
      .Add("adshow_complete", adshow_complete)
      .Add("country", country)
      .Add(sourceKey, source)
      .Add("os_version", device_.os)
      .Add("user_bucks", 0)
      .Add("user_coins", 0)
      .Add("user_foods", 0)
      .Add("user_level", Level())
      .Add(timeKey, SinceStart())
      .Add("c1", selectedAd)
      .Add("c2", Domain())
      .Add("c3", type)
      .Add("c5", Domain());
  sendDataToServer("rewarded_ad_status", device_.udid, q.str());
}

void Networking::sendUserCrossPromoAdStatus(int ad_start, int ad_closed, int adshow_complete,
                                            int install_clicked, int store_open, int game_open,
                                            const std::string& source) {
  const char* sourceKey = "0";
  const char* timeKey = "ad_start_timestamp";
  // One flag decides the names, in this order of priority. When only store_open or game_open is 1,
  // the defaults stand and the time goes out as ad_start_timestamp.
  if (ad_start == 1) {
    sourceKey = "ad_start_source";
  } else if (ad_closed == 1) {
    timeKey = "ad_closed_timestamp";
  } else if (adshow_complete == 1) {
    sourceKey = "adshow_complete_source";
    timeKey = "adshow_complete_timestamp";
  } else if (install_clicked == 1) {
    timeKey = "install_clicked_timestamp";
  }

  ReportQuery q;
  // The show counter and the c1 to c3 values are members set by the caller, so they must be
  // updated before this call or the record describes the previous ad.
  q.Add("adid", gs::progress::CrossPromoAdCounter(1))
      .Add("total_session", Sessions())
      .Add("total_ad_show", total_cross_promo_ad_show_counter)
      .Add("ad_start", ad_start)
      .Add("ad_closed", ad_closed)
      .Add("adshow_complete", adshow_complete)
      .Add("install_clicked", install_clicked)
      .Add("store_open", store_open)
      .Add("game_open", game_open)
      .Add("country", country)
      .Add("Language", device_.language)
      .Add(sourceKey, source)
      .Add("os_version", device_.os)
      .Add("appversion", device_.version)
      .Add("user_bucks", 0)
      .Add("user_coins", 0)
      .Add("user_foods", 0)
      .Add("user_level", Level())
      .Add(timeKey, SinceStart())
      .Add("c1", cross_promo_ad_bundle_id)
      .Add("c2", cross_promo_ad_category)
      .Add("c3", cross_promo_ad_type)
      .Add("c5", Domain());
  sendDataToServer("cross_promo_ad_status", device_.udid, q.str());
}

void Networking::send_unpaid_user_battle_status(int p_attempt, int p_win, int p_loose) {
  ReportQuery q;
  // Battle_Id and User_Level both come from the stored game count, so they carry the same number;
  // c4 holds the first-played stamp.
  q.Add("Battle_Id", Level())
      .Add("Attempt", p_attempt)
      .Add("Loose", p_loose)
      .Add("Win", p_win)
      .Add("Total_Sessions", Sessions())
      .Add("User_Bucks", 0)
      .Add("User_Coins", 0)
      .Add("User_Energy", 0)
      .Add("User_Foods", 0)
      .Add("User_Level", Level())
      .Add("c1", device_.version)
      .Add("c2", "")
      .Add("c3", "")
      .Add("c4", eng::PlayerPrefs::GetString(kFirstPlayedKey, "0"))
      .Add("c5", "")
      .Add("c6", "")
      .Add("c7", "")
      .Add("c8", "")
      .Add("c9", device_.cpu)
      .Add("Domain_Id", Domain());
  sendDataToServer("send_unpaid_user_battle_status", device_.udid, q.str());
}

// ---------------------------------------------------------------------------------------------
// The request form.

void Networking::sendDataToServer(const std::string& tableName, const std::string& udid,
                                  const std::string& allDataString) {
  SendReport(serverLink, tableName, udid, allDataString, ResultLines::Logger, "Networking");
}

void Networking::SendReport(const std::string& link, const std::string& tableName,
                            const std::string& udid, const std::string& allDataString,
                            ResultLines lines, const char* sender) {
  const std::string record = WithoutSpaces(allDataString);
  if (udid == "0") return;
  if (link.empty()) return;  // reports are off; said once when the sender was created
  // Only the identifier is encoded here. The record's values were encoded when it was built, and
  // encoding it again would turn its "&" and "=" into plain data and merge the pairs.
  std::string url = link + tableName + "?udid=" + PercentEncode(udid) + "&" + record;
  // Logger's level is read here, on the main thread; the completion only sees the answer.
  const bool resultLines =
      lines == ResultLines::Engine || Logger::Has(Logger::Level, Logger::LogLevel::Debug);
  // The completion can run after this function has returned, so tableName and the flag are
  // captured by copy. sender is copied only as a pointer, so callers must pass text that outlives
  // the request, such as a string literal.
  plat::HttpClient::Shared().Get(
      std::move(url), [tableName, resultLines, sender](const plat::HttpResponse& response) {
        GetLoginResponseCallback(response, tableName, resultLines, sender);
      });
}

void Networking::GetLoginResponseCallback(const plat::HttpResponse& response,
                                          const std::string& tableName, bool resultLines,
                                          const char* sender) {
  // eng::Log is safe on the worker thread; Logger itself is not touched here.
  if (response.status != 0) {
    if (resultLines) {
      eng::Log::Info(response.status == 200   ? "Link hit is successfull"
                     : response.status == 404 ? "NotFound"
                                              : "404");
    }
  } else {
    // The transport failed: the console lines of a web error (debug output only).
    eng::Log::Debug("\n Exception raised!");
    eng::Log::Debug("\nMessage:" + response.error);
    eng::Log::Debug(std::string("\nStatus:") + WebErrorStatus(response.error));
  }
  // This warning does not depend on resultLines, so failures show even when the debug lines are
  // off. It covers both kinds: an answer of 500 is described as "status 500", and a transport
  // failure by its error text.
  if (response.status != 200) {
    eng::Log::Warn(std::string(sender) + ": report " + tableName +
                   " failed: " + StatusText(response));
  }
}

}  // namespace Morvik
