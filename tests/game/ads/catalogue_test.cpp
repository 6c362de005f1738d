// The cross-promotion catalogues: parsing, the self-promotion filter, the weight ranges and the
// pick, and a catalogue that is missing, empty or not JSON at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "game/ads/ads_library.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using Morvik::AdsLibrary;
using Morvik::AdsLibraryMini;

// Both ends are inclusive, so a weight of w covers start to start + w - 1, and a weight of 0 gives
// an end one below its start. The defaulted comparison lets whole vectors be checked at once.
struct Range {
  int start, end;
  bool operator==(const Range&) const = default;
};

// A template because the two library classes are separate types whose adsWeight entries both have
// start and end; copying them into Range gives one comparable form.
template <class Lib>
std::vector<Range> Ranges(const Lib& lib) {
  std::vector<Range> out;
  for (const auto& w : lib.adsWeight) out.push_back({w.start, w.end});
  return out;
}

// An empty bundle leaves the bundleId key out altogether, which is how a test gets an entry
// without an id. Nothing is escaped, so names must not contain quotes or backslashes.
std::string Entry(const std::string& name, const std::string& bundle, int weight) {
  std::string e = "{\"name\":\"" + name + "\",\"folder_name\":\"" + name +
                  "\",\"storelink\":\"https://play.example/store?id=" + bundle + "\"";
  if (!bundle.empty()) e += ",\"bundleId\":\"" + bundle + "\"";
  return e + ",\"clipWeight\":" + std::to_string(weight) + "}";
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    // This is the id the full catalogue compares against to drop the game's own entry. It is set
    // after the clear, which would otherwise wipe it.
    eng::Settings::Set("app.identifier", "com.morvik.gorgostomp");
    sim_ = std::make_unique<Sim>();
    go_ = eng::GameObject::Create("Catalogue");
  }
  void TearDown() override {
    // The simulation is torn down while its settings still exist; go_ is a plain pointer and must
    // not be used after this.
    sim_.reset();
    eng::Settings::Clear();
  }
  AdsLibrary* Full() { return go_->AddComponent<AdsLibrary>(); }
  AdsLibraryMini* Mini() { return go_->AddComponent<AdsLibraryMini>(); }

  std::unique_ptr<Sim> sim_;
  eng::GameObject* go_ = nullptr;
};

TEST_F(Catalogue, WeightsThreeZeroTwoTileTheRangesAndPickByThem) {
  const std::string json = "{\"ads\":[" + Entry("A", "com.a.a", 3) + "," + Entry("B", "com.b.b", 0) +
                           "," + Entry("C", "com.c.c", 2) + "]}";
  AdsLibrary* full = Full();
  AdsLibraryMini* mini = Mini();
  ASSERT_TRUE(full->ParseJsonToObject(json));
  ASSERT_TRUE(mini->ParseJsonToObject(json));
  // Each range starts at the sum of the weights before it. A takes 0 to 2, B with weight 0 starts
  // at 3 and ends at 2, so it holds no number, and C takes 3 to 4, for a total of 5.
  const std::vector<Range> expected{{0, 2}, {3, 2}, {3, 4}};
  EXPECT_EQ(Ranges(*full), expected);
  EXPECT_EQ(Ranges(*mini), expected);
  EXPECT_EQ(full->totalWeight, 5);
  EXPECT_EQ(mini->totalWeight, 5);

  // r -> index; the weight-0 entry is never picked, r beyond the ranges keeps the previous.
  struct Case {
    int r, previous, index;
  };
  // r = 3 skips B's empty range and lands on C. For r outside 0 to 4 the previous index is
  // returned, but a previous of -1 becomes 0, so a non-empty catalogue still yields a usable
  // index.
  for (const Case& c : {Case{0, -1, 0}, Case{2, -1, 0}, Case{3, -1, 2}, Case{4, 1, 2},
                        Case{5, -1, 0}, Case{5, 1, 1}, Case{-1, 2, 2}}) {
    EXPECT_EQ(full->PickWeighted(c.r, c.previous), c.index) << "r=" << c.r;
    EXPECT_EQ(mini->PickWeighted(c.r, c.previous), c.index) << "r=" << c.r;
  }

  // Many draws: only A and C come out, near 3:2.
  std::mt19937 rng(7);
  int counts[3] = {0, 0, 0};
  // The result indexes counts directly, which works because Pick gives -1 only when the catalogue
  // is empty. Weights 3 and 2 out of 5 put A's share at 0.6.
  for (int i = 0; i < 5000; ++i) ++counts[full->Pick(rng, -1)];
  EXPECT_EQ(counts[1], 0);
  EXPECT_NEAR(counts[0] / 5000.0, 0.6, 0.05);
  ASSERT_TRUE(full->selectedAd.has_value());
}

