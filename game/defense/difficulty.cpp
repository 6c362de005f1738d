/*
 * Turns the stored level number into enemy speed, release delay, tower health and gate value; the
 * first three rise or fall in straight lines that settle at level 10's value.
 */
#include "game/defense/difficulty.h"

#include <algorithm>

namespace dino_defense {

namespace {
int Clamped(int level) { return std::max(level, 0); }
}  // namespace

float EnemySpeed(float base, int level) {
  const int l = Clamped(level);
  return l <= 9 ? base + 0.2f * static_cast<float>(l) : base + 2.0f;
}

float EnemySpawnDelay(int level) {
  const int l = Clamped(level);
  return l <= 9 ? 0.75f - 0.05f * static_cast<float>(l) : 0.25f;
}

int EnemySpawnerHealth(int level) {
  const int l = Clamped(level);
  return l <= 9 ? 10 + 3 * l : 10 + 30;
}

int GateValue(int base, int level) {
  if (level > 10) return base + 2;
  if (level > 5) return base + 1;
  return base;
}

int TemplateIndex(int level, int count) {
  if (count <= 0) return 0;
  // The remainder keeps the sign of level: -1 with 3 templates gives -1, shifted to 2.
  const int r = level % count;
  return r < 0 ? r + count : r;
}

}  // namespace dino_defense
