// game/defense: dino_defense difficulty, what the stored defence level number L changes.
//
// Contract
// - EnemySpeed(base, L): base + 0.2 x L for L <= 9, base + 2 beyond (negative L counts as 0).
// - EnemySpawnDelay(L): 0.75 - 0.05 x L seconds for L <= 9, 0.25 s beyond.
// - EnemySpawnerHealth(L): 10 + 3 x L for L <= 9, 40 beyond.
// - GateValue(base, L): the printed value, +1 when L > 5, +2 when L > 10.
// - TemplateIndex(L, count): L mod count (never negative; 0 when count <= 0).
// - Pure functions; any thread.
#pragma once

namespace dino_defense {

inline constexpr const char* kLevelKey = "current_Level_defense";
inline constexpr const char* kBattleCountKey = "DefenceBattleCompleteCount";
inline constexpr int kWinCoins = 20;
inline constexpr int kReportedWins = 5;

float EnemySpeed(float base, int level);
float EnemySpawnDelay(int level);
int EnemySpawnerHealth(int level);
int GateValue(int base, int level);
int TemplateIndex(int level, int count);

}  // namespace dino_defense
