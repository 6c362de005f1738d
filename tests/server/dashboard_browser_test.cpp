// The dashboard in a real headless Chromium against a real server on loopback: every chart
// draws the points the seeded data holds (read from the DOM after the scripts ran), the page
// without a token asks to sign in, an empty store says "no data yet", and a screenshot of the
// seeded page is saved under the build folder for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "tests/server/dashboard_fixture.h"
#include "tests/support/temp_dir.h"

using dashtest::At;
using dashtest::LoopbackDashboard;

namespace {

constexpr int64_t T = 20200;  // today
constexpr int kDays = 30;     // what the page shows by default

std::string ChromiumPath() {
  if (const char* env = std::getenv("GDS_CHROMIUM"); env && *env) return env;
  return "/usr/bin/chromium";
}

// Runs chromium headless on `url` with `extra` flags and answers what it printed.
std::string RunChromium(const std::string& url, const std::string& extra) {
  TempDir profile("gs-chromium");
  std::string cmd = "timeout 120 '" + ChromiumPath() +
                    "' --headless --disable-gpu --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --user-data-dir='" +
                    profile.path() + "'";
  if (geteuid() == 0) cmd += " --no-sandbox";
  cmd += " " + extra + " '" + url + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    pclose(pipe);
  }
  return out;
}

std::string DumpDom(const std::string& url) {
  return RunChromium(url, "--dump-dom --virtual-time-budget=5000");
}

// canvas id -> its data-points attribute ("" when it has none).
std::map<std::string, std::string> CanvasPoints(const std::string& dom) {
  std::map<std::string, std::string> out;
  static const std::regex canvas("<canvas[^>]*>");
  static const std::regex id("id=\"([^\"]+)\"");
  static const std::regex points("data-points=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), canvas); it != std::sregex_iterator();
       ++it) {
    const std::string tag = it->str();
    std::smatch m;
    if (!std::regex_search(tag, m, id)) continue;
    const std::string name = m[1];
    out[name] = std::regex_search(tag, m, points) ? m[1].str() : "";
  }
  return out;
}

// Thirty days of players: day i installs (i % 4) + 1 players; each opens, starts a battle,
// launches, plays; some come back the next day, the first of each day a week later. Ads and
// cross-promotion in two placements/sources and two games.
std::vector<gds::Report> Month() {
  std::vector<gds::Report> out;
  for (int i = 0; i < kDays; ++i) {
    const int64_t day = T - kDays + 1 + i;
    for (int p = 0; p <= i % 4; ++p) {
      const std::string id = "p" + std::to_string(i) + "_" + std::to_string(p);
      const int64_t t = At(day, 3600 * (p + 1));
      out.push_back(dashtest::Progress(id, t, "first_open", 0));
      out.push_back(dashtest::Progress(id, t + 60, "first_battle_start", 60 + 30 * p));
      for (int b = 1; b <= (i + p) % 12; ++b) {
        out.push_back(dashtest::Progress(id, t + 60 * b, "battle_complete_" + std::to_string(b),
                                         120 * b));
      }
      if (p < 3 && i % 3 == 0) {
        out.push_back(dashtest::Progress(id, t + 900,
                                         "daze_defence_battle_complete_" + std::to_string(p + 1),
                                         900));
      }
      out.push_back(dashtest::Launch(id, t));
      if (p % 2 == 0 || i % 3 == 0) out.push_back(dashtest::Launch(id, At(day + 1, 7200)));
      if (p == 0) out.push_back(dashtest::Launch(id, At(day + 7, 7200)));
      using S = dashtest::AdStep;
      for (S s : {S::Request, S::Load, S::Show, S::Complete}) {
        out.push_back(dashtest::Ad(id, t, "rw", "ShopCoins", s));
      }
      if (p == 0) out.push_back(dashtest::Ad(id, t, "rw", "ShopCoins", S::LoadFailed));
      for (S s : {S::Request, S::Load, S::Show}) out.push_back(dashtest::Ad(id, t, "int", "LevelEnd", s));
      using P = dashtest::PromoStep;
      out.push_back(dashtest::Promo(id, t, "bubblepop", P::Start));
      if (p % 2 == 0) out.push_back(dashtest::Promo(id, t, "bubblepop", P::Complete));
      if (p == 0) out.push_back(dashtest::Promo(id, t, "bubblepop", P::InstallClicked));
      out.push_back(dashtest::Promo(id, t, "novadash", P::Start));
    }
  }
  return out;
}

class DashboardBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(ChromiumPath().c_str(), X_OK) != 0) {
      GTEST_SKIP() << "no Chromium at " << ChromiumPath() << " (set GDS_CHROMIUM)";
    }
  }
  std::unique_ptr<LoopbackDashboard> Serve(const std::vector<gds::Report>& reports) {
    auto store = gds::OpenStore("sqlite:" + dir_.file("browser.sqlite"));
    EXPECT_NE(store, nullptr);
    if (!store) return nullptr;
    EXPECT_TRUE(store->Insert(reports));
    EXPECT_TRUE(store->ReplaceConfig({{"daily_bonus", "50"}, {"ads_enabled", "true"}}));
    EXPECT_TRUE(store->AddRejects("missing_field", 3, At(T, 49990)));
    return std::make_unique<LoopbackDashboard>(std::move(store), At(T, 50000));
  }
  TempDir dir_{"gs-browser"};
};

TEST_F(DashboardBrowser, EveryChartDrawsTheSeededPoints) {
  auto server = Serve(Month());
  ASSERT_NE(server, nullptr);
  const std::string url = server->base() + "/dashboard#token=" + LoopbackDashboard::kToken;
  const auto points = CanvasPoints(DumpDom(url));

  // Retention: every cohort has players; D1 is reached by the 29 cohorts before today, D7 by
  // the 23 a week old, D30 by none of the last thirty days.
  const std::map<std::string, std::string> expected = {
      {"chart-installs", std::to_string(kDays)},
      {"chart-retention", std::to_string((kDays - 1) + (kDays - 7))},
      {"chart-progression", "32"},
      {"chart-defence", "5"},
      {"chart-sessions", std::to_string(2 * kDays)},
      {"chart-playtime", std::to_string(kDays)},
      {"chart-ads", std::to_string(2 * 4)},        // rw·ShopCoins, int·LevelEnd; four steps
      {"chart-crosspromo", std::to_string(2 * 5)},  // two games; five steps
  };
  EXPECT_EQ(points, expected);

  const char* buildDir = std::getenv("GS_TEST_BINARY_DIR");
  const std::filesystem::path shot =
      std::filesystem::path(buildDir ? buildDir : ".") / "dashboard_browser.png";
  std::filesystem::remove(shot);
  RunChromium(url, "--screenshot='" + shot.string() +
                       "' --window-size=1400,1800 --hide-scrollbars --virtual-time-budget=5000");
  ASSERT_TRUE(std::filesystem::exists(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);
  std::printf("dashboard screenshot: %s\n", shot.string().c_str());
}

TEST_F(DashboardBrowser, WithoutATokenThePageAsksToSignInAndDrawsNothing) {
  auto server = Serve(Month());
  ASSERT_NE(server, nullptr);
  for (const std::string fragment : {"", "#token=wrong"}) {
    SCOPED_TRACE(fragment);
    const std::string dom = DumpDom(server->base() + "/dashboard" + fragment);
    ASSERT_NE(dom.find("id=\"signin\""), std::string::npos) << dom.substr(0, 400);
    EXPECT_EQ(dom.find("<main id=\"signin\" class=\"signin\" hidden"), std::string::npos);
    EXPECT_EQ(dom.find("data-points="), std::string::npos);
    EXPECT_EQ(dom.find("ShopCoins"), std::string::npos);
  }
}

// A cohort nobody came back from has a D1 of 0%: that is a figure, not an empty chart.
TEST_F(DashboardBrowser, ARetentionOfZeroIsShownNotTakenForNoData) {
  auto server = Serve({dashtest::Launch("gone", At(T - 1, 100))});
  ASSERT_NE(server, nullptr);
  const std::string dom =
      DumpDom(server->base() + "/dashboard#token=" + LoopbackDashboard::kToken);
  EXPECT_EQ(CanvasPoints(dom).at("chart-retention"), "1");
  static const std::regex retentionBox(
      "<div class=\"chart([^\"]*)\"[^>]*>\\s*<canvas id=\"chart-retention\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(dom, m, retentionBox));
  EXPECT_EQ(m[1].str().find("empty"), std::string::npos) << m[0];
}

TEST_F(DashboardBrowser, AnEmptyStoreSaysNoDataYet) {
  auto server = Serve({});
  ASSERT_NE(server, nullptr);
  const std::string dom =
      DumpDom(server->base() + "/dashboard#token=" + LoopbackDashboard::kToken);
  const auto points = CanvasPoints(dom);
  EXPECT_EQ(points.size(), 8u);
  EXPECT_EQ(points.at("chart-ads"), "0");
  EXPECT_EQ(points.at("chart-crosspromo"), "0");
  EXPECT_EQ(points.at("chart-retention"), "0");
  static const std::regex emptyBox("class=\"chart[^\"]*\\bempty\\b");
  const auto boxes = std::distance(std::sregex_iterator(dom.begin(), dom.end(), emptyBox),
                                   std::sregex_iterator());
  EXPECT_EQ(boxes, 8) << "every chart box shows its empty state";
  EXPECT_NE(dom.find("no data yet"), std::string::npos);
}

}  // namespace
