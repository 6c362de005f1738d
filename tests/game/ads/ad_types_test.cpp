// The placement keys, the key-to-type and key-to-unit rules, the names, the settings-backed
// identifiers and the held search order.
#include "game/ads/ad_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/services/tag_manager.h"

namespace {

// Warnings are once per value for the whole process: a repeated test run needs new values.
std::string Fresh(const std::string& bad) {
  // The counter is never reset, so each call in the process yields a value not warned about
  // before. The "z" also keeps the value malformed: "701," followed by a bare 1 would read as the
  // valid list "701,1", while "701,z1" is still refused.
  static int run = 0;
  return bad + "z" + std::to_string(++run);
}

using Morvik::VideoAdsType;
using T = VideoAdsType;

class AdTypes : public ::testing::Test {
 protected:
  // Settings are shared by the whole process, so they are cleared on both sides of a test. The
  // expected units and identifiers below are built-in defaults and hold only while no override is
  // left over.
  void SetUp() override { eng::Settings::Clear(); }
  void TearDown() override { eng::Settings::Clear(); }
};

TEST_F(AdTypes, KeyToTypeByBlockInclusiveAtTheUpperEnd) {
  struct Case {
    int32_t key;
    VideoAdsType type;
    const char* unit;
  };
  // The type goes by block of a hundred, and a block ends on its round number: 200 is still
  // VA_FaceBookAds and 201 starts the next. Keys outside the blocks, such as -5 and 1101, fall
  // back to VA_AdMob. The unit goes by exact key instead, so 701 has one while 702, of the same
  // type, has an empty one.
  const std::vector<Case> cases = {
      {0, T::VA_AdMob, ""},
      {100, T::VA_AdMob, ""},
      {101, T::VA_FaceBookAds, ""},
      {150, T::VA_FaceBookAds, ""},
      {200, T::VA_FaceBookAds, ""},
      {201, T::VA_AdMob, ""},
      {300, T::VA_AdMob, ""},
      {301, T::VA_FaceBookAds_Interstitial, ""},
      {401, T::VA_Admob_Interstitial, ""},
      {501, T::VA_IrnSrc, "DefaultRewardedVideo"},
      {601, T::VA_IrnSrc_Interstitial, "DefaultInterstitial"},
      {700, T::VA_IrnSrc_Interstitial, ""},
      {701, T::VA_Applovin_Rewarded, "6d2b90f7e4a1c35b"},
      {702, T::VA_Applovin_Rewarded, ""},
      {801, T::VA_Applovin_Interstitial, "a3c07e5b21f94d68"},
      {901, T::VA_Unity_Rewarded, ""},
      {1001, T::VA_Unity_Interstitial, ""},
      {1100, T::VA_Unity_Interstitial, ""},
      {1101, T::VA_AdMob, ""},
      {-5, T::VA_AdMob, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Morvik::TypeForKey({c.key}, 0), c.type);
    EXPECT_EQ(Morvik::UnitForKey(c.key), c.unit);
  }
}

TEST_F(AdTypes, IndexOutsideTheOrderIsAdMob) {
  // Two entries make 1 the last valid index, so 2 is the first one past the end. An empty order
  // takes the same fallback even for index 0.
  const std::vector<int32_t> order = {701, 801};
  EXPECT_EQ(Morvik::TypeForKey(order, 1), T::VA_Applovin_Interstitial);
  EXPECT_EQ(Morvik::TypeForKey(order, 2), T::VA_AdMob);
  EXPECT_EQ(Morvik::TypeForKey(order, -1), T::VA_AdMob);
  EXPECT_EQ(Morvik::TypeForKey({}, 0), T::VA_AdMob);
}

TEST_F(AdTypes, TheMappingNeverGivesNoneOrTwo) {
  // The sweep runs past both ends of the blocks, so the fallback is covered along with every key
  // up to 1100.
  for (int32_t key = -10; key <= 1300; ++key) {
    const VideoAdsType t = Morvik::TypeForKey({key}, 0);
    ASSERT_NE(t, T::VA_None) << key;
    ASSERT_NE(static_cast<int32_t>(t), 2) << key;
    // Two unequal bools mean exactly one is true: a mapped key is either rewarded or interstitial,
    // never both and never neither.
    ASSERT_NE(Morvik::IsRewardedType(t), Morvik::IsInterstitialType(t)) << key;
  }
}

TEST_F(AdTypes, FormatsAndNames) {
  struct Case {
    VideoAdsType type;
    bool rewarded;
    bool interstitial;
    const char* name;
  };
  // VA_None is the one row with neither format, which is why a key must never map to it.
  const std::vector<Case> cases = {
      {T::VA_None, false, false, "VA_None"},
      {T::VA_AdMob, true, false, "VA_AdMob"},
      {T::VA_FaceBookAds, true, false, "VA_FaceBookAds"},
      {T::VA_FaceBookAds_Interstitial, false, true, "VA_FaceBookAds_Interstitial"},
      {T::VA_Admob_Interstitial, false, true, "VA_Admob_Interstitial"},
      {T::VA_IrnSrc, true, false, "VA_IrnSrc"},
      {T::VA_IrnSrc_Interstitial, false, true, "VA_IrnSrc_Interstitial"},
      {T::VA_Applovin_Rewarded, true, false, "VA_Applovin_Rewarded"},
      {T::VA_Applovin_Interstitial, false, true, "VA_Applovin_Interstitial"},
      {T::VA_Unity_Rewarded, true, false, "VA_Unity_Rewarded"},
      {T::VA_Unity_Interstitial, false, true, "VA_Unity_Interstitial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Morvik::IsRewardedType(c.type), c.rewarded);
    EXPECT_EQ(Morvik::IsInterstitialType(c.type), c.interstitial);
    EXPECT_STREQ(Morvik::TypeName(c.type), c.name);
  }
  // Names also go by exact key. 702 lies in a valid block but has no name of its own, so it comes
  // back as its decimal digits, as does a negative key.
  EXPECT_EQ(Morvik::KeyName(701), "adKey_applovin_rw_01");
  EXPECT_EQ(Morvik::KeyName(1004), "adKey_unity_int_04");
  EXPECT_EQ(Morvik::KeyName(106), "adKey_facebook_lowerTH");
  EXPECT_EQ(Morvik::KeyName(702), "702");
  EXPECT_EQ(Morvik::KeyName(-3), "-3");
}

// Identifiers come from settings of a fixed form; a value of another form is one warning and
// the built-in default.
TEST_F(AdTypes, IdentifiersAreSettingsOfTheirForm) {
  using P = Morvik::AdPlacement;
  EXPECT_EQ(P::applovin_app_key().size(), 86u);
  EXPECT_EQ(P::admob_app_id().size(), 38u);
  EXPECT_EQ(P::ironsrc_app_key(), "1c4f7a92e");
  EXPECT_EQ(P::unityads_game_id(), "4817263");
  EXPECT_EQ(P::applovin_default_rewarded_key(), "6d2b90f7e4a1c35b");
  EXPECT_EQ(P::applovin_default_interstitial_key(), "a3c07e5b21f94d68");

  // An override of the right form takes effect on the next call, and UnitForKey(701) follows it,
  // so the unit for that key is not a fixed string.
  eng::Settings::Set("ads.placement.applovin_default_rewarded_key", "0123456789abcdef");
  EXPECT_EQ(P::applovin_default_rewarded_key(), "0123456789abcdef");
  EXPECT_EQ(Morvik::UnitForKey(701), "0123456789abcdef");
  eng::Settings::Set("ads.placement.unityads_game_id", "7654321");
  EXPECT_EQ(P::unityads_game_id(), "7654321");

  struct Bad {
    const char* key;
    const char* value;
    std::string (*get)();
  };
  // Each value departs from its identifier's form: capital letters, eight characters where the
  // default has nine, far too few characters, and a letter among digits.
  const std::vector<Bad> bad = {
      {"ads.placement.applovin_default_interstitial_key", "A3C07E5B21F94D68",
       P::applovin_default_interstitial_key},
      {"ads.placement.ironsrc_app_key", "1c4f7a92", P::ironsrc_app_key},
      {"ads.placement.applovin_app_key", "short", P::applovin_app_key},
      {"ads.placement.unityads_game_id", "48172x3", P::unityads_game_id},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.key);
    const std::string value = Fresh(b.value);
    eng::Settings::Set(b.key, value);
    // Counted after Set, so only the reads are measured. The three get() calls that follow may add
    // one warning between them.
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_NE(b.get(), value);
    EXPECT_EQ(b.get(), b.get()) << "the default";
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1) << "once per value";
  }
  // The malformed setting is still stored here; the getter passes over it on each read.
  EXPECT_EQ(P::applovin_default_interstitial_key(), "a3c07e5b21f94d68");
}

