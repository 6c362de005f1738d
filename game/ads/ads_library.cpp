#include "game/ads/ads_library.h"

namespace Morvik {

void AdsLibrary::Start() {}
bool AdsLibrary::ParseJsonToObject(std::string_view, const std::string&) { return false; }
void AdsLibrary::CountTotalWeight() {}
void AdsLibrary::AssignAdsWeightStartEndValues() {}
int32_t AdsLibrary::PickWeighted(int32_t, int32_t previous) const { return previous; }
int32_t AdsLibrary::Pick(std::mt19937&, int32_t previous) { return previous; }

void AdsLibraryMini::Start() {}
bool AdsLibraryMini::ParseJsonToObject(std::string_view, const std::string&) { return false; }
void AdsLibraryMini::CountTotalWeight() {}
void AdsLibraryMini::AssignAdsWeightStartEndValues() {}
int32_t AdsLibraryMini::PickWeighted(int32_t, int32_t previous) const { return previous; }
int32_t AdsLibraryMini::Pick(std::mt19937&, int32_t previous) { return previous; }

}  // namespace Morvik
