// game/ui: the progress board, a 3x3 chest panel opened with keys (PGBoard), its chest button
// (ButtonReward), its loader (PgBoardLoader, PgBoardSO) and two unused helpers
// (PanelClaimProduct, RenderTextureContainer).
//
// Contract
// - Key store (static): the count is gs::progress::BoardKeys() (absent reads as 2), kept in
//   0..3. setUnlockedKeysAmount stores the clamped amount and raises OnUpdateKey;
//   addUnlockedKeysAmount stores min(current + amount, 3) the same way (so it raises too);
//   isUnlockedKeysFulled answers count == 3.
// - PgBoardLoader::OpenPgBoard(parent) spawns the template so.pgBoardPrefab ("PgBoardPanel",
//   registered by RegisterPgBoardTemplates) under parent and counts the request (openCount).
//   While a board is open it returns that board instead of a second one. GetKeyIconPrefab
//   spawns so.keyIconPrefab ("PgBoardKeyIcon"). A missing template logs and returns null.
// - Each opening deals afresh: itemsArray gets the nine rows of puzzleGameItemsArray (type,
//   amount, dealt 0, 0) and nine random swaps of the amount column; collectedItemsArray is all
//   -1. Chest buttons are named "0".."8", placed by GetItemPosition (index 0 top left).
// - A chest tap (OnClickedItemBtnClicked) is ignored on an open chest or while an opening
//   animates (canItemOpenNow false). Without keys it asks for the key video instead. Otherwise
//   the first not-yet-dealt row of itemsArray is dealt to the tapped chest (so the first chest
//   opened pays row 0 of the shuffled deal), a key is spent, and the amount is added to the coin
//   balance through StorageManager::AddTotalCoin in that same frame (mended: the design paid
//   one second later, after the coin fly, so closing the board or a kill in between lost the
//   coins of a spent key). The fly then only moves the coins and refreshes txtResCount.
//   Trace (kind "game"): "chest_opened" {index, amount}.
// - The key video ("btnWatchAd", or a chest tap without keys) asks Morvik::AdViewer with the
//   source "PGBoard", one request at a time. A completed video adds 3 keys (capped at 3) even
//   when the board has closed meanwhile; a refused one shows lblNoAd for 1 s.
//   Trace: "board_keys_video" {result}.
// - With all nine chests dealt: the hint, the key slots and the video button hide and
//   unlockDragonBtn ("btnAllOpened") shows; it closes the board like crossBtn ("btnCrossBoard").
// - Instance is the open board (the first one made), cleared when it goes; onOpenClose handlers
//   get true when a board is made and false when it closes.
// - Animations run on unscaled time (the board opens over the paused level end too).
// - Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace eng {
class Button;
class Image;
class Text;
class RectTransform;
class Transform;
}  // namespace eng

namespace Gorgostomp {

class ButtonReward;

class PGBoard : public eng::MonoBehaviour {
 public:
  static constexpr int coinsIndex = 1;
  static constexpr int foodsIndex = 2;
  static constexpr int bucksIndex = 3;
  static constexpr int kChests = 9;
  static constexpr int kMaxKeys = 3;
  // Rows: resource type, amount, weight (the weight is carried, not used).
  static constexpr std::array<std::array<int, 3>, kChests> puzzleGameItemsArray{{
      {3, 20, 90},
      {3, 30, 70},
      {3, 50, 60},
      {3, 70, 60},
      {3, 180, 30},
      {3, 70, 50},
      {3, 60, 30},
      {3, 30, 80},
      {3, 80, 30},
  }};

  static inline constinit eng::Event OnUpdateKey;
  static inline eng::Ref<PGBoard> Instance;
  static inline std::vector<std::function<void(bool)>> onOpenClose;

  // ---- Key store.
  static int getUnlockedKeysAmount();
  static void setUnlockedKeysAmount(int amount);
  static void addUnlockedKeysAmount(int amount);
  static bool isUnlockedKeysFulled();

