// ParseReport over every table the game sends: the records as the game writes them are taken
// whole, and each way a request can be wrong is refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/report/report.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The game's encoding: unreserved bytes stay, every other byte is %XX in upper-case hex.
std::string Encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned: a negative char would make the shift below index outside the hex
  // table.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low half: the byte 0xC3 becomes %C3, so "ü" is written as %C3%BC.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Keys are written as they are and only values are encoded, so a key passed here must not need
// escaping. udid always comes first, which the "no udid" case relies on when it cuts the front
// off.
std::string Query(const std::string& udid, const Pairs& pairs) {
  std::string q = "udid=" + Encode(udid);
  for (const auto& [k, v] : pairs) q += "&" + k + "=" + Encode(v);
  return q;
}

struct GameRecord {
  std::string table;
  Pairs pairs;
};

// One record of each table, keys in the order the game writes them.
std::vector<GameRecord> GameRecords() {
  // Holds only unreserved characters, so Encode leaves it unchanged.
  const std::string data =
      "Session_Start_Time-quillbarn-1798236000-itiw-Last_Played-quillbarn-1798236012-itiw-"
      "WelcomeOkTap-quillbarn-13-itiw-userLevel-quillbarn-1-itiw-User_Coins-quillbarn-0-itiw-"
      "User_Foods-quillbarn-0-itiw-User_Bucks-quillbarn-0-itiw-User_DomainId-quillbarn-3-itiw-"
      "country-quillbarn-US-itiw-currentAppVersion-quillbarn-1.0.0-itiw-AdsImpression-"
      "quillbarn-0";
  // Seven records cover six tables, since rewarded_ad_status appears twice with different source
  // and time keys. Position matters: a later test takes index 3 as its ad record, and two tests
  // take the last one as their battle record. Insert new records between those, after index 3.
  return {
      {"send_unpaid_user_session_activity", {{"numberOfSessionPlayed", "1"}, {"data", data}}},
      {"send_unpaid_user_current_status",
       {{"Play_Start_Date", "1798236000"}, {"Last_Played", "1798236012"},
        {"Total_Sessions", "1"}, {"Last_Purchase_Time", "0"}, {"Last_Purchase_Item", "0"},
        {"Last_Purchase_Price", "0"}, {"User_Level", "1"}, {"User_Coins", "0"},
        {"User_Foods", "0"}, {"User_Bucks", "0"}, {"User_Energy", "0"}, {"Country", "US"},
        {"Language", "English"}, {"Currency", "0"}, {"c1", "0"}, {"c2", "0"}, {"c3", "0"},
        {"c4", "0"}, {"c5", "Pixel 7"}, {"c6", "Linux 6.1"}, {"c7", "1.0.0"}, {"c8", "0"},
        {"c9", "x86_64"}, {"domain_id", "3"}}},
      {"send_unpaid_user_playerprogression_status",
       {{"Event_Id", "1"}, {"Session_Id", "1"}, {"Os_Version", "Linux 6.1"}, {"Country", "US"},
        {"Language", "English"}, {"Current_App_Version", "1.0.0"}, {"Session_Time", "0"},
        {"Play_Time", "0"}, {"Domain_Id", "3"}, {"Event_Name", "first_open"},
        {"Play_Start_Date", "1798236000"}}},
      // Rewarded request: the named source key and the request time.
      {"rewarded_ad_status",
       {{"adid", "1"}, {"total_session", "1"}, {"total_ad_show", "0"}, {"request_sent", "1"},
        {"adload_complete", "0"}, {"adload_failed", "0"}, {"ad_show", "0"}, {"ad_cross", "0"},
        {"ad_click", "0"}, {"adshow_complete", "0"}, {"country", "US"},
        {"adrequest_source", "double_coins"}, {"os_version", "Linux 6.1"}, {"user_bucks", "0"},
        {"user_coins", "0"}, {"user_foods", "0"}, {"user_level", "4"},
        {"request_sent_timestamp", "37"}, {"c1", "0"}, {"c2", "3"}, {"c3", "rw"}, {"c5", "3"}}},
      // Interstitial load: the pair whose key is "0".
      {"rewarded_ad_status",
       {{"adid", "100001"}, {"total_session", "2"}, {"total_ad_show", "1"},
        {"request_sent", "0"}, {"adload_complete", "1"}, {"adload_failed", "0"},
        {"ad_show", "0"}, {"ad_cross", "0"}, {"ad_click", "0"}, {"adshow_complete", "0"},
        {"country", ""}, {"0", "level_end"}, {"os_version", "Linux 6.1"}, {"user_bucks", "0"},
        {"user_coins", "0"}, {"user_foods", "0"}, {"user_level", "4"},
        {"adload_complete_timestamp", "-2"}, {"c1", "1"}, {"c2", "3"}, {"c3", "int"},
        {"c5", "3"}}},
      {"cross_promo_ad_status",
       {{"adid", "1"}, {"total_session", "1"}, {"total_ad_show", "0"}, {"ad_start", "0"},
        {"ad_closed", "0"}, {"adshow_complete", "1"}, {"install_clicked", "0"},
        {"store_open", "0"}, {"game_open", "0"}, {"country", "US"}, {"Language", "English"},
        {"adshow_complete_source", "revive"}, {"os_version", "Linux 6.1"},
        {"appversion", "1.0.0"}, {"user_bucks", "0"}, {"user_coins", "0"}, {"user_foods", "0"},
        {"user_level", "2"}, {"adshow_complete_timestamp", "90"}, {"c1", "com.example.pop"},
        {"c2", "puzzle"}, {"c3", "video"}, {"c5", "3"}}},
      {"send_unpaid_user_battle_status",
       {{"Battle_Id", "2"}, {"Attempt", "1"}, {"Loose", "0"}, {"Win", "1"},
        {"Total_Sessions", "1"}, {"User_Bucks", "0"}, {"User_Coins", "0"},
        {"User_Energy", "0"}, {"User_Foods", "0"}, {"User_Level", "2"}, {"c1", "1.0.0"},
        {"c2", ""}, {"c3", ""}, {"c4", "1798236000"}, {"c5", ""}, {"c6", ""}, {"c7", ""},
        {"c8", ""}, {"c9", "x86_64"}, {"Domain_Id", "3"}}},
  };
}