TEST_F(Catalogue, SelfPromotionAndEntriesWithoutBundleIdAreLeftOutOfTheFullCatalogueOnly) {
  const std::string json =
      "{\"ads\":[" + Entry("Self", "com.morvik.gorgostomp", 5) + "," + Entry("NoId", "", 5) +
      ",{\"name\":\"Blank\",\"bundleId\":\"  \",\"clipWeight\":5}]}";
  AdsLibrary* full = Full();
  AdsLibraryMini* mini = Mini();
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  // The text is valid JSON, yet the result is false: it reports whether any entry was kept. The
  // mini catalogue filters nothing, so its three weights of 5 add up to 15.
  EXPECT_FALSE(full->ParseJsonToObject(json));
  EXPECT_TRUE(mini->ParseJsonToObject(json));
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings) << "a filtered entry is no fault";
  EXPECT_TRUE(full->allAdsGP.empty());
  EXPECT_EQ(full->totalWeight, 0);
  ASSERT_EQ(mini->allAdsGP.size(), 3u);
  EXPECT_EQ(mini->totalWeight, 15);

  // An empty catalogue selects nothing.
  std::mt19937 rng(1);
  // Callers must check for -1 before using the index, as no ad is selected either.
  EXPECT_EQ(full->Pick(rng, -1), -1);
  EXPECT_FALSE(full->selectedAd.has_value());
}

TEST_F(Catalogue, FieldsAreReadByNameWithDefaultsAndNegativeWeightIsZero) {
  const std::string json =
      R"({"ads":[{"name":"Full","bundleId":"com.x.y","folder_name":"F","storelink":"s",
          "icon_name":"icon","videoname":"video","endcardname":"endcard","clipWeight":4,"extra":1},
         {"bundleId":"com.p.q","clipWeight":-3},
         {"bundleId":"com.r.s","clipWeight":"9"}]})";
  AdsLibrary* full = Full();
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  ASSERT_TRUE(full->ParseJsonToObject(json));
  // Only the negative weight warns. The missing name, the unknown "extra" key and the weight given
  // as a string pass silently.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - warnings, 1) << "the negative weight";
  ASSERT_EQ(full->allAdsGP.size(), 3u);
  const AdsLibrary::Ad& a = full->allAdsGP[0];
  EXPECT_EQ(a.name, "Full");
  EXPECT_EQ(a.folder_name, "F");
  EXPECT_EQ(a.storelink, "s");
  EXPECT_EQ(a.icon_name, "icon");
  EXPECT_EQ(a.videoname, "video");
  EXPECT_EQ(a.endcardname, "endcard");
  EXPECT_EQ(full->allAdsGP[1].name, "");
  EXPECT_EQ(full->allAdsGP[1].clipWeight, 0);
  EXPECT_EQ(full->allAdsGP[2].clipWeight, 0) << "a weight that is not a number is missing";
  // Weights 4, 0 and 0: the total stays at 4 after the first entry, so both others get the same
  // empty range.
  EXPECT_EQ(Ranges(*full), (std::vector<Range>{{0, 3}, {4, 3}, {4, 3}}));
}

TEST_F(Catalogue, BadTextIsOneWarningAndAnEmptyCatalogue) {
  for (const char* text : {"", "not json", "[1,2]", "{\"ads\":{}}", "{\"ads\":[]}", "{\"other\":[]}"}) {
    // New components for each text, so nothing kept from an earlier one can affect the result.
    eng::GameObject* go = eng::GameObject::Create("Bad");
    auto* full = go->AddComponent<AdsLibrary>();
    auto* mini = go->AddComponent<AdsLibraryMini>();
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_FALSE(full->ParseJsonToObject(text)) << text;
    EXPECT_FALSE(mini->ParseJsonToObject(text)) << text;
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - warnings, 2) << text << ": one each";
    EXPECT_TRUE(full->allAdsGP.empty());
    EXPECT_TRUE(full->adsWeight.empty());
    std::mt19937 rng(1);
    EXPECT_EQ(mini->Pick(rng, -1), -1);
  }
}

TEST_F(Catalogue, StartReadsTheShippedCatalogueOrWarnsOnceWhenItIsMissing) {
  TempDir root("gs-ads-cat");
  // The resource root is shared by the process, so it is saved here and put back at the end,
  // before the temporary directory goes away.
  const std::string oldRoot = eng::Resources::root();
  eng::Resources::SetRoot(root.path());
  // No catalogue at all: both components start, the missing file is one warning line, and
  // they stay empty; more frames add nothing.
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  auto* full = Full();
  auto* mini = Mini();
  sim_->Step(30);
  // One warning for the two components together, unlike malformed text, which warns once in each.
  // The 30 frames show that the load is not retried with a new warning.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - warnings, 1);
  EXPECT_TRUE(full->allAdsGP.empty());
  EXPECT_TRUE(mini->allAdsGP.empty());

  // A shipped catalogue is read at start.
  std::filesystem::create_directories(root.path() + "/Ads");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the new components read it.
  std::ofstream(root.path() + "/Ads/AdsGP.json")
      << "{\"ads\":[" << Entry("A", "com.a.b", 2) << "," << Entry("S", "com.morvik.gorgostomp", 1)
      << "]}";
  eng::Resources::SetRoot(root.path());
  eng::GameObject* go = eng::GameObject::Create("Shipped");
  auto* shipped = go->AddComponent<AdsLibrary>();
  auto* shippedMini = go->AddComponent<AdsLibraryMini>();
  sim_->Step(2);
  // The entry with the game's own id is dropped here, leaving weight 2, while the mini catalogue
  // keeps both.
  EXPECT_EQ(shipped->allAdsGP.size(), 1u);
  EXPECT_EQ(shipped->totalWeight, 2);
  EXPECT_EQ(shippedMini->allAdsGP.size(), 2u);
  eng::Resources::SetRoot(oldRoot);
}

}  // namespace
