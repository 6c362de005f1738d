// game/core: the values the whole game shares and nobody owns.
//
// Contract
// - `Constants` (global namespace, static only): preference key names, resource folder prefixes,
//   a few numbers, six shared waits, the two display-name lists and four small helpers. Every
//   value is fixed at compile time; nothing runs in a static initialiser.
// - The enumerations beside it are 32-bit integers with fixed values; only DomainType is read by
//   game logic (AppDelegate::GetDomainType).
// - `Date` is a plain calendar record used by the day-difference helpers of AppDelegate.
// - The shared waits are awaitable inside a routine: `co_await Constants::oneSec;`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "game/core/progress.h"

// A reusable wait of scaled game seconds; `co_await` it inside a routine.
struct SharedWait {
  float seconds = 0.0f;
};
inline eng::detail::WaitAwaiter operator co_await(SharedWait w) {
  return eng::Wait(w.seconds);
}

// ---------------------------------------------------------------------------------------------
// Enumerations shared by the game.

enum class ScenceIndex : int32_t { Game = 0, Battle = 1 };
enum class DomainType : int32_t { A = 1, B = 2 };
enum class BattleType : int32_t {
  None = 0,
  Campaign = 1,
  TowerOblivion = 1094,
  Challenge9 = 1095,
  Colosseum = 1099,
};
enum class FightDragonType : int32_t { Auto = 0, Skill = 1 };
enum class FightSystemType : int32_t {
  AllAuto = 1,
  CampaignSkillAllAuto = 2,
  TowerOblivionSkillAllAuto = 3,
};
enum class OwnerShip : int32_t { owned = 1, opponent = 2 };
enum class ResourceIndex : int32_t {
  productRewardIndex = -2,
  xpIndex = -1,
  coinsIndex = 1,
  foodsIndex = 2,
  bucksIndex = 3,
  evoMatarialsIndex = 4,
  cashIndex = 1001,
  superCashIndex = 1002,
  idleCashIndex = 1003,
};
enum class SkillType : int32_t { Elemental = 1, Static = 2 };
enum class Age : int32_t {
  Baby = 1,
  BabyX = 2,
  BabyY = 3,
  Adult = 4,
  AdultX = 5,
  AdultY = 6,
  Old = 7,
  OldX = 8,
  OldY = 9,
};
enum class kAnimSeq : int32_t {
  WalkSwim = 0,
  Fly = 1,
  ExtMove = 2,
  Eat = 3,
  Fire = 4,
  ExtActivity = 5
};
enum class FXType : int32_t { deathFx = 0, magicFx = 1 };
enum class Panel : int32_t {
  Home = 1,
  PanelLevelUp = 2,
  PanelOfflineEarning = 3,
  PanelAdBoost = 4,
  PanelDragon = 5,
  PanelPgBoard = 6,
  PanelJackpot = 7,
  PanelAlert = 8,
  Panel100x = 9,
  sioStart = 101,
  sioGame = 102,
  sioGameLeaderBoard = 103,
  sioBuyProduct = 104,
  Evolve = 105,
  IAP = 106,
  RewardRequest = 107,
  RewardClaim = 108,
  buyProductByPlay = 120,
  IAPSmall = 122,
  IAPOld = 124,
  PackChest = 130,
  PurchaseCompleted = 140,
  VictoryIAP = 150,
  Victory = 151,
  PGBoard = 152,
  PanelInstantCash = 153,
  PanelGetFreeGemPopup = 154,
  ProductDetail = 201,
};

// A calendar day: d 1-31, m 1-12, y the year.
struct Date {
  int32_t d = 1;
  int32_t m = 1;
  int32_t y = 1970;
};

// ---------------------------------------------------------------------------------------------

class Constants {
 public:
  Constants() = delete;

  // Preference key names.
  static constexpr const char* dbVersionString = "DBversion";
  static constexpr const char* SelectedProdcutId = "SelectedProdcutId";
  static constexpr const char* levelUnderWater = "levelUnderWater";
  static constexpr const char* crossPromoMiniAdCounter = "crossPromoMiniAdCounter";
  static constexpr const char* vibration = "virbration";
  static constexpr const char* sound = "sound";
  static constexpr const char* SessionCounter = "gameOpenCounter";
  static constexpr const char* NoAdsFlag = "NoAdsFlag";
  static constexpr const char* domainId = gs::progress::kDomainIdKey;
  static constexpr const char* iapPanelDirectionTracker = "iapPanelDirectionTracker";
  static constexpr const char* totalVictory = "totalVictory";
  static constexpr const char* tryThisSharkCount = "TryThisSharkCount";
  static constexpr const char* tryThisSharkID = "TryThisSharkID";
  static constexpr const char* tryingSharkBool = "TryingSharkBool";
  static constexpr const char* chineseVersion = "IsChineseVersion";
  static constexpr const char* adViewCount = "AdViewCount";
  static constexpr const char* tagOfflineEarning = "TagOfflineEarning";