TEST(ReportParse, EveryTableTakesTheGamesRecordWhole) {
  std::set<std::string> covered;
  for (const GameRecord& rec : GameRecords()) {
    SCOPED_TRACE(rec.table);
    covered.insert(rec.table);
    const gds::ParseResult r = gds::ParseReport(rec.table, Query("dev-1", rec.pairs), 1798236100);
    ASSERT_TRUE(r.report.has_value()) << r.detail;
    EXPECT_EQ(r.report->table, rec.table);
    EXPECT_EQ(r.report->udid, "dev-1");
    EXPECT_EQ(r.report->receivedUtc, 1798236100);
    // The fields must come back in the order sent, with the same text, and without udid.
    std::vector<gds::Field> want;
    for (const auto& [k, v] : rec.pairs) want.push_back({k, v});
    EXPECT_EQ(r.report->fields, want);
  }
  // A table added to the parser without a record in GameRecords() fails here.
  for (const gds::TableSpec& t : gds::Tables()) EXPECT_TRUE(covered.contains(std::string(t.name)));
}

// Every source and time key of the ad tables is taken, one of each.
TEST(ReportParse, AdTablesTakeEachSourceAndTimeKey) {
  for (const GameRecord& rec : GameRecords()) {
    const gds::TableSpec* spec = gds::FindTable(rec.table);
    ASSERT_NE(spec, nullptr);
    // Tables without source keys have nothing to swap.
    if (spec->sourceKeys.empty()) continue;
    // Each source key is tried with each time key, because a record must carry exactly one of both
    // kinds.
    for (std::string_view source : spec->sourceKeys) {
      for (std::string_view time : spec->timeKeys) {
        Pairs pairs;
        // The pair is copied, so renaming k leaves the record intact for the next combination.
        for (auto [k, v] : rec.pairs) {
          // The key is renamed in place, keeping its position and value. For the first ad record,
          // adrequest_source may become "0" while its value stays double_coins.
          if (std::find(spec->sourceKeys.begin(), spec->sourceKeys.end(), k) !=
              spec->sourceKeys.end()) {
            k = std::string(source);
          } else if (std::find(spec->timeKeys.begin(), spec->timeKeys.end(), k) !=
                     spec->timeKeys.end()) {
            k = std::string(time);
          }
          pairs.emplace_back(k, v);
        }
        const gds::ParseResult r = gds::ParseReport(rec.table, Query("u", pairs), 0);
        EXPECT_TRUE(r.report.has_value()) << rec.table << " " << source << " " << time << ": "
                                          << r.detail;
      }
    }
  }
}

