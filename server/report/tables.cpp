// The report tables the game sends: each table's keys in the order the game writes them.
#include <string_view>
#include <vector>

#include "server/report/report.h"

namespace gds {

namespace {

// ParseReport compares these names exactly, case included. A name misspelt in integerKeys raises
// no error; its field merely goes without the integer check. A spec that leaves out sourceKeys and
// timeKeys has them empty, which ParseReport reads as none required, and it then refuses such keys
// as unknown.
std::vector<TableSpec> BuildTables() {
  std::vector<TableSpec> t;
  // "data" is not an integer key, so it may hold any UTF-8 text within maxValueBytes, even none.
  t.push_back({
      .name = "send_unpaid_user_session_activity",
      .keys = {"numberOfSessionPlayed", "data"},
      .integerKeys = {"numberOfSessionPlayed"},
  });
  // Play_Start_Date is free text here but an integer in the progression table below, and domain_id
  // is lower case here but Domain_Id there, so entries cannot be copied between tables unchecked.
  t.push_back({
      .name = "send_unpaid_user_current_status",
      .keys = {"Play_Start_Date", "Last_Played", "Total_Sessions", "Last_Purchase_Time",
               "Last_Purchase_Item", "Last_Purchase_Price", "User_Level", "User_Coins",
               "User_Foods", "User_Bucks", "User_Energy", "Country", "Language", "Currency",
               "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "domain_id"},
      .integerKeys = {"Last_Played", "Total_Sessions", "User_Level", "User_Coins", "User_Foods",
                      "User_Bucks", "User_Energy", "c3", "c4", "c8", "domain_id"},
  });
  t.push_back({
      .name = "send_unpaid_user_playerprogression_status",
      .keys = {"Event_Id", "Session_Id", "Os_Version", "Country", "Language",
               "Current_App_Version", "Session_Time", "Play_Time", "Domain_Id", "Event_Name",
               "Play_Start_Date"},
      .integerKeys = {"Event_Id", "Session_Id", "Session_Time", "Play_Time", "Domain_Id",
                      "Play_Start_Date"},
  });
  // Rewarded and interstitial ads share one table; "c3" tells them apart ("rw" / "int").
  t.push_back({
      .name = "rewarded_ad_status",
      .keys = {"adid", "total_session", "total_ad_show", "request_sent", "adload_complete",
               "adload_failed", "ad_show", "ad_cross", "ad_click", "adshow_complete", "country",
               "os_version", "user_bucks", "user_coins", "user_foods", "user_level", "c1", "c2",
               "c3", "c5"},
      .integerKeys = {"adid", "total_session", "total_ad_show", "request_sent",
                      "adload_complete", "adload_failed", "ad_show", "ad_cross", "ad_click",
                      "adshow_complete", "user_bucks", "user_coins", "user_foods", "user_level",
                      "c1", "c2", "c5", "request_sent_timestamp", "adload_complete_timestamp",
                      "ad_show_timestamp", "ad_cross_timestamp", "ad_click_timestamp",
                      "adshow_complete_timestamp"},
      .sourceKeys = {"adrequest_source", "adshow_source", "0"},
      .timeKeys = {"request_sent_timestamp", "adload_complete_timestamp", "ad_show_timestamp",
                   "ad_cross_timestamp", "ad_click_timestamp", "adshow_complete_timestamp"},
  });
  // A full request has 24 pairs: the 21 keys, one source key, one time key and the udid. The time
  // keys are repeated in integerKeys because being in timeKeys does not make ParseReport check
  // their values. Here c1 and c2 are text, while the rewarded table has them as integers.
  t.push_back({
      .name = "cross_promo_ad_status",
      .keys = {"adid", "total_session", "total_ad_show", "ad_start", "ad_closed",
               "adshow_complete", "install_clicked", "store_open", "game_open", "country",
               "Language", "os_version", "appversion", "user_bucks", "user_coins", "user_foods",
               "user_level", "c1", "c2", "c3", "c5"},
      .integerKeys = {"adid", "total_session", "total_ad_show", "ad_start", "ad_closed",
                      "adshow_complete", "install_clicked", "store_open", "game_open",
                      "user_bucks", "user_coins", "user_foods", "user_level", "c5",
                      "ad_start_timestamp", "ad_closed_timestamp", "adshow_complete_timestamp",
                      "install_clicked_timestamp"},
      .sourceKeys = {"ad_start_source", "adshow_complete_source", "0"},
      .timeKeys = {"ad_start_timestamp", "ad_closed_timestamp", "adshow_complete_timestamp",
                   "install_clicked_timestamp"},
  });
  // None of c1 to c9 is checked as an integer here; the other 11 keys are.
  t.push_back({
      .name = "send_unpaid_user_battle_status",
      .keys = {"Battle_Id", "Attempt", "Loose", "Win", "Total_Sessions", "User_Bucks",
               "User_Coins", "User_Energy", "User_Foods", "User_Level", "c1", "c2", "c3", "c4",
               "c5", "c6", "c7", "c8", "c9", "Domain_Id"},
      .integerKeys = {"Battle_Id", "Attempt", "Loose", "Win", "Total_Sessions", "User_Bucks",
                      "User_Coins", "User_Energy", "User_Foods", "User_Level", "Domain_Id"},
  });
  return t;
}

}  // namespace

// The span stays valid for the program's life, as the vector behind it is not changed once built.
std::span<const TableSpec> Tables() {
  // A local static is initialized once even when several threads make the first call together, so
  // callers need no lock.
  static const std::vector<TableSpec> tables = BuildTables();
  return tables;
}

// The pointer leads into the static list, so callers may keep it but must not free it. Null means
// no exact match, which ParseReport turns into UnknownTable.
const TableSpec* FindTable(std::string_view name) {
  for (const TableSpec& t : Tables()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace gds
