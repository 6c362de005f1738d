// Constants and AppDelegate: key names, folder prefixes, the shared waits and every helper.
#include "game/core/constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/core/app_delegate.h"
#include "platform/clock/clock.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

class WithPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    sim_ = std::make_unique<Sim>();
  }
  void TearDown() override {
    sim_.reset();
    eng::Settings::Clear();
    plat::Clock::SetNowForTests(std::nullopt);
  }
  std::unique_ptr<Sim> sim_;  // a launch: the engine and the services
};

TEST(ConstantsTest, NestedFolderPrefixesExtendTheirParents) {
  struct Case {
    std::string parent;
    std::string child;
    const char* part;
  };
  using C = Constants;
  const std::vector<Case> cases = {
      {C::folderResourcesAnimal, C::folderResourcesAnimalIcon, "Icon/"},
      {C::folderResourcesAnimal, C::folderResourcesAnimalFrontFace, "FrontFace/"},
      {C::folderResourcesAnimal, C::folderResourcesAnimalAnimation, "Animation/"},
      {C::folderResourcesImages, C::folderResourcesImagesElement, "Element/"},
      {C::folderResourcesImagesElement, C::folderResourcesImagesElementFlag, "Flag/"},
      {C::folderResourcesImagesElement, C::folderResourcesImagesElementIcon, "Icon/"},
      {C::folderResourcesImagesElement, C::folderResourcesImagesElementLevelBG, "LevelBG/"},
      {C::folderResourcesImages, C::folderResourcesImagesInAppPurchase, "InAppPurchase/"},
      {C::folderResourcesImages, C::folderResourcesImagesStore, "Store/"},
      {C::folderResourcesImagesStore, C::folderResourcesImagesStoreQuest, "Quest/"},
      {C::folderResourcesImagesStore, C::folderResourcesImagesStoreBackground, "Background/"},
      {C::folderResourcesImagesStore, C::folderResourcesImagesStoreProductUpdate, "ProductUpdate/"},
      {C::folderResourcesImagesStoreProductUpdate,
       C::folderResourcesImagesStoreProductUpdateBackground, "Background/"},
      {C::folderResourcesImagesStore, C::folderResourcesImagesStoreIsland, "Island/"},
      {C::folderResourcesImagesStoreIsland, C::folderResourcesImagesStoreIslandThumbnails,
       "Thumbnails/"},
      {C::folderResourcesImages, C::folderResourcesImagesResourceBar, "ResourceBar/"},
      {C::folderResourcesImages, C::folderResourcesImagesButton, "Button/"},
      {C::folderResourcesImages, C::folderResourcesImagesRarity, "Rarity/"},
      {C::folderResourcesImagesRarity, C::folderResourcesImagesRarityBackground, "Background/"},
      {C::folderResourcesImages, C::folderResourcesImagesFight, "Fight/"},
      {C::folderResourcesImagesFight, C::folderResourcesImagesFightWinLoose, "WinLoose/"},
      {C::folderResourcesImagesFight, C::folderResourcesImagesFightMapDesign, "MapDesign/"},
      {C::folderResourcesImages, C::folderResourcesProductLand, "ProductLand/"},
      {C::folderResourcesImages, C::folderResourcesFarmLand, "Farm/"},
      {C::folderResourcesImages, C::folderImagesFight, "Fight/"},
      {C::folderImagesFight, C::folderImagesFightStage, "Stage/"},
      {C::folderImagesFight, C::folderImagesFightLowResulation, "LowResulation/"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.child, c.parent + c.part);
  EXPECT_STREQ(C::folderResourcesAnimal, "Animal/") << "does not start with Resources/";
  EXPECT_STREQ(C::folderResourcesImages, "Images/");
}

TEST(ConstantsTest, KeyNamesKeepTheirStoredSpelling) {
  EXPECT_STREQ(Constants::vibration, "virbration");
  EXPECT_STREQ(Constants::SessionCounter, "gameOpenCounter");
  EXPECT_STREQ(Constants::domainId, "DomainId");
  EXPECT_STREQ(Constants::chineseVersion, "IsChineseVersion");
  EXPECT_STREQ(Constants::tryThisSharkCount, "TryThisSharkCount");
  EXPECT_EQ(Constants::IntAdCountStart, 100000);
}

TEST(ConstantsTest, Helpers) {
  EXPECT_EQ(Constants::GetMapIndexKey(3), "PlayCount3");
  EXPECT_EQ(Constants::GetMapIndexKey(-1), "PlayCount-1");
  EXPECT_EQ(Constants::CoinLevelMultiplier(40, 2), 120);
  EXPECT_EQ(Constants::GetAdViewCountTag(2808), "2808AdViewCount");
}

TEST(ConstantsTest, BotNamesAreDistinctDrawsFromTheList) {
  const std::set<std::string_view> all(Constants::BotName.begin(), Constants::BotName.end());
  ASSERT_EQ(all.size(), 21u) << "the list itself holds 21 different names";
  EXPECT_EQ(
      std::set<std::string_view>(Constants::allFighterName.begin(), Constants::allFighterName.end())
          .size(),
      6u);
  eng::Random::InitState(7);
  for (int length : {0, 1, 5, 21}) {
    SCOPED_TRACE(length);
    const std::vector<std::string> names = Constants::GetBotNameList(length);
    ASSERT_EQ(static_cast<int>(names.size()), length);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& n : names) EXPECT_TRUE(all.count(n)) << n;
  }
}

