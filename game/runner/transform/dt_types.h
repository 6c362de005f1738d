// game/runner/transform: the small enums of the transform runner.
//
// Contract
// - DTEType: the player's form, and the form a form gate gives. The values index
//   DTCollsion::EvolveModels and DTGates::EvolveModelSprites. Obsticle moves like a flyer.
// - DTERoadType: the road a form gate stands on (the road right behind it).
// - ePlayerType: who drives a body (kept on the body; nothing else reads it).
// - DTControllerTypes: the steering's input source (the same values as ControllerTypes).
// - FormName / RoadName: the spelling used in level files, the trace and logs ("Default",
//   "Aqua", "Bird", "climber", "Rock", "Obsticle"; "Water", "Land", "Mountain", "other"); an out
//   of range value reads "?". FormFromName / RoadFromName read them back (false when unknown).
// - DTHazard and FormSurvives: what each form survives on the road, the rule DTCollsion plays
//   out, written once for the level linter, the level generator and the bot (a test holds
//   DTCollsion to it): Water kills all but Aqua and Bird; LandGate (an Aqua gate whose road is
//   Land) kills Aqua only; Spike kills all but Bird; Trap kills every form (dodge it); RockWall
//   ("WallSolo") and Rock kill all but Rock; Climb ("Copy", a cliff) kills all but climber.
#pragma once

#include <string_view>

namespace Gorgostomp {

enum class DTEType : int { Default = 0, Aqua = 1, Bird = 2, climber = 3, Rock = 4, Obsticle = 5 };
inline constexpr int kDTFormCount = 6;
inline constexpr int kDTVariantCount = 3;

enum class DTERoadType : int { Water = 0, Land = 1, Mountain = 2, other = 3 };

enum class ePlayerType : int { Player = 0, Bot = 1 };

enum class DTControllerTypes : int { Keyboard = 0, Mobile = 1 };

enum class DTHazard : int { Water, LandGate, Spike, Trap, RockWall, Rock, Climb };

bool FormSurvives(DTEType form, DTHazard hazard);

std::string_view FormName(DTEType form);
std::string_view RoadName(DTERoadType road);
bool FormFromName(std::string_view name, DTEType& out);
bool RoadFromName(std::string_view name, DTERoadType& out);

}  // namespace Gorgostomp
