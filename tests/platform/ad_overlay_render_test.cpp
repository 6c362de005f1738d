// The ad network's overlay as drawn: the creative's video fills the screen above the game, with
// the install card, its green button, and the top bar. With GS_SCREENSHOT_DIR set the frames
// are kept as PNGs to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/core/game_object.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "platform/ads/ads.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using plat::ads::AdNetwork;

const std::string kKey(86, 'k');
const std::string kRewarded = "6d2b90f7e4a1c35b";
const std::string kInterstitial = "a3c07e5b21f94d68";

float Diff(eng::Color a, eng::Color b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

class AdOverlayRender : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    for (const auto& [k, v] : {std::pair<const char*, const char*>{"ads.network.init_seconds", "0.05"},
                               {"ads.network.load_seconds_min", "0.05"},
                               {"ads.network.load_seconds_max", "0.05"},
                               {"ads.network.fill_rate", "1"},
                               {"ads.network.rewarded_seconds", "3"},
                               {"ads.network.interstitial_seconds", "1"}}) {
      eng::Settings::Set(k, v);
    }
    sim_ = std::make_unique<Sim>();
    std::string why;
    if (!gl_.Open(720, 1280, &why)) GTEST_SKIP() << why;
    launch_ = std::make_unique<plat::ads::AdNetworkLaunch>();
    // The game underneath: a camera clearing to a dull grey and a red game button on its own
    // canvas, which the ad must cover.
    eng::GameObject* cam = eng::GameObject::Create("Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.5f, 0.5f, 0.5f, 1.0f};
    eng::GameObject* game = eng::GameObject::Create("GameCanvas");
    game->AddComponent<eng::Canvas>()->sortingOrder = 20000;
    eng::GameObject* button = eng::GameObject::Create("GameButton", game->transform());
    eng::RectTransform::Of(button)->Stretch();
    button->AddComponent<eng::Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
    AdNetwork::SetSdkKey(kKey);
    AdNetwork::InitializeSdk();
    ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::IsInitialized(); }, 2.0));
  }
  void TearDown() override {
    gl_.Close();
    launch_.reset();
    sim_.reset();
    eng::Settings::Clear();
  }

  std::unique_ptr<Sim> sim_;
  OffscreenGl gl_;
  std::unique_ptr<plat::ads::AdNetworkLaunch> launch_;
};

TEST_F(AdOverlayRender, TheAdCoversTheGameWithItsVideoAndInstallCard) {
  struct Case {
    const char* name;
    bool rewarded;
    double seconds;  // how long the ad has been up at the picture
  };
  const Case cases[] = {
      {"rewarded_start", true, 0.5},
      {"rewarded_earned", true, 3.5},
      {"interstitial_wait", false, 0.3},
      {"interstitial_closable", false, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rewarded) {
      AdNetwork::LoadRewardedAd(kRewarded);
      ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::IsRewardedAdReady(kRewarded); }, 2.0));
      AdNetwork::ShowRewardedAd(kRewarded);
    } else {
      AdNetwork::LoadInterstitial(kInterstitial);
      ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::IsInterstitialReady(kInterstitial); }, 2.0));
      AdNetwork::ShowInterstitial(kInterstitial);
    }
    sim_->RunSeconds(c.seconds);
    ASSERT_TRUE(gl_.Read());
    gl_.SaveIfAsked(std::string("ad_overlay_") + c.name);
    const plat::ads::OnScreen screen = AdNetwork::Screen();
    ASSERT_TRUE(screen.showing);
    EXPECT_FALSE(screen.creative.empty());  // the committed creatives are there
    // No pixel of the red game button shows anywhere on a coarse grid.
    int red = 0;
    for (int y = 10; y < 1280; y += 40) {
      for (int x = 10; x < 720; x += 40) {
        if (Diff(gl_.Px(x, y), {1.0f, 0.0f, 0.0f, 1.0f}) < 0.05f) ++red;
      }
    }
    EXPECT_EQ(red, 0);
    // The install card is white and its button green (bottom right, 40 + 105 units up).
    EXPECT_LT(Diff(gl_.Px(140, 60), {1.0f, 1.0f, 1.0f, 1.0f}), 0.05f);
    const eng::Color button = gl_.Px(560, 170);
    EXPECT_GT(button.g, button.r + 0.3f);
    EXPECT_GT(button.g, button.b + 0.2f);
    ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::Screen().closable; }, 2.0));
    ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
    sim_->Step();
  }
}

// Without creatives the ad is a plain bright card that still covers the game; a banner is a
// white strip at the bottom of the game's screen.
TEST_F(AdOverlayRender, PlainCardAndBanner) {
  TempDir empty("gs-adnet-empty");
  const std::string root = eng::Resources::root();
  eng::Resources::SetRoot(empty.path());
  AdNetwork::CreateBanner("banner-unit", plat::ads::BannerPosition::BottomCenter);
  AdNetwork::ShowBanner("banner-unit");
  sim_->Step();
  ASSERT_TRUE(gl_.Read());
  gl_.SaveIfAsked("ad_banner");
  EXPECT_LT(Diff(gl_.Px(360, 10), {1.0f, 1.0f, 1.0f, 1.0f}), 0.05f);
  EXPECT_LT(Diff(gl_.Px(360, 640), {1.0f, 0.0f, 0.0f, 1.0f}), 0.05f);  // the game above it
  AdNetwork::HideBanner("banner-unit");

  AdNetwork::LoadRewardedAd(kRewarded);
  ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::IsRewardedAdReady(kRewarded); }, 2.0));
  AdNetwork::ShowRewardedAd(kRewarded);
  sim_->RunSeconds(0.5);
  ASSERT_TRUE(gl_.Read());
  gl_.SaveIfAsked("ad_plain_card");
  const eng::Color field = gl_.Px(360, 900);
  EXPECT_GT(field.b, 0.8f);  // the bright blue card, not the game's red
  EXPECT_LT(field.r, 0.5f);
  eng::Resources::SetRoot(root);
}

}  // namespace
