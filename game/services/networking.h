// game/services: Morvik::Networking, the reports to the game-data server.
//
// Contract
// - One instance per launch, owned by gs::Services and made on the first getInstance() (or
//   create(), the same call): construction, then init().
// - serverLink is the setting server_url (default "http://127.0.0.1:8787/"; a "/" is added when
//   it lacks one), then "megastompapp/".
//   It is read when the instance is made; an empty server_url turns the reports off,
//   with one warning line.
// - Every report is one asynchronous HTTP GET of serverLink + table + "?udid=" + udid + "&" +
//   record, through plat::HttpClient::Shared(). A record is "key=value" pairs joined by "&" in
//   the fixed order of its table; each value has its spaces removed and is percent-encoded
//   (ReportQuery), so '&', '=' and '#' inside a value reach the server whole. The pair whose
//   key is "0" is sent as it is. Nothing is sent when the device identifier is "0".
// - A report never waits for the server and is never retried, queued or stored. Its completion
//   runs on the HTTP worker thread and only logs: "Link hit is successfull", "NotFound" or
//   "404" through the debug lines of Morvik::Logger (as its level stood when the report was
//   sent), and one warning line per failed report naming the table and the status (or the
//   transport error). Every request is traced as kind "http" by the HTTP client.
// - The device's answers (identifier, OS, model, CPU, language, version) are read once, when the
//   instance is made. "now" is plat::Clock::NowUtcSeconds(), so tests move the date
//   without sleeping.
// - Main thread only, except the completion handler.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
struct HttpResponse;
}

namespace Morvik {

class Networking {
 public:
  static constexpr const char* serverFolderName = "megastompapp";
  static inline std::string serverLink;

  // Written by the advertising code just before it asks for a report.
  int32_t total_ad_show_counter = 0;
  int32_t total_int_ad_show_counter = 0;
  int32_t total_cross_promo_ad_show_counter = 0;
  std::string cross_promo_ad_bundle_id;
  std::string cross_promo_ad_category;
  std::string cross_promo_ad_type;
  std::string cross_promo_ad_source = "0";
  std::string video_ad_source = "0";
  std::string country = "0";
  int32_t videoAdImpression = 0;
  int32_t selectedAd = 0;

  // The launch's instance (see the contract); create() is the same call.
  static Networking* getInstance();
  static Networking* create();
  // Reads the device's answers and serverLink; gs::Services makes the one instance.
  Networking();
  bool init() { return true; }

  // Once per launch, from the loader's start routine: counts the session, stamps the session
  // start and sends the session-activity and current-status records.
  void SetGameStatus();
  void sendUserActivity(const std::string& activityName);
  void sendUnPaidUserCurrentStatus();
  // Flags are 0 or 1.
  void sendUserAdStatus(int request_sent, int adload_complete, int adload_failed, int ad_show,
                        int ad_cross, int ad_click, int adshow_complete, const std::string& source,
                        bool isRewardedAd);
  void sendUserCrossPromoAdStatus(int ad_start, int ad_closed, int adshow_complete,
                                  int install_clicked, int store_open, int game_open,
                                  const std::string& source);
  void send_unpaid_user_battle_status(int p_attempt, int p_win, int p_loose);

  // Builds and starts one request (see the contract); returns at once.
  void sendDataToServer(const std::string& tableName, const std::string& udid,
                        const std::string& allDataString);

  // Where a report's result lines go.
  enum class ResultLines {
    Logger,  // Morvik::Logger debug lines (silent unless its level has Debug)
    Engine,  // the engine's log, always (the player statistics send this way)
  };
  // The request form shared by every sender: `link` is the sender's serverLink.
  static void SendReport(const std::string& link, const std::string& tableName,
                         const std::string& udid, const std::string& allDataString,
                         ResultLines lines, const char* sender);
  // Completion of one report (HTTP worker thread): logs only.
  static void GetLoginResponseCallback(const plat::HttpResponse& response,
                                       const std::string& tableName, bool resultLines,
                                       const char* sender);

  // The setting server_url, ending in "/", then "megastompapp/"; "" when the setting is empty.
  static std::string ServerLinkFromSettings();

 private:
  // What the device answers, read once when the instance is made: some answers read
  // files, and a report must not touch the disk on the game thread.
  struct DeviceFacts {
    std::string udid, os, model, cpu, language, version;
  };
  DeviceFacts device_;
};

}  // namespace Morvik
