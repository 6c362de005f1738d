// server/analytics: the dashboard's figures, computed from what a Store answers.
//
// Contract
// - Every function reads the store only through ActiveDays, Group and CountsSince-like sources
//   and writes nothing; the caller guards the store (GuardedStore::With). Days are UTC calendar
//   days (floor(utc / 86400)); `range` is inclusive and must be finite for the per-day series.
// - InstallsPerDay: a player's install day is the first day any report of theirs came (history
//   before the range counts, so a returning player is not a new install). One entry per day of
//   the range, zero days included.
// - Retention: one row per cohort day c of the range: the players whose install day is c, and
//   for n in 1, 7, 30 how many of them are active on day c+n (any report that day) and that
//   over the cohort's size. A day c+n after `today`, or an empty cohort, has no value
//   (nullopt), never 0.
// - ProgressionFunnel: distinct players per step, in order: first_open, first_battle_start,
//   battle_complete_1 .. battle_complete_30 (the "main" list), and
//   daze_defence_battle_complete_1 .. 5 (the "defence" list); the Event_Name of the progression
//   table. Steps nobody reached are 0.
// - AdFunnel: reports of the ad-status table per placement (c3: "rw", "int") and source (the
//   value of whichever source key the report carries: adrequest_source, adshow_source or "0"):
//   requests (request_sent=1), loads (adload_complete=1), failed loads (adload_failed=1),
//   shows (ad_show=1), completes (adshow_complete=1); fill rate = loads / (loads + failed
//   loads), no value when both are 0. Rows sorted by placement, then source.
// - CrossPromoFunnel: reports of the cross-promotion table per promoted game (c1): start,
//   complete (adshow_complete), install_clicked, store_open, game_open.
// - SessionsPerDay: a current-status report is one launch; per day of the range the launches
//   and the distinct players who launched.
// - PlayTimePerDay: Play_Time is the player's total play time as the game counts it; per day
//   the sum over the players seen that day of each one's largest Play_Time that day, the number
//   of those players, and the average per player (that sum / players; no value without any).
// - Live: accepted per table and rejected per reason in the last minute, hour and day (the
//   counts source includes what is still queued for the store).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.h"

namespace gds::analytics {

inline constexpr int64_t kDaySeconds = 86400;
inline constexpr int64_t DayOf(int64_t utc) {
  return utc >= 0 ? utc / kDaySeconds : -((-utc + kDaySeconds - 1) / kDaySeconds);
}

inline constexpr const char* kProgressionTable = "send_unpaid_user_playerprogression_status";
inline constexpr const char* kAdTable = "rewarded_ad_status";
inline constexpr const char* kCrossPromoTable = "cross_promo_ad_status";
inline constexpr const char* kCurrentStatusTable = "send_unpaid_user_current_status";

struct DayCount {
  int64_t day = 0;
  int64_t count = 0;
  bool operator==(const DayCount&) const = default;
};
std::vector<DayCount> InstallsPerDay(Store& store, DayRange range);

inline constexpr std::array<int, 3> kRetentionDays = {1, 7, 30};
struct RetentionRow {
  int64_t cohortDay = 0;
  int64_t cohort = 0;
  std::array<std::optional<int64_t>, 3> retained;  // per kRetentionDays
  std::array<std::optional<double>, 3> rate;
  bool operator==(const RetentionRow&) const = default;
};
std::vector<RetentionRow> Retention(Store& store, DayRange cohorts, int64_t today);

struct FunnelStep {
  std::string name;
  int64_t players = 0;
  bool operator==(const FunnelStep&) const = default;
};
struct Progression {
  std::vector<FunnelStep> main;
  std::vector<FunnelStep> defence;
};
Progression ProgressionFunnel(Store& store, DayRange range);

struct AdFunnelRow {
  std::string placement;
  std::string source;
  int64_t requests = 0;
  int64_t loads = 0;
  int64_t failedLoads = 0;
  int64_t shows = 0;
  int64_t completes = 0;
  std::optional<double> fillRate;
  bool operator==(const AdFunnelRow&) const = default;
};
std::vector<AdFunnelRow> AdFunnel(Store& store, DayRange range);

struct CrossPromoRow {
  std::string game;
  int64_t starts = 0;
  int64_t completes = 0;
  int64_t installClicks = 0;
  int64_t storeOpens = 0;
  int64_t gameOpens = 0;
  bool operator==(const CrossPromoRow&) const = default;
};
std::vector<CrossPromoRow> CrossPromoFunnel(Store& store, DayRange range);

struct SessionDay {
  int64_t day = 0;
  int64_t sessions = 0;
  int64_t players = 0;
  bool operator==(const SessionDay&) const = default;
};
std::vector<SessionDay> SessionsPerDay(Store& store, DayRange range);

struct PlayTimeDay {
  int64_t day = 0;
  int64_t total = 0;
  int64_t players = 0;
  std::optional<double> perPlayer;
  bool operator==(const PlayTimeDay&) const = default;
};
std::vector<PlayTimeDay> PlayTimePerDay(Store& store, DayRange range);

struct Live {
  Counts minute;
  Counts hour;
  Counts day;
};
Live LiveCounts(const std::function<Counts(int64_t sinceUtc)>& counts, int64_t nowUtc);

}  // namespace gds::analytics