  // Resource folder prefixes. Each nested prefix is its parent's text followed by its own part;
  // "Animal/" deliberately does not start with "Resources/".
  static constexpr const char* folderResources = "Resources/";
  static constexpr const char* folderResourcesAnimal = "Animal/";
  static constexpr const char* folderResourcesAnimalIcon = "Animal/Icon/";
  static constexpr const char* folderResourcesAnimalFrontFace = "Animal/FrontFace/";
  static constexpr const char* folderResourcesAnimalAnimation = "Animal/Animation/";
  static constexpr const char* folderResourcesImages = "Images/";
  static constexpr const char* folderResourcesImagesElement = "Images/Element/";
  static constexpr const char* folderResourcesImagesElementFlag = "Images/Element/Flag/";
  static constexpr const char* folderResourcesImagesElementIcon = "Images/Element/Icon/";
  static constexpr const char* folderResourcesImagesElementLevelBG = "Images/Element/LevelBG/";
  static constexpr const char* folderResourcesImagesInAppPurchase = "Images/InAppPurchase/";
  static constexpr const char* folderResourcesImagesStore = "Images/Store/";
  static constexpr const char* folderResourcesImagesStoreQuest = "Images/Store/Quest/";
  static constexpr const char* folderResourcesImagesStoreBackground = "Images/Store/Background/";
  static constexpr const char* folderResourcesImagesStoreProductUpdate =
      "Images/Store/ProductUpdate/";
  static constexpr const char* folderResourcesImagesStoreProductUpdateBackground =
      "Images/Store/ProductUpdate/Background/";
  static constexpr const char* folderResourcesImagesStoreIsland = "Images/Store/Island/";
  static constexpr const char* folderResourcesImagesStoreIslandThumbnails =
      "Images/Store/Island/Thumbnails/";
  static constexpr const char* folderResourcesImagesResourceBar = "Images/ResourceBar/";
  static constexpr const char* folderResourcesImagesButton = "Images/Button/";
  static constexpr const char* folderResourcesImagesRarity = "Images/Rarity/";
  static constexpr const char* folderResourcesImagesRarityBackground = "Images/Rarity/Background/";
  static constexpr const char* folderResourcesImagesFight = "Images/Fight/";
  static constexpr const char* folderResourcesImagesFightWinLoose = "Images/Fight/WinLoose/";
  static constexpr const char* folderResourcesImagesFightMapDesign = "Images/Fight/MapDesign/";
  static constexpr const char* folderResourcesProductLand = "Images/ProductLand/";
  static constexpr const char* folderResourcesFarmLand = "Images/Farm/";
  static constexpr const char* folderImagesFight = "Images/Fight/";
  static constexpr const char* folderImagesFightStage = "Images/Fight/Stage/";
  static constexpr const char* folderImagesFightLowResulation = "Images/Fight/LowResulation/";

  // Numbers.
  static constexpr int32_t divideValue = 1;
  static constexpr int32_t HealthMultiplier = 10;
  static constexpr float FastBattle = 1.8f;
  static constexpr int32_t MaxPlayCount = 10;
  static constexpr int32_t MaxIsland = 10;
  static inline int32_t adViewCountDivisor = 20;
  // Default of the interstitial counter "IntAdCounter" when the event report reads it.
  static inline int32_t IntAdCountStart = 100000;

  // Shared waits (scaled seconds).
  static constexpr SharedWait oneSec{1.0f};
  static constexpr SharedWait tenSec{10.0f};
  static constexpr SharedWait fifteenSec{15.0f};
  static constexpr SharedWait jackpotDisappearDelay{30.0f};
  static constexpr SharedWait jackpotAppearDelay{90.0f};
  static constexpr SharedWait OneFiftySec{150.0f};

  // Display names of computer opponents, and short fighter nicknames.
  static constexpr std::array<std::string_view, 21> BotName = {
      "Ava", "Bruno", "Chloe", "Dario", "Elena", "Felix", "Greta", "Hugo",  "Iris", "Jonas", "Kira",
      "Leo", "Mila",  "Nico",  "Olga",  "Pablo", "Rosa",  "Sami",  "Tessa", "Umar", "Vera",
  };
  static constexpr std::array<std::string_view, 6> allFighterName = {
      "Chomper", "Rex", "Spike", "Talon", "Boulder", "Fang",
  };

  // `length` distinct names drawn at random from BotName (eng::Random), in draw order.
  // `length` must be at most 21.
  static std::vector<std::string> GetBotNameList(int length);
  // "PlayCount" followed by the decimal mapIndex.
  static std::string GetMapIndexKey(int mapIndex);
  // score * (mapIndex + 1).
  static int CoinLevelMultiplier(int score, int mapIndex);
  // The decimal productId followed by "AdViewCount".
  static std::string GetAdViewCountTag(int productId);
};
