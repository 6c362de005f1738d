// game/ads: the cross-promotion catalogues. AdsLibrary feeds the full-screen promotion and the
// small rectangle; AdsLibraryMini feeds the mini panel. The file format is in docs/ads-catalogue.md.
//
// Contract
// - AdsLibrary::Start loads "Ads/AdsGP_CN" when AppDelegate reports the Chinese version, else
//   "Ads/AdsGP", parses it and keeps its object across scene loads. It accepts an entry only
//   when its bundleId is present, not blank, and not the game's own application identifier.
//   AdsLibraryMini::Start always loads "Ads/AdsGP" and accepts every entry.
// - Parse(json) is the parse step on its own (tests call it): entries in file order, missing
//   strings empty, a missing weight 0, other keys ignored. A missing file, text that is not
//   JSON, or no "ads" array is ONE warning line and an empty catalogue: the resources module's
//   for a missing file, else "Serializing ADs Data from JSON...[Still NULL]" (written once, not
//   every frame as the design had it).
//   A negative weight is read as 0, with one warning (a negative range would shadow others).
// - Ranges: entry 0 [0, w-1], entry i [end(i-1)+1, end(i-1)+w]; totalWeight the sum.
// - PickWeighted(r, previous) is the pick rule: the first range holding r; none -> previous,
//   or 0 when previous is -1. Pick(rng, previous) draws r in [0, totalWeight) (0 when the total
//   is 0) and applies it. An empty catalogue picks -1 and selects nothing.
// - OwnApplicationIdentifier(): AppDelegate's bundleIdentifier when set, else the device's
//   package identifier (the setting app.identifier): the game's own id, never promoted.
// - The link rules both promotion loaders share: ConversionURL(link) is the store link with
//   the referrer "&referrer=utm_source%3D" + own id + "%26utm_medium%3D_Morvik_AD";
//   EventSuffix(link, online, &package) takes the package identifier after the link's last
//   "=" and gives "OwnAdON_" / "OwnAdOFF_", "DVD_", then the identifier's pieces after the
//   first, run together; NetworkReachable() is any reachability the device reports.
// - Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Morvik {

std::string OwnApplicationIdentifier();
std::string ConversionURL(const std::string& storeLink);
std::string EventSuffix(const std::string& storeLink, bool online, std::string* packageName);
bool NetworkReachable();

struct CatalogueWeight {
  int32_t start = 0;
  int32_t end = -1;
};

class AdsLibrary : public eng::MonoBehaviour {
 public:
  struct Ad {
    std::string name, bundleId, folder_name, storelink, icon_name, videoname, endcardname;
    int32_t clipWeight = 0;
  };
  using Weight = CatalogueWeight;

  std::vector<Ad> allAdsGP;
  std::vector<Ad> allAdsIOS;  // never filled
  std::vector<Weight> adsWeight;
  std::optional<Ad> selectedAd;
  int32_t totalWeight = 0;
  std::optional<Ad> CPMini_SelectedAd;

  void Start() override;
  // Parses `json` and accepts its entries (see the contract); false when nothing usable.
  bool ParseJsonToObject(std::string_view json, const std::string& sourceName = "Ads/AdsGP");
  void CountTotalWeight();
  void AssignAdsWeightStartEndValues();
  int32_t PickWeighted(int32_t r, int32_t previous) const;
  int32_t Pick(std::mt19937& rng, int32_t previous);  // also sets selectedAd
};

class AdsLibraryMini : public eng::MonoBehaviour {
 public:
  struct Ad {
    std::string name, folder_name, storelink, icon_name, videoname, endcardname;
    int32_t clipWeight = 0;
  };
  using Weight = CatalogueWeight;

  std::vector<Ad> allAdsGP;
  std::vector<Ad> allAdsIOS;
  std::vector<Weight> adsWeight;
  std::optional<Ad> selectedAd;
  int32_t totalWeight = 0;

  void Start() override;
  bool ParseJsonToObject(std::string_view json, const std::string& sourceName = "Ads/AdsGP");
  void CountTotalWeight();
  void AssignAdsWeightStartEndValues();
  int32_t PickWeighted(int32_t r, int32_t previous) const;
  int32_t Pick(std::mt19937& rng, int32_t previous);
};

}  // namespace Morvik
