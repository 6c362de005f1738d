// game/core: AppDelegate, the application-level object (not a scene component).
//
// Contract
// - One instance per launch, owned by gs::Services: made (and Init() run) on the first
//   sharedManager() call. Create() replaces it with a fresh one.
// - Preference reads name their defaults: "tutorialIndex" 1, "DomainId" 0, "levelUnderWater" 0.
// - Times are whole UTC seconds since 1970-01-01 (plat::Clock, so tests can move the clock).
// - Text helpers never throw: malformed pieces are dropped (GetBucksOnlyPrice logs them).
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/constants.h"
#include "platform/clock/clock.h"

// A date-time without a zone.
using DateTime = plat::CivilTime;

class AppDelegate {
 public:
  int32_t selectedIdleGameId = 1;
  int32_t selectedTankIndex = 0;
  int32_t selectedBattleTest = 5;
  bool isVillageLevelBattleLevelSame = true;
  bool isGameNodeLoaded = false;
  int32_t gameCountToNextLevel = 10;
  int32_t selectedMap = 0;
  int32_t selectedBattle = 0;
  int32_t selectedBattleType = 0;
  int32_t startPanelIndex = -1;
  bool isLowDevice = false;
  std::string animalName = "Shark";
  std::string bundleIdentifier;
  bool isPortraitEnable = false;
  int32_t startProductId = 2808;
  bool isNoAdsBtnEnabled = false;
  int32_t isChineseVersion = 0;
  std::string ProductBuyPrice;
  int32_t selectedIdleItemDataIndex = 0;
  int32_t tutorialIndex = 0;
  int32_t tutorialEndIndex = 8;

  // The launch's instance, made on first use.
  static AppDelegate* sharedManager();
  // Replaces the launch's instance with a new one and runs its Init().
  static AppDelegate* Create();

  // Portrait flag from the screen size, tutorial index from the prefs; true.
  bool Init();

  int32_t GetTutorialIndex();
  void SetTutorialIndex(int32_t index);
  void UpdateTutorialIndex();

  DomainType GetDomainType();
  // 1 for the Chinese build: from the stored key, else from the package identifier
  // (contains "cn"), which is then stored.
  bool IsChineseVersion();

  // Short number text: 10,000 -> "10K", 10,000,000 -> "10M", 10,000,000,000 -> "10B".
  static std::string GetStringFromValue(int64_t value);

  static int32_t GetTime();
  static int32_t GetUnixTimstamp(const DateTime& date);
  static DateTime ConvertFromUnixTimestamp(int64_t seconds);
  void SetSpentTime();

  // N(dt2) - N(dt1): positive when dt2 is later.
  static int32_t GetNumberOfDaysDifference(const Date& dt1, const Date& dt2);
  static int32_t GetCountLeapYears(const Date& d);

  int32_t GetUserXp();

  // Splits at every occurrence of `separator`; empty pieces are dropped.
  static std::vector<std::string> ComponentsSeparatedByString(const std::string& text,
                                                              const std::string& separator);
  // The first run of digits, or "-1".
  static std::string SplitNumerAfterString(const std::string& userName);
  // "type,amount;type,amount..." with type 1 turned into type 3 at _newBucksValue and
  // zero-amount entries dropped.
  static std::string GetBucksOnlyPrice(const std::string& _strBuyPrice, int32_t _newBucksValue);

  int32_t GetProductIndex(int32_t /*productId*/) { return 0; }
  int32_t GetAdroidOSVersion() { return -1; }
  bool IsAmazonStoreVersion() { return false; }
  void LoadUserInfo(bool /*replaceDBFile*/) {}
  void AddDefaultObjects() {}
};
