// gs::Services over launches: one instance of each plain service per launch, reached through
// its accessor, and a relaunch (one call) starts every one of them afresh.
#include "game/core/services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/app_delegate.h"
#include "game/runner/game_loader.h"
#include "game/runner/game_manager.h"
#include "game/services/firebase_manager.h"
#include "game/services/haptic_controller.h"
#include "game/services/native_wrapper.h"
#include "game/services/networking.h"
#include "game/services/tenjin_manager.h"
#include "game/services/user_stats.h"
#include "game/ui/pg_board.h"
#include "game/ui/shop_catalogue.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager;

// One service's state: changed in one launch, then checked in the next.
struct Case {
  const char* name;
  std::function<void()> change;
  std::function<bool()> isFresh;
};

std::vector<Case> Cases() {
  return {
      // A request left waiting in one launch is not waiting in the next.
      {"AdViewer",
       [] { Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo([](bool) {}, "CoinShort"); },
       [] {
         return !Morvik::AdViewer::instance().busy() && Morvik::AdViewer::instance().adSource.empty();
       }},
      // A component now: a new launch's engine has none until something asks for it.
      {"MobileAdsManager", [] { Morvik::MobileAdsManager::Instance(); },
       [] { return Morvik::MobileAdsManager::instance.get() == nullptr; }},
      {"GameLoader", [] { Morvik::GameLoader::loadCompleted() = true; },
       [] { return !Morvik::GameLoader::loadCompleted(); }},
      {"HapticController", [] { Morvik::HapticController::Init(); },
       [] { return !Morvik::HapticController::Shared().initialised; }},
      {"TenjinManager", [] { Morvik::TenjinManager::Shared().initialized = true; },
       [] { return !Morvik::TenjinManager::Shared().initialized; }},
      {"NativeWrapper", [] { Morvik::NativeWrapper::Shared().countryCode = "DE"; },
       [] { return Morvik::NativeWrapper::GetCountryCode() == "01"; }},
      {"FirebaseManager",
       [] { Morvik::FirebaseManager::GetInstance()->firebaseInitialized = true; },
       [] { return Morvik::FirebaseManager::instance() == nullptr; }},
      {"UserStats", [] { Morvik::UserStats::GetInstance()->currentBattleCounter = 9; },
       [] { return Morvik::UserStats::GetInstance()->currentBattleCounter == 0; }},
      {"Networking", [] { Morvik::Networking::getInstance()->selectedAd = 3; },
       [] { return Morvik::Networking::getInstance()->selectedAd == 0; }},
      {"AppDelegate", [] { AppDelegate::sharedManager()->selectedMap = 4; },
       [] { return AppDelegate::sharedManager()->selectedMap == 0; }},
      {"ShopDataManager", [] { ShopDataManager::Instance().strShopItem.clear(); },
       [] { return ShopDataManager::Instance().strShopItem.size() == 7; }},
      {"LevelPrefabManager", [] { Gorgostomp::LevelPrefabManager::Instance().levelIdList.clear(); },
       [] { return Gorgostomp::LevelPrefabManager::Instance().levelIdList.size() == 20; }},
      {"PgBoardLoader", [] { Gorgostomp::PgBoardLoader::instance().openCount = 5; },
       [] { return Gorgostomp::PgBoardLoader::instance().openCount == 0; }},
  };
}

TEST(PlainServices, ARelaunchStartsEveryServiceAfresh) {
  eng::Settings::Clear();
  Sim sim;
  for (const Case& c : Cases()) {
    EXPECT_TRUE(c.isFresh()) << c.name << " in the first launch";
    c.change();
    EXPECT_FALSE(c.isFresh()) << c.name << " kept nothing within its launch";
  }
  const uint64_t firstLaunch = gs::Services::Current().launch();
  sim.Relaunch();
  EXPECT_NE(gs::Services::Current().launch(), firstLaunch);
  for (const Case& c : Cases()) EXPECT_TRUE(c.isFresh()) << c.name << " after the relaunch";
}

TEST(PlainServices, TheSlowServicesAreMadeOnFirstUseAndThenKept) {
  Sim sim;
  gs::Services& services = gs::Services::Current();
  EXPECT_EQ(services.firebaseIfMade(), nullptr);
  EXPECT_EQ(Morvik::FirebaseManager::instance(), nullptr) << "instance() does not make it";
  Morvik::UserStats* stats = Morvik::UserStats::GetInstance();
  EXPECT_EQ(Morvik::UserStats::GetInstance(), stats);
  EXPECT_EQ(&services.userStats(), stats);
  EXPECT_EQ(Morvik::Networking::create(), Morvik::Networking::getInstance());
  AppDelegate* app = AppDelegate::sharedManager();
  EXPECT_EQ(AppDelegate::sharedManager(), app);
  AppDelegate* fresh = AppDelegate::Create();
  EXPECT_EQ(AppDelegate::sharedManager(), fresh) << "Create() replaces it";
}

}  // namespace