// One change to a good record, and the reason it must be refused for.
struct BadCase {
  const char* name;
  std::string table;
  std::string query;
  gds::RejectReason reason;
};

// The three helpers take the pairs by value, so the good record they start from can be reused by
// every case.
Pairs Without(Pairs pairs, const std::string& key) {
  std::erase_if(pairs, [&](const auto& p) { return p.first == key; });
  return pairs;
}
// Changes the value in place. A key that is not there is not added, and the record would then stay
// good.
Pairs With(Pairs pairs, const std::string& key, const std::string& value) {
  for (auto& p : pairs) {
    if (p.first == key) p.second = value;
  }
  return pairs;
}
// Appends without looking for the key, so adding one that is present makes a duplicate on purpose.
Pairs Plus(Pairs pairs, const std::string& key, const std::string& value) {
  pairs.emplace_back(key, value);
  return pairs;
}

TEST(ReportParse, RefusesEachWayToBeBad) {
  using R = gds::RejectReason;
  const std::vector<GameRecord> recs = GameRecords();
  // Most cases break the battle record, which has many integer fields and also free text ones such
  // as c2.
  const std::string battle = recs.back().table;
  const Pairs b = recs.back().pairs;
  // The rewarded request record: its table needs exactly one source key and one time key, which
  // the battle table does not have.
  const std::string ad = recs[3].table;
  const Pairs a = recs[3].pairs;
  // Cases that append to this string add a second pair or lengthen the last value; those built
  // with Without or With change the record before it is encoded.
  const std::string good = Query("u1", b);
  // The too-long cases are built one byte over these limits, so they follow the defaults if those
  // change.
  const gds::ReportLimits limits;
  // Several cases hold two errors and so fix which reason is reported. Replacing Win by win leaves
  // one key missing and one unknown, and must give UnknownField. An unknown key with a cut escape
  // gives BadEncoding, a second c2 holding %G1 gives BadEncoding and not DuplicateField, and an
  // overlong unknown key gives TooLong. Keep this order of precedence when changing the parser,
  // since the server counts refusals by reason.
  const std::vector<BadCase> cases = {
      {"unknown table", "send_unpaid_user_nothing", good, R::UnknownTable},
      {"table name differs in case", "Send_Unpaid_User_Battle_Status", good, R::UnknownTable},
      {"no udid", battle, Query("u1", b).substr(std::string("udid=u1&").size()), R::MissingField},
      {"empty udid", battle, Query("", b), R::MissingField},
      {"udid twice", battle, good + "&udid=u2", R::DuplicateField},
      {"a key missing", battle, Query("u1", Without(b, "Win")), R::MissingField},
      {"a key twice", battle, good + "&Win=1", R::DuplicateField},
      {"an unknown key", battle, good + "&Extra=1", R::UnknownField},
      {"a key in another case", battle, Query("u1", Plus(Without(b, "Win"), "win", "1")),
       R::UnknownField},
      {"another table's key", battle, good + "&adid=1", R::UnknownField},
      {"no source key", ad, Query("u1", Without(a, "adrequest_source")), R::MissingField},
      {"two source keys", ad, Query("u1", Plus(a, "0", "x")), R::DuplicateField},
      {"no time key", ad, Query("u1", Without(a, "request_sent_timestamp")), R::MissingField},
      {"two time keys", ad, Query("u1", Plus(a, "ad_show_timestamp", "1")), R::DuplicateField},
      {"a cross-promotion source key on the ad table", ad,
       Query("u1", Plus(Without(a, "adrequest_source"), "ad_start_source", "x")),
       R::UnknownField},
      {"integer with letters", battle, Query("u1", With(b, "Win", "1a")), R::BadValue},
      {"empty integer", battle, Query("u1", With(b, "Win", "")), R::BadValue},
      {"integer with a plus", battle, Query("u1", With(b, "Win", "+1")), R::BadValue},
      {"integer past 64 bits", battle, Query("u1", With(b, "Win", "99999999999999999999")),
       R::BadValue},
      {"a time that is not an integer", ad, Query("u1", With(a, "request_sent_timestamp", "1.5")),
       R::BadValue},
      {"value too long", battle, Query("u1", With(b, "c2", std::string(limits.maxValueBytes + 1, 'x'))),
       R::TooLong},
      {"udid too long", battle, Query(std::string(limits.maxUdidBytes + 1, 'u'), b), R::TooLong},
      {"key too long", battle, good + "&" + std::string(limits.maxKeyBytes + 1, 'k') + "=1",
       R::TooLong},
      {"query too long", battle, good + "&c2=" + std::string(limits.maxQueryBytes, 'x'),
       R::TooLong},
      {"escape cut short", battle, good + "&Extra=%4", R::BadEncoding},
      {"escape at the very end", battle, good + "%", R::BadEncoding},
      {"escape not hex", battle, Query("u1", b) + "&c2=%G1", R::BadEncoding},
      {"bytes not UTF-8", battle, Query("u1", With(b, "c2", "\xC3")), R::BadEncoding},
      {"an overlong UTF-8 form", battle, Query("u1", With(b, "c2", "\xC0\xAF")), R::BadEncoding},
      {"a UTF-8 surrogate", battle, Query("u1", With(b, "c2", "\xED\xA0\x80")), R::BadEncoding},
      {"a pair without '='", battle, good + "&Extra", R::BadEncoding},
      {"an empty pair", battle, good + "&&", R::BadEncoding},
  };
  // Among the values, "+1" travels as %2B1 and is refused only after decoding, and twenty nines
  // exceed the largest signed 64-bit integer, which has 19 digits. The byte C3 opens a two-byte
  // character that never ends, C0 AF is a two-byte spelling of "/", and ED A0 80 would be U+D800.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No limits are passed, so the parser's defaults apply.
    const gds::ParseResult r = gds::ParseReport(c.table, c.query, 0);
    EXPECT_FALSE(r.report.has_value());
    // Comparing names makes a failure print readable reasons instead of enum numbers.
    EXPECT_EQ(gds::ReasonName(r.reason), gds::ReasonName(c.reason)) << r.detail;
    // Every refusal must also carry a text that explains it.
    EXPECT_FALSE(r.detail.empty());
  }
}

