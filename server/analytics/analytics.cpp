/*
 * Turns the rows a Store answers into dashboard series and funnels, keeping no state between
 * calls. The functions that read the Store share one shape: collect rows into an ordered map, add
 * up, then write out a list. The per-day series walk the range day by day in that last step, so a
 * day without rows still gets an entry. The live counts go through a callback instead of the
 * Store.
 */
#include "server/analytics/analytics.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

namespace gds::analytics {
namespace {

// from_chars writes v only on success, so text without a leading number, or with one too large,
// gives day 0.
int64_t ParseDay(const std::string& text) {
  int64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// udid -> install day, over every report up to range.lastDay.
std::unordered_map<std::string, int64_t> InstallDays(Store& store, int64_t lastDay) {
  // Row order does not matter: emplace keeps the first day seen for a udid and min lowers it
  // later, so days 9, 5, 7 end as 5.
  std::unordered_map<std::string, int64_t> first;
  for (const UdidDay& ud : store.ActiveDays({.firstDay = INT64_MIN, .lastDay = lastDay})) {
    auto [it, inserted] = first.emplace(ud.udid, ud.day);
    if (!inserted) it->second = std::min(it->second, ud.day);
  }
  return first;
}

std::vector<GroupRow> GroupBy(Store& store, std::string_view table,
                              std::initializer_list<const char*> keys, std::string_view valueKey,
                              DayRange range, bool byDay) {
  std::vector<std::string> k(keys.begin(), keys.end());
  return store.Group(table, k, valueKey, range, byDay);
}

}  // namespace

std::vector<DayCount> InstallsPerDay(Store& store, DayRange range) {
  std::map<int64_t, int64_t> perDay;
  // InstallDays already stops at range.lastDay, so only the lower bound is left to test.
  for (const auto& [udid, day] : InstallDays(store, range.lastDay)) {
    if (day >= range.firstDay) ++perDay[day];
  }
  std::vector<DayCount> out;
  for (int64_t d = range.firstDay; d <= range.lastDay; ++d) {
    auto it = perDay.find(d);
    out.push_back({.day = d, .count = it == perDay.end() ? 0 : it->second});
  }
  return out;
}

std::vector<RetentionRow> Retention(Store& store, DayRange cohorts, int64_t today) {
  // No cohort needs activity beyond its last day plus the largest n, nor after today. Cohorts 100
  // to 110 with today at 120 read up to min(120, 140) = 120.
  const int64_t lastActive = std::min(today, cohorts.lastDay + kRetentionDays.back());
  std::unordered_map<std::string, int64_t> install = InstallDays(store, lastActive);
  std::map<int64_t, int64_t> cohortSize;
  for (const auto& [udid, day] : install) {
    if (day >= cohorts.firstDay && day <= cohorts.lastDay) ++cohortSize[day];
  }
  // (cohort day, n index) -> players of that cohort active on cohort day + n.
  std::map<std::pair<int64_t, size_t>, int64_t> retained;
  // The smallest n is 1, so the day after the first cohort day is the earliest that can count.
  for (const UdidDay& ud :
       store.ActiveDays({.firstDay = cohorts.firstDay + 1, .lastDay = lastActive})) {
    // With the store unchanged between the two reads, at finds every udid: InstallDays used the
    // same upper bound and no lower one. Give the reads different upper bounds and it could throw.
    const int64_t c = install.at(ud.udid);
    if (c < cohorts.firstDay || c > cohorts.lastDay) continue;
    for (size_t i = 0; i < kRetentionDays.size(); ++i) {
      if (ud.day - c == kRetentionDays[i]) ++retained[{c, i}];
    }
  }
  std::vector<RetentionRow> out;
  for (int64_t c = cohorts.firstDay; c <= cohorts.lastDay; ++c) {
    RetentionRow row{.cohortDay = c};
    auto size = cohortSize.find(c);
    row.cohort = size == cohortSize.end() ? 0 : size->second;
    for (size_t i = 0; i < kRetentionDays.size(); ++i) {
      // Skipping leaves both optionals empty and keeps a zero cohort out of the division. With
      // today at 120, cohort 100 gets values for n = 1 and 7, but not for 30.
      if (c + kRetentionDays[i] > today || row.cohort == 0) continue;
      auto r = retained.find({c, i});
      const int64_t n = r == retained.end() ? 0 : r->second;
      row.retained[i] = n;
      row.rate[i] = static_cast<double>(n) / static_cast<double>(row.cohort);
    }
    out.push_back(row);
  }
  return out;
}

Progression ProgressionFunnel(Store& store, DayRange range) {
  std::map<std::string, int64_t> players;
  for (const GroupRow& row : GroupBy(store, kProgressionTable, {"Event_Name"}, "", range, false)) {
    players[row.values.at(0)] = row.udids;
  }
  // Steps are looked up by exact name, so the lists keep their order and length whatever the store
  // holds.
  auto step = [&players](std::string name) {
    auto it = players.find(name);
    return FunnelStep{.name = name, .players = it == players.end() ? 0 : it->second};
  };
  Progression out;
  out.main.push_back(step("first_open"));
  out.main.push_back(step("first_battle_start"));
  for (int i = 1; i <= 30; ++i) out.main.push_back(step("battle_complete_" + std::to_string(i)));
  for (int i = 1; i <= 5; ++i) {
    out.defence.push_back(step("daze_defence_battle_complete_" + std::to_string(i)));
  }
  return out;
}

std::vector<AdFunnelRow> AdFunnel(Store& store, DayRange range) {
  std::map<std::pair<std::string, std::string>, AdFunnelRow> rows;
  // The key order fixes the indexes used below: 0 is the placement, 1 to 3 the possible sources, 4
  // to 8 the flags. A key inserted in the middle shifts the later ones.
  const auto groups = GroupBy(store, kAdTable,
                              {"c3", "adrequest_source", "adshow_source", "0", "request_sent",
                               "adload_complete", "adload_failed", "ad_show", "adshow_complete"},
                              "", range, false);
  for (const GroupRow& g : groups) {
    const std::string& placement = g.values.at(0);
    std::string source;
    for (size_t i = 1; i <= 3 && source.empty(); ++i) source = g.values.at(i);
    // Groups that differ only in flags, or in which key held the source, land on the same row,
    // hence the sums.
    AdFunnelRow& row = rows[{placement, source}];
    row.placement = placement;
    row.source = source;
    // Reports in a group share its values, so 5 reports with request_sent at 1 add 5 requests.
    auto on = [&g](size_t i) { return g.values.at(i) == "1" ? g.reports : 0; };
    row.requests += on(4);
    row.loads += on(5);
    row.failedLoads += on(6);
    row.shows += on(7);
    row.completes += on(8);
  }
  std::vector<AdFunnelRow> out;
  for (auto& [key, row] : rows) {
    const int64_t tries = row.loads + row.failedLoads;
    if (tries > 0) row.fillRate = static_cast<double>(row.loads) / static_cast<double>(tries);
    out.push_back(row);
  }
  return out;
}

std::vector<CrossPromoRow> CrossPromoFunnel(Store& store, DayRange range) {
  std::map<std::string, CrossPromoRow> rows;
  const auto groups = GroupBy(
      store, kCrossPromoTable,
      {"c1", "ad_start", "adshow_complete", "install_clicked", "store_open", "game_open"}, "",
      range, false);
  for (const GroupRow& g : groups) {
    // A game's groups differ only in their flags and add up in one row; the map leaves the games
    // sorted.
    CrossPromoRow& row = rows[g.values.at(0)];
    row.game = g.values.at(0);
    auto on = [&g](size_t i) { return g.values.at(i) == "1" ? g.reports : 0; };
    row.starts += on(1);
    row.completes += on(2);
    row.installClicks += on(3);
    row.storeOpens += on(4);
    row.gameOpens += on(5);
  }
  std::vector<CrossPromoRow> out;
  for (auto& [game, row] : rows) out.push_back(row);
  return out;
}

std::vector<SessionDay> SessionsPerDay(Store& store, DayRange range) {
  std::map<int64_t, SessionDay> days;
  for (const GroupRow& g : GroupBy(store, kCurrentStatusTable, {}, "", range, true)) {
    const int64_t d = ParseDay(g.values.back());
    // Without keys a group is a whole day, so plain assignment is enough here.
    days[d] = {.day = d, .sessions = g.reports, .players = g.udids};
  }
  std::vector<SessionDay> out;
  for (int64_t d = range.firstDay; d <= range.lastDay; ++d) {
    auto it = days.find(d);
    out.push_back(it == days.end() ? SessionDay{.day = d} : it->second);
  }
  return out;
}

std::vector<PlayTimeDay> PlayTimePerDay(Store& store, DayRange range) {
  std::map<int64_t, PlayTimeDay> days;
  for (const GroupRow& g : GroupBy(store, kProgressionTable, {"udid"}, "Play_Time", range, true)) {
    if (g.values.at(0).empty()) continue;  // reports without a player are no one's play
    const int64_t d = ParseDay(g.values.back());
    PlayTimeDay& day = days[d];
    day.day = d;
    // Each group is one player on one day, and Play_Time is a running total, so only the largest
    // value counts: maxima of 100 and 300 give total 400, 2 players and 200 each.
    day.total += g.max;
    day.players += 1;
  }
  std::vector<PlayTimeDay> out;
  for (int64_t d = range.firstDay; d <= range.lastDay; ++d) {
    auto it = days.find(d);
    PlayTimeDay day = it == days.end() ? PlayTimeDay{.day = d} : it->second;
    if (day.players > 0) {
      day.perPlayer = static_cast<double>(day.total) / static_cast<double>(day.players);
    }
    out.push_back(day);
  }
  return out;
}

Live LiveCounts(const std::function<Counts(int64_t sinceUtc)>& counts, int64_t nowUtc) {
  // The windows overlap: the hour includes the minute, and the day includes both.
  return {.minute = counts(nowUtc - 60),
          .hour = counts(nowUtc - 3600),
          .day = counts(nowUtc - kDaySeconds)};
}

}  // namespace gds::analytics
