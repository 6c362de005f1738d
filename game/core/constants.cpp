/*
 * Builds preference keys from numbers, scales a score by map, and draws distinct opponent names by
 * redrawing on a repeat.
 */
#include "game/core/constants.h"

#include <algorithm>
#include <cassert>

#include "engine/core/core.h"

std::vector<std::string> Constants::GetBotNameList(int length) {
  const int total = static_cast<int>(BotName.size());
  assert(length <= total && "GetBotNameList: more names asked than the list holds");
  // Names are distinct, so the loop below could not end for a length above the list size where
  // assert is compiled out. A negative length gives an empty list.
  length = std::clamp(length, 0, total);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(length));
  while (static_cast<int>(names.size()) < length) {
    std::string name(BotName[static_cast<size_t>(eng::Random::Range(0, total))]);
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(std::move(name));
  }
  return names;
}

std::string Constants::GetMapIndexKey(int mapIndex) {
  return "PlayCount" + std::to_string(mapIndex);
}

int Constants::CoinLevelMultiplier(int score, int mapIndex) {
  return score * (mapIndex + 1);
}

std::string Constants::GetAdViewCountTag(int productId) {
  return std::to_string(productId) + adViewCount;
}