// The held order: the setting ads.search_order, read on every call.
TEST_F(AdTypes, SearchOrderIsTheHeldSettingReadEachCall) {
  EXPECT_EQ(TagManager::GetAdSequence(), std::vector<int32_t>{701});
  // The blank after the first comma is deliberate: spaces around a key are accepted, although a
  // lone space further down is not.
  eng::Settings::Set("ads.search_order", "501, 701,1001");
  EXPECT_EQ(TagManager::GetAdSequence(), (std::vector<int32_t>{501, 701, 1001}));
  // GetAdSequence also leaves the parsed list in the static adOrderList, so code reading that
  // member sees the order of the latest call.
  EXPECT_EQ(TagManager::adOrderList, (std::vector<int32_t>{501, 701, 1001}));
  eng::Settings::Set("ads.search_order", "");
  EXPECT_EQ(TagManager::GetAdSequence(), std::vector<int32_t>{701});
  for (const char* bad : {"701,", "seven", "701;801", " "}) {
    SCOPED_TRACE(bad);
    eng::Settings::Set("ads.search_order", Fresh(bad));
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_EQ(TagManager::GetAdSequence(), std::vector<int32_t>{701});
    // A second read of the same bad value must stay silent, so the count below rises by one and
    // not two.
    TagManager::GetAdSequence();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  }
}

}  // namespace