// The shared waits are ordinary scaled waits inside a routine.
class WaitsOneSecond : public eng::MonoBehaviour {
 public:
  bool done = false;
  void Start() override { StartCoroutine(Run()); }

 private:
  eng::Routine Run() {
    co_await Constants::oneSec;
    done = true;
  }
};

TEST_F(WithPrefs, SharedWaitResumesAfterItsSeconds) {
  auto* w = eng::GameObject::Create("waiter")->AddComponent<WaitsOneSecond>();
  for (int i = 0; i < 50; ++i) sim_->engine().Frame(0.018);  // 0.9 s
  EXPECT_FALSE(w->done);
  for (int i = 0; i < 10; ++i) sim_->engine().Frame(0.018);
  EXPECT_TRUE(w->done);
}

// --- AppDelegate -----------------------------------------------------------------------------

TEST(AppDelegateTest, ShortNumberText) {
  struct Case {
    int64_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {9'999, "9999"},
      {10'000, "10K"},
      {9'999'999, "9999K"},
      {10'000'000, "10M"},
      {12'345'678, "12M"},
      {9'999'999'999, "9999M"},
      {10'000'000'000, "10B"},
      {-50'000, "-50000"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppDelegate::GetStringFromValue(c.value), c.text);
}

TEST(AppDelegateTest, DayDifference) {
  struct Case {
    Date from;
    Date to;
    int32_t days;
  };
  const std::vector<Case> cases = {
      {{28, 2, 2024}, {1, 3, 2024}, 2},  // leap year
      {{28, 2, 2023}, {1, 3, 2023}, 1},  {{31, 12, 2023}, {1, 1, 2024}, 1},
      {{1, 3, 2024}, {1, 3, 2024}, 0},   {{1, 3, 2024}, {28, 2, 2024}, -2},
      {{1, 1, 1900}, {1, 1, 1901}, 365},  // not a leap year
      {{1, 1, 2000}, {1, 1, 2001}, 366},  // leap year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.d) + "." + std::to_string(c.from.m) + "." +
                 std::to_string(c.from.y));
    EXPECT_EQ(AppDelegate::GetNumberOfDaysDifference(c.from, c.to), c.days);
  }
  EXPECT_EQ(AppDelegate::GetCountLeapYears({15, 2, 2024}), 2023 / 4 - 2023 / 100 + 2023 / 400);
  EXPECT_EQ(AppDelegate::GetCountLeapYears({15, 3, 2024}), 2024 / 4 - 2024 / 100 + 2024 / 400);
}

TEST(AppDelegateTest, BucksOnlyPrice) {
  struct Case {
    const char* price;
    int32_t bucks;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"1,50;2,0;4,7", 9, "3,9;4,7"},
      {"1,50;4,7", 0, "4,7"},  // no new amount: the type-1 entry goes
      {"2,0;5,0", 9, ""},
      {"4,7;;1,2,3;x,1;1,5", 8, "4,7;3,8"},  // malformed entries are dropped
      {"", 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(AppDelegate::GetBucksOnlyPrice(c.price, c.bucks), c.expected);
  }
}

TEST(AppDelegateTest, TextSplitting) {
  using V = std::vector<std::string>;
  EXPECT_EQ(AppDelegate::ComponentsSeparatedByString("a--b----c--", "--"), (V{"a", "b", "c"}));
  EXPECT_EQ(AppDelegate::ComponentsSeparatedByString("", ","), V{});
  EXPECT_EQ(AppDelegate::ComponentsSeparatedByString("abc", ""), V{"abc"});
  EXPECT_EQ(AppDelegate::SplitNumerAfterString("Player1234x56"), "1234");
  EXPECT_EQ(AppDelegate::SplitNumerAfterString("77abc"), "77");
  EXPECT_EQ(AppDelegate::SplitNumerAfterString("nobody"), "-1");
  EXPECT_EQ(AppDelegate::SplitNumerAfterString(""), "-1");
}

TEST(AppDelegateTest, UnixTimeRoundTrip) {
  plat::Clock::SetNowForTests(1'709'287'200);
  EXPECT_EQ(AppDelegate::GetTime(), 1'709'287'200);
  const DateTime t = AppDelegate::ConvertFromUnixTimestamp(1'709'287'200);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(AppDelegate::GetUnixTimstamp(t), 1'709'287'200);
  plat::Clock::SetNowForTests(std::nullopt);
}

TEST_F(WithPrefs, DomainType) {
  struct Case {
    std::optional<int> stored;
    DomainType expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, DomainType::A},
      {1, DomainType::A},
      {2, DomainType::B},
      {3, DomainType::A},
      {4, DomainType::B},
      {7, DomainType::A},
  };
  AppDelegate* app = AppDelegate::sharedManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or(-1));
    eng::PlayerPrefs::DeleteKey("DomainId");
    if (c.stored) eng::PlayerPrefs::SetInt("DomainId", *c.stored);
    EXPECT_EQ(app->GetDomainType(), c.expected);
  }
}

TEST_F(WithPrefs, ChineseVersionIsDecidedOnceAndStored) {
  eng::Settings::Set("app.identifier", "com.morvik.gorgostomp.cn");
  AppDelegate* app = AppDelegate::Create();
  EXPECT_TRUE(app->IsChineseVersion());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("IsChineseVersion", -1), 1);
  eng::Settings::Set("app.identifier", "com.morvik.gorgostomp");
  EXPECT_TRUE(app->IsChineseVersion()) << "the stored answer wins";

  eng::PlayerPrefs::DeleteKey("IsChineseVersion");
  eng::Settings::Set("app.identifier", "com.morvik.CN");
  EXPECT_FALSE(app->IsChineseVersion()) << "the match is case-sensitive";
  EXPECT_EQ(app->isChineseVersion, 0);
}

TEST_F(WithPrefs, InitReadsScreenAndTutorialIndex) {
  eng::Screen::width = 720;
  eng::Screen::height = 1280;
  AppDelegate* app = AppDelegate::Create();
  EXPECT_EQ(AppDelegate::sharedManager(), app);
  EXPECT_TRUE(app->isPortraitEnable);
  EXPECT_EQ(app->tutorialIndex, 1) << "default of an absent key";
  app->UpdateTutorialIndex();
  EXPECT_EQ(app->tutorialIndex, 2);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("tutorialIndex", 0), 2);
  app->SetTutorialIndex(6);
  EXPECT_EQ(AppDelegate::Create()->tutorialIndex, 6) << "a new launch reloads it";

  eng::Screen::width = 1280;
  eng::Screen::height = 720;
  EXPECT_FALSE(AppDelegate::Create()->isPortraitEnable);
  eng::Screen::width = 720;
  eng::Screen::height = 1280;
}

TEST_F(WithPrefs, UserXpAndSpentTime) {
  AppDelegate* app = AppDelegate::sharedManager();
  EXPECT_EQ(app->GetUserXp(), 1) << "level 0: 10*0 + 0 - 10 < 0";
  eng::PlayerPrefs::SetInt("levelUnderWater", 3);
  eng::PlayerPrefs::SetInt("PlayCount2", 4);
  EXPECT_EQ(app->GetUserXp(), 10 * 3 + 4 - 9);

  plat::Clock::SetNowForTests(1'700'000'123);
  app->SetSpentTime();
  EXPECT_EQ(eng::PlayerPrefs::GetInt("TagOfflineEarning", 0), 1'700'000'123);
}

}  // namespace
