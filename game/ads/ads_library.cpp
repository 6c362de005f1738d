/*
 * Loads a JSON catalogue of ads and draws one at random in proportion to its weight. Start reads
 * the text, ParseJsonToObject appends the usable entries to allAdsGP, and CountTotalWeight sums
 * the weights and lays them out as adjoining number ranges. Pick draws a number below the total
 * and returns the index of the range that holds it. Ranges and ads share their indexes, so the
 * code counts on one successful parse per object, before the first Pick. Both library classes use
 * the same helpers but differ in the file and the entries they take.
 */
#include "game/ads/ads_library.h"

#include <nlohmann/json.hpp>

#include <cctype>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "game/core/app_delegate.h"
#include "platform/device/device.h"

namespace Morvik {

namespace {

constexpr const char* kStillNull = "Serializing ADs Data from JSON...[Still NULL]";

// True for an empty string as well. The characters are read as unsigned char because std::isspace
// is undefined for negative values.
bool Blank(const std::string& s) {
  for (unsigned char c : s) {
    if (!std::isspace(c)) return false;
  }
  return true;
}

// A missing key and a value that isn't a string both give an empty string, so one bad field
// doesn't stop the parse.
std::string Str(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing or non-numeric weight counts as 0, and fractions are cut off: 2.9 gives 2. The warned
// flag is shared by the whole parse, so only the first negative weight is logged.
int32_t ReadWeight(const nlohmann::json& entry, const std::string& source, bool* warned) {
  auto it = entry.find("clipWeight");
  if (it == entry.end() || !it->is_number()) return 0;
  const double w = it->get<double>();
  // A negative weight would make ranges overlap: after 5 and -2, the next range would start at 3,
  // inside the first one (0 to 4).
  if (w < 0) {
    if (!*warned) {
      eng::Log::Warn(source + ": negative clipWeight read as 0 (entry \"" + Str(entry, "name") +
                     "\")");
      *warned = true;
    }
    return 0;
  }
  // Capped first, because casting a double beyond the int32_t range is undefined.
  return w > 2147483647.0 ? 2147483647 : static_cast<int32_t>(w);
}

// The entries of the text, or nullopt (with the one warning) when there is nothing usable.
std::optional<nlohmann::json> Entries(std::string_view json, const std::string& source) {
  // The last argument turns exceptions off; malformed text gives a discarded value, which is
  // tested next.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  // The order matters: the type and the key are checked before doc["ads"] is used, since [] throws
  // on an array or a string and would insert a missing key into an object.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("ads") || !doc["ads"].is_array() ||
      doc["ads"].empty()) {
    eng::Log::Warn(std::string(kStillNull) + " (" + source + ": no usable \"ads\" array)");
    return std::nullopt;
  }
  return doc["ads"];
}

// Gives each ad an inclusive range as wide as its weight. Weights 3, 0 and 2 give 0 to 2, 3 to 2
// and 3 to 4; the middle range is empty and can't be hit. The weights list must be empty on entry,
// as weights[i - 1] has to belong to the ad before.
template <class Ad, class W>
void AssignRanges(const std::vector<Ad>& ads, std::vector<W>& weights) {
  for (size_t i = 0; i < ads.size(); ++i) {
    W w;
    const int64_t prevEnd = i == 0 ? -1 : weights[i - 1].end;
    w.start = static_cast<int32_t>(prevEnd + 1);
    w.end = static_cast<int32_t>(prevEnd + ads[i].clipWeight);
    weights.push_back(w);
  }
}

template <class W>
int32_t PickIn(const std::vector<W>& weights, int32_t r, int32_t previous) {
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i].start <= r && r <= weights[i].end) return static_cast<int32_t>(i);
  }
  // Reached when no range holds r, as when all weights are 0. The previous index must be -1 or
  // valid for the list, because Pick uses the result as an index. It does not prevent repeats.
  return previous == -1 ? 0 : previous;
}

int32_t Draw(std::mt19937& rng, int32_t total) {
  // The distribution needs a lower bound no greater than the upper one, which a total of 0 would
  // break. A total of 5 draws 0 to 4.
  if (total <= 0) return 0;
  return std::uniform_int_distribution<int32_t>(0, total - 1)(rng);
}

// The catalogue's text; nullopt when the file is missing (the resources module has said so).
std::optional<std::string> LoadCatalogueText(const std::string& path) {
  auto text = eng::Resources::Load<eng::TextAsset>(path);
  if (!text) return std::nullopt;
  return text->text;
}

}  // namespace

std::string OwnApplicationIdentifier() {
  AppDelegate* app = AppDelegate::sharedManager();
  if (app && !app->bundleIdentifier.empty()) return app->bundleIdentifier;
  return plat::Device::PackageIdentifier();
}

// The link must already have a query, since the addition starts with "&". %3D and %26 are an
// encoded "=" and "&", which keep the source and medium inside the single referrer parameter.
std::string ConversionURL(const std::string& storeLink) {
  return storeLink + "&referrer=utm_source%3D" + OwnApplicationIdentifier() +
         "%26utm_medium%3D_Morvik_AD";
}

