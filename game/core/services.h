// game/core: gs::Services, the one owner of the game's plain (non-component) services.
//
// Contract
// - One Services object is one launch. The app creates it right after the engine and drops it
//   before the engine ends; the Sim test fixture does the same, and Sim::Relaunch builds a new
//   one, so a new launch starts with every service forgotten. Only one exists at a time.
// - Current() is the live one (asserts that there is one); Find() answers null instead.
// - Every accessor (AppDelegate::sharedManager(), UserStats::GetInstance(),
//   Networking::getInstance(), FirebaseManager::GetInstance(), AdViewer::instance(),
//   ShopDataManager::Instance(), LevelPrefabManager::Instance() (both), PgBoardLoader::instance(),
//   TenjinManager::Shared(), ...) is a one-line forward into the live Services.
// - The services that read settings, the device or the screen when they are made (AppDelegate,
//   UserStats, FirebaseManager, Networking) are made on first use, so those reads happen when
//   a launch first needs them. The loader's start-up stages make the first uses, which brings
//   them up in the boot order: UserStats, then AppDelegate, in the loader's Awake; then
//   FirebaseManager and Networking in its start routine. The others hold plain state and are
//   made with the Services object. Everything is dropped in the reverse order of the members.
// - launch() is a number no other Services of this process has: work that outlives a launch
//   (an analytics answer posted to the main thread) compares it and does nothing.
// - A new service goes here: a member (or a made-on-first-use slot), and its accessor forwards.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ads/ads.h"
#include "platform/firebase/firebase.h"

class AppDelegate;

namespace Morvik {
class UserStats;
class FirebaseManager;
class Networking;
class TenjinManager;
class HapticController;
class NativeWrapper;
class AdViewer;
class DesktopCenter;
}  // namespace Morvik

namespace Gorgostomp {
class LevelPrefabManager;
class DTLevelPrefabManager;
class PgBoardLoader;
}  // namespace Gorgostomp

namespace Patrolix::Scripts {
class LevelPrefabManager;
}

namespace Gorgostomp_Mini_Game::Shop::Scripts {
class ShopDataManager;
}

namespace gs {

class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  static Services& Current();
  static Services* Find();

  uint64_t launch() const { return launch_; }

  // Made on first use (see the contract).
  AppDelegate& appDelegate();
  // Replaces the application object with a freshly made one (its Init() runs again).
  AppDelegate& NewAppDelegate();
  Morvik::UserStats& userStats();
  Morvik::FirebaseManager& firebase();
  Morvik::FirebaseManager* firebaseIfMade() { return firebase_.get(); }
  Morvik::Networking& networking();

  // Made with the Services object.
  Morvik::NativeWrapper& nativeWrapper() { return *nativeWrapper_; }
  Morvik::TenjinManager& tenjin() { return *tenjin_; }
  Morvik::HapticController& haptics() { return *haptics_; }
  Morvik::AdViewer& adViewer() { return *adViewer_; }
  Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager& shopData() { return *shopData_; }
  Gorgostomp::LevelPrefabManager& levelPrefabs() { return *levelPrefabs_; }
  Gorgostomp::DTLevelPrefabManager& dtLevelPrefabs() { return *dtLevelPrefabs_; }
  Gorgostomp::PgBoardLoader& pgBoardLoader() { return *pgBoardLoader_; }
  // The dino-swap runner's level pick.
  Patrolix::Scripts::LevelPrefabManager& swapLevelPrefabs() { return *swapLevelPrefabs_; }

  // Local notifications: the desktop notification center of this launch.
  Morvik::DesktopCenter& notificationCenter() { return *notificationCenter_; }

  // The game loader's per-launch memory: loading completed once in this launch.
  bool loaderLoadCompleted = false;

 private:
  uint64_t launch_ = 0;
  // The analytics and remote-config stand-in's memory of this launch; first made, last gone.
  plat::FirebaseLaunch firebaseLaunch_;
  // The stand-in ad network's memory of this launch; made right after it, gone right before it.
  plat::ads::AdNetworkLaunch adNetworkLaunch_;
  // Plain state, made with the Services object.
  std::unique_ptr<Morvik::NativeWrapper> nativeWrapper_;
  std::unique_ptr<Morvik::TenjinManager> tenjin_;
  std::unique_ptr<Morvik::HapticController> haptics_;
  std::unique_ptr<Morvik::AdViewer> adViewer_;
  std::unique_ptr<Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager> shopData_;
  std::unique_ptr<Gorgostomp::LevelPrefabManager> levelPrefabs_;
  std::unique_ptr<Gorgostomp::DTLevelPrefabManager> dtLevelPrefabs_;
  std::unique_ptr<Gorgostomp::PgBoardLoader> pgBoardLoader_;
  std::unique_ptr<Patrolix::Scripts::LevelPrefabManager> swapLevelPrefabs_;
  // Made on first use, in the boot order.
  std::unique_ptr<AppDelegate> appDelegate_;
  std::unique_ptr<Morvik::UserStats> userStats_;
  std::unique_ptr<Morvik::FirebaseManager> firebase_;
  std::unique_ptr<Morvik::Networking> networking_;
  // Local notifications: made with the Services object.
  std::unique_ptr<Morvik::DesktopCenter> notificationCenter_;
};

}  // namespace gs
