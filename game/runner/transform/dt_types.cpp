/*
 * Decides which form survives which hazard, and converts forms and roads to and from their text
 * names. Both directions use the enum value as the array index, so the name arrays must keep the
 * enums' order.
 */
#include "game/runner/transform/dt_types.h"

#include <array>

namespace Gorgostomp {

namespace {
constexpr std::array<std::string_view, kDTFormCount> kFormNames = {
    "Default", "Aqua", "Bird", "climber", "Rock", "Obsticle"};
constexpr std::array<std::string_view, 4> kRoadNames = {"Water", "Land", "Mountain", "other"};
}  // namespace

bool FormSurvives(DTEType form, DTHazard hazard) {
  switch (hazard) {
    case DTHazard::Water:
      return form == DTEType::Aqua || form == DTEType::Bird;
    case DTHazard::LandGate:
      return form != DTEType::Aqua;
    case DTHazard::Spike:
      return form == DTEType::Bird;
    case DTHazard::Trap:
      return false;
    case DTHazard::RockWall:
    case DTHazard::Rock:
      return form == DTEType::Rock;
    case DTHazard::Climb:
      return form == DTEType::climber;
  }
  // Reached only by a value outside the enum, which counts as not survived.
  return false;
}

std::string_view FormName(DTEType form) {
  const int i = static_cast<int>(form);
  // The range test comes before the indexing, so a cast value such as 6 or -1 gives "?".
  return (i >= 0 && i < kDTFormCount) ? kFormNames[static_cast<size_t>(i)] : "?";
}

std::string_view RoadName(DTERoadType road) {
  const int i = static_cast<int>(road);
  return (i >= 0 && i < static_cast<int>(kRoadNames.size())) ? kRoadNames[static_cast<size_t>(i)]
                                                             : "?";
}

// The match is exact, so "climber" is found and "Climber" is not; on failure out keeps its old
// value.
bool FormFromName(std::string_view name, DTEType& out) {
  for (size_t i = 0; i < kFormNames.size(); ++i) {
    if (kFormNames[i] == name) {
      out = static_cast<DTEType>(i);
      return true;
    }
  }
  return false;
}

bool RoadFromName(std::string_view name, DTERoadType& out) {
  for (size_t i = 0; i < kRoadNames.size(); ++i) {
    if (kRoadNames[i] == name) {
      out = static_cast<DTERoadType>(i);
      return true;
    }
  }
  return false;
}

}  // namespace Gorgostomp