// Takes the text after the last "=" as the package name, then drops its first segment and the
// dots. A link ending in "id=com.foo.bar" gives "com.foo.bar" and, when online,
// "OwnAdON_DVD_foobar". A name without dots leaves nothing after "DVD_".
std::string EventSuffix(const std::string& storeLink, bool online, std::string* packageName) {
  const size_t eq = storeLink.rfind('=');
  *packageName = eq == std::string::npos ? storeLink : storeLink.substr(eq + 1);
  std::string joined;
  size_t start = packageName->find('.');
  while (start != std::string::npos) {
    const size_t next = packageName->find('.', start + 1);
    joined += packageName->substr(start + 1, next == std::string::npos ? std::string::npos
                                                                        : next - start - 1);
    start = next;
  }
  return std::string(online ? "OwnAdON_" : "OwnAdOFF_") + "DVD_" + joined;
}

bool NetworkReachable() {
  return plat::Device::Reachability() != plat::NetworkReachability::NotReachable;
}

// ---------------------------------------------------------------------------------------------
// AdsLibrary

void AdsLibrary::Start() {
  const bool chinese = AppDelegate::sharedManager()->IsChineseVersion();
  const std::string path = chinese ? "Ads/AdsGP_CN" : "Ads/AdsGP";
  // Without a text the list gets no entries and Pick returns -1. The path also serves as the
  // source name in warnings.
  if (std::optional<std::string> text = LoadCatalogueText(path)) ParseJsonToObject(*text, path);
  eng::Object::DontDestroyOnLoad(gameObject());
}

bool AdsLibrary::ParseJsonToObject(std::string_view json, const std::string& sourceName) {
  std::optional<nlohmann::json> entries = Entries(json, sourceName);
  if (!entries) return false;
  const std::string own = OwnApplicationIdentifier();
  bool warned = false;
  for (const nlohmann::json& e : *entries) {
    if (!e.is_object()) continue;
    Ad ad{.name = Str(e, "name"),
          .bundleId = Str(e, "bundleId"),
          .folder_name = Str(e, "folder_name"),
          .storelink = Str(e, "storelink"),
          .icon_name = Str(e, "icon_name"),
          .videoname = Str(e, "videoname"),
          .endcardname = Str(e, "endcardname"),
          .clipWeight = ReadWeight(e, sourceName, &warned)};
    // Leaves out the running app itself and entries with no bundle id.
    if (Blank(ad.bundleId) || ad.bundleId == own) continue;
    allAdsGP.push_back(std::move(ad));
  }
  // Runs after the filtering, so the ranges match the indexes of the kept ads.
  CountTotalWeight();
  return !allAdsGP.empty();
}

void AdsLibrary::CountTotalWeight() {
  for (const Ad& ad : allAdsGP) totalWeight += ad.clipWeight;
  AssignAdsWeightStartEndValues();
}

void AdsLibrary::AssignAdsWeightStartEndValues() { AssignRanges(allAdsGP, adsWeight); }

// Draws nothing and changes nothing, so the same r and previous give the same index for an
// unchanged list.
int32_t AdsLibrary::PickWeighted(int32_t r, int32_t previous) const {
  return PickIn(adsWeight, r, previous);
}

int32_t AdsLibrary::Pick(std::mt19937& rng, int32_t previous) {
  // An empty list returns -1 and leaves selectedAd as it was, so callers must test the index
  // before using either.
  if (allAdsGP.empty()) return -1;
  const int32_t index = PickWeighted(Draw(rng, totalWeight), previous);
  selectedAd = allAdsGP[static_cast<size_t>(index)];
  return index;
}

// ---------------------------------------------------------------------------------------------
// AdsLibraryMini

void AdsLibraryMini::Start() {
  if (std::optional<std::string> text = LoadCatalogueText("Ads/AdsGP")) {
    ParseJsonToObject(*text, "Ads/AdsGP");
  }
}

// Reads no bundle id and filters nothing by it, so an entry for the running app stays in the list,
// unlike in AdsLibrary.
bool AdsLibraryMini::ParseJsonToObject(std::string_view json, const std::string& sourceName) {
  std::optional<nlohmann::json> entries = Entries(json, sourceName);
  if (!entries) return false;
  bool warned = false;
  for (const nlohmann::json& e : *entries) {
    if (!e.is_object()) continue;
    allAdsGP.push_back(Ad{.name = Str(e, "name"),
                          .folder_name = Str(e, "folder_name"),
                          .storelink = Str(e, "storelink"),
                          .icon_name = Str(e, "icon_name"),
                          .videoname = Str(e, "videoname"),
                          .endcardname = Str(e, "endcardname"),
                          .clipWeight = ReadWeight(e, sourceName, &warned)});
  }
  // Needs the complete list, because the total and the ranges are both worked out from it.
  CountTotalWeight();
  return !allAdsGP.empty();
}

void AdsLibraryMini::CountTotalWeight() {
  for (const Ad& ad : allAdsGP) totalWeight += ad.clipWeight;
  AssignAdsWeightStartEndValues();
}

void AdsLibraryMini::AssignAdsWeightStartEndValues() { AssignRanges(allAdsGP, adsWeight); }

int32_t AdsLibraryMini::PickWeighted(int32_t r, int32_t previous) const {
  return PickIn(adsWeight, r, previous);
}

// With weights 3, 0 and 2, a draw of 3 selects index 2; the ad of weight 0 is passed over.
int32_t AdsLibraryMini::Pick(std::mt19937& rng, int32_t previous) {
  if (allAdsGP.empty()) return -1;
  const int32_t index = PickWeighted(Draw(rng, totalWeight), previous);
  selectedAd = allAdsGP[static_cast<size_t>(index)];
  return index;
}

}  // namespace Morvik
