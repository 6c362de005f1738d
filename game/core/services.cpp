/*
 * Holds the one live Services object in a file-level pointer and builds its services, either with
 * the object or on first request. The constructor publishes the pointer as its last act and the
 * destructor clears it before the members go, so code run by a member's constructor or destructor
 * gets null from Find(). Getters whose service needs a set-up call store the service first, so
 * that call can ask for the same service again without making a second one.
 */
#include "game/core/services.h"

#include <cassert>

#include "game/ads/rewarded_flow.h"
#include "game/core/app_delegate.h"
#include "game/runner/game_manager.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/services/firebase_manager.h"
#include "game/services/haptic_controller.h"
#include "game/services/native_wrapper.h"
#include "game/services/networking.h"
#include "game/services/notification_center.h"
#include "game/services/tenjin_manager.h"
#include "game/services/user_stats.h"
#include "game/swap/level_prefab_manager.h"
#include "game/ui/pg_board.h"
#include "game/ui/shop_catalogue.h"

namespace gs {

namespace {
// Set only by the constructor and destructor below (no work before main).
constinit Services* g_current = nullptr;
// Never reset, so numbers do not repeat across launches: the first Services gets 1, the next 2,
// and 0 belongs to none.
constinit uint64_t g_lastLaunch = 0;
}  // namespace

Services::Services()
    : launch_(++g_lastLaunch),
      nativeWrapper_(std::make_unique<Morvik::NativeWrapper>()),
      tenjin_(std::make_unique<Morvik::TenjinManager>()),
      haptics_(std::make_unique<Morvik::HapticController>()),
      adViewer_(std::make_unique<Morvik::AdViewer>()),
      shopData_(std::make_unique<Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager>()),
      levelPrefabs_(std::make_unique<Gorgostomp::LevelPrefabManager>()),
      dtLevelPrefabs_(std::make_unique<Gorgostomp::DTLevelPrefabManager>()),
      pgBoardLoader_(std::make_unique<Gorgostomp::PgBoardLoader>()),
      swapLevelPrefabs_(std::make_unique<Patrolix::Scripts::LevelPrefabManager>()) {
  assert(!g_current && "only one Services may exist at a time");
  notificationCenter_ = std::make_unique<Morvik::DesktopCenter>();  // local notifications
  g_current = this;
}

Services::~Services() {
  g_current = nullptr;
}

Services& Services::Current() {
  assert(g_current && "no Services: the app and Sim create one with the engine");
  return *g_current;
}

Services* Services::Find() {
  return g_current;
}

AppDelegate& Services::appDelegate() {
  if (!appDelegate_) NewAppDelegate();
  return *appDelegate_;
}

// The new object is complete before the old one is destroyed, and in place before Init() runs.
// References handed out earlier are dead after this.
AppDelegate& Services::NewAppDelegate() {
  appDelegate_ = std::make_unique<AppDelegate>();
  appDelegate_->Init();
  return *appDelegate_;
}

Morvik::UserStats& Services::userStats() {
  if (!userStats_) {
    userStats_ = std::make_unique<Morvik::UserStats>();
    // serverLink is static and outlives this object, so each launch sets it again from the
    // settings.
    Morvik::UserStats::serverLink = Morvik::Networking::ServerLinkFromSettings();
  }
  return *userStats_;
}

Morvik::FirebaseManager& Services::firebase() {
  if (!firebase_) firebase_ = std::make_unique<Morvik::FirebaseManager>();
  return *firebase_;
}

Morvik::Networking& Services::networking() {
  if (!networking_) {
    networking_ = std::make_unique<Morvik::Networking>();
    networking_->init();
  }
  return *networking_;
}

}  // namespace gs
