// game/defense: the names of the defence scene's objects that the bot and the checks look for.
#pragma once

namespace dino_defense {

inline constexpr const char* kDefenceCanvas = "DefenceCanvas";
inline constexpr const char* kWinPanel = "WinPanel";
inline constexpr const char* kFailPanel = "FailPanel";
inline constexpr const char* kNextButton = "btnNextLevel";
inline constexpr const char* kWinHomeButton = "btnWinHome";
inline constexpr const char* kRestartButton = "btnRestart";
inline constexpr const char* kFailHomeButton = "btnFailHome";
inline constexpr const char* kTutorialHand = "TutorialHand";

}  // namespace dino_defense