// Values that hold the separators, blanks and non-ASCII text decode whole, from escapes of
// either case; '+' stays a plus.
TEST(ReportParse, ValuesDecodeWhole) {
  struct Case {
    const char* name;
    std::string raw;    // as it appears on the wire
    std::string value;  // what must be stored
  };
  const std::vector<Case> cases = {
      {"ampersand, equals, hash", Encode("a&b=c#d"), "a&b=c#d"},
      {"space and percent", Encode("50% off now"), "50% off now"},
      {"non-ASCII", Encode("Zürich 東京 🦖"), "Zürich 東京 🦖"},
      {"lower-case escapes", "%c3%bc%26%3d", "ü&="},
      {"mixed-case escapes", "%C3%bC%2b", "ü+"},
      {"a plus is a plus", "1+1", "1+1"},
      {"an empty value", "", ""},
  };
  // The battle record again, for its c5 field: it takes free text and may be empty, where an
  // integer field such as Win refuses an empty value.
  const GameRecord rec = GameRecords().back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The udid holds separators as well, so it must go through the same decoding as the values.
    std::string q = "udid=" + Encode("dev &=#1");
    // Only c5 is inserted as raw text, so that a case can choose its own spelling of the escapes;
    // Encode would always write upper-case hex.
    for (const auto& [k, v] : rec.pairs) q += "&" + k + "=" + (k == "c5" ? c.raw : Encode(v));
    const gds::ParseResult r = gds::ParseReport(rec.table, q, 0);
    ASSERT_TRUE(r.report.has_value()) << r.detail;
    EXPECT_EQ(r.report->udid, "dev &=#1");
    // Comparing with an optional tells an empty value apart from a missing field, which matters
    // for the last case.
    EXPECT_EQ(r.report->Get("c5"), std::optional<std::string_view>(c.value));
  }
  // 0x41 is "A" and 0x4A is "J", with the hex digit accepted in either case.
  EXPECT_EQ(gds::PercentDecode("%41%4a%4A"), std::optional<std::string>("AJJ"));
  // A bad escape fails the whole text; it is not passed through as plain characters.
  EXPECT_EQ(gds::PercentDecode("%zz"), std::nullopt);
}

}  // namespace
