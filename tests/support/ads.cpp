/*
 * Holds one list of ad network settings as text pairs and can apply it to the engine's settings,
 * so both uses share the same values.
 */
#include "tests/support/ads.h"

#include "engine/core/settings.h"

namespace gs::testing {

std::vector<std::pair<std::string, std::string>> FastNetworkSettings() {
  return {
      {"ads.network.init_seconds", "0.05"},
      {"ads.network.load_seconds_min", "0.05"},
      {"ads.network.load_seconds_max", "0.05"},
      {"ads.network.fill_rate", "1"},
      {"ads.network.expiry_seconds", "3600"},
      {"ads.network.display_failure_rate", "0"},
      {"ads.network.rewarded_seconds", "2"},
      {"ads.network.interstitial_seconds", "0.5"},
      {"ads.network.reward_order", "before_hidden"},
      {"ads.network.reward_drop_rate", "0"},
      {"ads.network.reward_duplicate_rate", "0"},
      {"ads.network.late_hidden_rate", "0"},
  };
}

void FastNetwork() {
  // Replaces whatever these twelve keys held before, so a test's own values must be set
  // afterwards.
  for (const auto& [key, value] : FastNetworkSettings()) eng::Settings::Set(key, value);
}

}  // namespace gs::testing