  // ---- The deal: type, amount, dealt flag, unused.
  std::array<std::array<int, 4>, kChests> itemsArray{};
  // Per chest (grid order): type, amount, opened flag; -1 while closed.
  std::array<std::array<int, 3>, kChests> collectedItemsArray{};
  uint32_t rnd = 1;  // this opening's random state

  // ---- Parts of the panel (set by the template).
  eng::Ref<eng::RectTransform> CoinImage;
  eng::Ref<eng::Text> txtResCount, lblReward, tapToOpen, lblNoAd;
  eng::Ref<eng::Button> adWatchBtn, unlockDragonBtn, crossBtn;
  eng::Ref<eng::Transform> imgItemsBackBg;       // the grid background; chests spawn in it
  eng::Ref<eng::GameObject> KeyHolder;          // "Keyplace1..3", each with a child "key"
  std::string btnItems = "PgBoardChest";        // chest button template
  std::string resourceSprite = "PgBoardCoin";   // flying coin template
  std::string keyActive = "UI/icons/key", keyDeActive = "UI/board/key_empty";
  std::string spritePuzzleGameSlot = "UI/board/slot", spriteStarBlast = "UI/board/blast";
  float chestHeight = 160.0f;  // height of the chest template

  std::vector<eng::Ref<ButtonReward>> itemBtn;
  bool canItemOpenNow = true;
  int numberOfUnlockedKeys = 0;
  int totalRemove = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void InitializeAgain();
  void loadAllData();
  void ShuffleItem();
  void loadAllItems();
  eng::Vector3 GetItemPosition(int index) const;
  void OnClickedItemBtnClicked(ButtonReward* button);
  void watchAds();
  void provideContentForViewAdd(bool completed);
  void adNotAvailable(float waitTime);
  void loadUnlockedKeys();
  void CheckKeyLeft();
  void loadAdIconOnChestButton();
  void updateCoinCounter();
  void crossCallBack();
  void btnPlusCallBack();
  bool isCollectCompleted() const;
  int currentCollectableItemsIndex() const;
  bool videoPending() const { return videoPending_; }
  int maxReward() const;

 private:
  int Draw(int n);  // uniform in 0..n-1 from rnd
  eng::Routine PopBackground();
  eng::Routine Breathe(eng::Ref<ButtonReward> chest, float delay);
  eng::Routine OpenSequence(eng::Ref<ButtonReward> chest, int amount);
  eng::Routine CoinFly(eng::Vector2 from, int count);
  eng::Routine NoAdNote(float waitTime);
  void addImageExplosion(ButtonReward* btn);
  void Close();

  bool videoPending_ = false;
  bool closed_ = false;
};

class ButtonReward : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> chest;  // carries the button's image; hidden until LoadAnimation
  eng::Ref<eng::Image> imgLocked, imgUnLocked, coinImage, buckImage, imgAdIcon;
  eng::Ref<eng::Text> lblAMount;
  eng::Ref<eng::Button> button;

  int index() const;  // the object's name as a number, -1 when it is not one
  void Start() override;
  void LoadAnimation(float delay);

 private:
  eng::Routine Pop(float delay);
  bool popped_ = false;
};

// What the loader spawns (template names).
struct PgBoardSO {
  std::string pgBoardPrefab = "PgBoardPanel";
  std::string keyIconPrefab = "PgBoardKeyIcon";
};

class PgBoardLoader {
 public:
  // The launch's loader, owned by gs::Services.
  static PgBoardLoader& instance();

  PgBoardSO so;
  int openCount = 0;

  eng::GameObject* OpenPgBoard(eng::GameObject* parent);
  eng::GameObject* GetKeyIconPrefab(eng::Transform* parent);
};

// A claim pop-up of a product branch that is never enabled: it stays hidden.
class PanelClaimProduct : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Button> btnClaim;
  eng::Ref<eng::RectTransform> rawImageIconRect;
  void Start() override;
};

// A character-preview holder with no behaviour.
class RenderTextureContainer : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Transform> charHolderTr;
};

// Registers "PgBoardPanel", "PgBoardChest", "PgBoardCoin" and "PgBoardKeyIcon".
void RegisterPgBoardTemplates();

}  // namespace Gorgostomp
