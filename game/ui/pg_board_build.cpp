// The progress board's templates: the panel, one chest button, a flying coin and the key icon.
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/content/ui_build.h"
#include "game/ui/pg_board.h"

namespace Gorgostomp {

namespace {

namespace ui = gs::content::ui;
using eng::Color;
using eng::GameObject;
using eng::Transform;

// Each of these names serves twice: as the name of the root object its builder creates and as the
// key RegisterPgBoardTemplates files that builder under.
constexpr const char* kChestTemplate = "PgBoardChest";
constexpr const char* kCoinTemplate = "PgBoardCoin";
constexpr const char* kKeyTemplate = "PgBoardKeyIcon";
// Side of a square chest. The board's chestHeight and the grid background are derived from it, but
// the window, the 130-unit chest art and the prize offsets are fixed numbers and have to be
// adjusted by hand if it changes.
constexpr float kChest = 160.0f;
constexpr Color kInk = Color::FromBytes(42, 31, 61);
constexpr Color kGold = Color::FromBytes(255, 210, 60);

// Gives a label dark letters with a white outline for the light panel. It returns the same text,
// so it can wrap a ui::Label call in place and the result can still be stored in a Ref.
eng::Text* Dark(eng::Text* text) {
  text->color = kInk;
  text->outlineColor = Color::white();
  return text;
}

// Builds one chest in two levels. The root holds the Button and the ButtonReward and stays active,
// while everything visible hangs under the "Chest" tile. Hiding the tile therefore hides the chest
// without deactivating the component that later shows it. PgBoardSkill reads the same tile through
// chest->chest to tell whether the chest has popped in.
GameObject* BuildChest() {
  GameObject* root = GameObject::Create(kChestTemplate);
  eng::RectTransform* rt = eng::RectTransform::Of(root);
  rt->anchorMin = rt->anchorMax = ui::kCentre;
  rt->sizeDelta = {kChest, kChest};
  auto* button = root->AddComponent<eng::Button>();
  auto* chest = root->AddComponent<ButtonReward>();
  chest->button = eng::Ref<eng::Button>(button);

  // The tile carries the button's image; the chest art and the prize sit on it.
  eng::Image* tile = ui::Box("Chest", root->transform(), ui::kCentre, {0.0f, 0.0f},
                             {kChest, kChest}, Color::white(), true);
  ui::Skin(tile, "UI/board/tile");
  chest->chest = eng::Ref<GameObject>(tile->gameObject());
  Transform* t = tile->transform();
  chest->imgLocked = eng::Ref<eng::Image>(
      ui::Art("imgLocked", t, "UI/icons/chest", ui::kCentre, {0.0f, 4.0f}, {130.0f, 130.0f}));
  // Has the same place and size as imgLocked, so swapping the two pictures does not make the chest
  // jump.
  eng::Image* open =
      ui::Art("imgUnLocked", t, "UI/board/chest_open", ui::kCentre, {0.0f, 4.0f}, {130.0f, 130.0f});
  open->gameObject()->SetActive(false);
  chest->imgUnLocked = eng::Ref<eng::Image>(open);
  // The coin and the gem share one spot above the centre, with the amount below them at -42. Both
  // pictures and the amount start hidden, so a closed chest gives away nothing about its prize.
  eng::Image* coin = ui::Art("coinImage", t, "UI/coin", ui::kCentre, {0.0f, 26.0f}, {80.0f, 80.0f});
  coin->gameObject()->SetActive(false);
  chest->coinImage = eng::Ref<eng::Image>(coin);
  eng::Image* buck = ui::Art("buckImage", t, "UI/icons/gem", ui::kCentre, {0.0f, 26.0f}, {80.0f, 80.0f});
  buck->gameObject()->SetActive(false);
  chest->buckImage = eng::Ref<eng::Image>(buck);
  eng::Text* amount = ui::Label("lblAMount", t, "", ui::kCentre, {0.0f, -42.0f}, {160.0f, 56.0f}, 44);
  amount->gameObject()->SetActive(false);
  chest->lblAMount = eng::Ref<eng::Text>(amount);
  // Anchored to the tile's top right corner and pulled 30 units inwards on both axes, which keeps
  // the badge clear of the prize in the middle.
  eng::Image* ad = ui::Art("imgAdIcon", t, "UI/board/video_badge", {1.0f, 1.0f}, {-30.0f, -30.0f},
                           {56.0f, 56.0f});
  ad->gameObject()->SetActive(false);
  chest->imgAdIcon = eng::Ref<eng::Image>(ad);
  // Chests start invisible and pop in one after another (ButtonReward::LoadAnimation).
  tile->gameObject()->SetActive(false);
  return root;
}

GameObject* BuildCoin() {
  GameObject* coin = GameObject::Create(kCoinTemplate);
  eng::RectTransform* rt = eng::RectTransform::Of(coin);
  rt->anchorMin = rt->anchorMax = ui::kCentre;
  rt->sizeDelta = {56.0f, 56.0f};
  // The coin is decoration that flies across the board, so its image must not catch taps meant for
  // the buttons beneath it.
  ui::Skin(coin->AddComponent<eng::Image>(), "UI/coin")->raycastTarget = false;
  return coin;
}

GameObject* BuildKeyIcon() {
  GameObject* key = GameObject::Create(kKeyTemplate);
  eng::RectTransform* rt = eng::RectTransform::Of(key);
  rt->anchorMin = rt->anchorMax = ui::kCentre;
  // Matches the 84-unit Keyplace slots made in BuildPanel, so an icon covers a slot's key exactly
  // without scaling.
  rt->sizeDelta = {84.0f, 84.0f};
  ui::Skin(key->AddComponent<eng::Image>(), "UI/icons/key")->raycastTarget = false;
  return key;
}

// Builds the whole panel and fills the PGBoard references as it goes. The PGBoard component is
// added first because the button listeners below need it as their target. The chests are not
// created here: only the grid background is, and its transform is handed to the board. A new
// widget the board uses needs its Ref set here as well.
GameObject* BuildPanel() {
  GameObject* root = GameObject::Create("PgBoardPanel");
  eng::RectTransform::Of(root)->Stretch();
  auto* board = root->AddComponent<PGBoard>();
  board->chestHeight = kChest;

  ui::FullImage("Shade", root->transform(), Color(0.03f, 0.02f, 0.1f, 0.8f));
  eng::Image* window = ui::Art("Window", root->transform(), "UI/panels/light", ui::kCentre,
                               {0.0f, -60.0f}, {680.0f, 960.0f}, ui::kPanelBorder);
  Transform* w = window->transform();
  eng::Image* ribbon = ui::Art("Ribbon", w, "UI/end/ribbon", {0.5f, 1.0f}, {0.0f, 40.0f},
                               {600.0f, 140.0f});
  ui::Label("Title", ribbon->transform(), "TREASURE CHESTS", ui::kCentre, {0.0f, 8.0f},
            {520.0f, 80.0f}, 46);

  // The coin counter, above the window: the flying coins land on its icon.
  eng::Image* counter = ui::Art("CoinCounter", root->transform(), "UI/end/pill", {0.5f, 1.0f},
                                {0.0f, -55.0f}, {280.0f, 76.0f});
  eng::Image* coinIcon = ui::Art("CoinImage", counter->transform(), "UI/coin", {0.0f, 0.5f},
                                 {36.0f, 0.0f}, {60.0f, 60.0f});
  board->CoinImage = eng::Ref<eng::RectTransform>(eng::RectTransform::Of(coinIcon->gameObject()));
  // Left-aligned, so a growing number extends away from the coin icon instead of running over it.
  board->txtResCount = eng::Ref<eng::Text>(ui::Label("txtResCount", counter->transform(), "0",
                                                     {0.0f, 0.5f}, {165.0f, 0.0f},
                                                     {180.0f, 64.0f}, 38,
                                                     eng::TextAnchor::MiddleLeft));

  // The best prize.
  Dark(ui::Label("BestCaption", w, "BEST PRIZE", {0.5f, 1.0f}, {-90.0f, -105.0f}, {260.0f, 50.0f},
                 30));
  eng::Text* best = ui::Label("lblReward", w, "", {0.5f, 1.0f}, {110.0f, -105.0f}, {220.0f, 56.0f},
                              38);
  best->color = kGold;
  best->outlineColor = kInk;
  board->lblReward = eng::Ref<eng::Text>(best);

  // The grid.
  const float gridSide = 3.0f * kChest + 2.0f * 20.0f + 40.0f;
  // Three chests of 160, two gaps of 20 and 40 for the margins make gridSide 480 + 40 + 40 = 560,
  // so the background is 560 wide and 550 high.
  eng::Image* grid = ui::Art("imgItemsBackBg", w, "UI/panels/chip", ui::kCentre, {0.0f, 60.0f},
                             {gridSide, gridSide - 10.0f}, ui::kChipBorder);
  board->imgItemsBackBg = eng::Ref<Transform>(grid->transform());

  // The keys held, the hint, and the video that refills them.
  eng::Image* keysChip = ui::Art("KeyHolder", w, "UI/panels/chip", {0.5f, 0.0f}, {0.0f, 205.0f},
                                 {330.0f, 100.0f}, ui::kChipBorder);
  // Slots are named from 1, and subtracting 2 centres a row of three: n = 1, 2, 3 gives x = -100,
  // 0, 100. A different kMaxKeys would need another offset and a wider chip.
  for (int n = 1; n <= PGBoard::kMaxKeys; ++n) {
    GameObject* slot = ui::Panel("Keyplace" + std::to_string(n), keysChip->transform());
    ui::Place(slot, ui::kCentre, {(n - 2) * 100.0f, 0.0f}, {84.0f, 84.0f});
    ui::Art("key", slot->transform(), "UI/icons/key", ui::kCentre, {0.0f, 0.0f}, {84.0f, 84.0f});
  }
  board->KeyHolder = eng::Ref<GameObject>(keysChip->gameObject());
  board->tapToOpen = eng::Ref<eng::Text>(Dark(ui::Label(
      "tapToOpen", w, "TAP A CHEST TO OPEN IT", {0.5f, 0.0f}, {0.0f, 125.0f}, {600.0f, 50.0f}, 32)));

  // PgBoardSkill taps this button only when no keys are left and it has been allowed to watch
  // videos.
  eng::Button* video = ui::MakeButton("btnBoardKeysVideo", w, "GET 3 KEYS", {0.5f, 0.0f},
                                      {0.0f, 190.0f}, {460.0f, 120.0f},
                                      Color::FromBytes(90, 200, 80), 40);
  ui::Art("VideoIcon", video->transform(), "UI/end/video", {0.0f, 0.5f}, {58.0f, 4.0f},
          {60.0f, 46.0f});
  // Moves the caption 40 units right to make room for the video icon at the left edge. If the
  // button has no child named "Label", the caption simply stays where it is.
  if (Transform* caption = video->transform()->Find("Label")) {
    eng::RectTransform::Of(caption->gameObject())->anchoredPosition = {40.0f, 0.0f};
  }
  // The listener targets the board component on the panel's root. The button is a descendant of
  // that root, so both belong to the same object tree.
  video->onClick.AddPersistentListener(board, &PGBoard::watchAds);
  board->adWatchBtn = eng::Ref<eng::Button>(video);

  // Occupies the same place and size as btnBoardKeysVideo, so it starts hidden to leave that
  // button uncovered. Its click runs the same crossCallBack as the close button, which makes it a
  // second way out of the board.
  eng::Button* done = ui::MakeButton("btnAllOpened", w, "ALL OPENED!", {0.5f, 0.0f},
                                     {0.0f, 190.0f}, {460.0f, 120.0f},
                                     Color::FromBytes(255, 150, 40), 40);
  done->onClick.AddPersistentListener(board, &PGBoard::crossCallBack);
  done->gameObject()->SetActive(false);
  board->unlockDragonBtn = eng::Ref<eng::Button>(done);

  eng::Text* noAd = ui::Label("lblNoAd", w, "No video right now. Try again later!", {0.5f, 0.0f},
                              {0.0f, 80.0f}, {620.0f, 50.0f}, 28);
  noAd->color = Color::FromBytes(255, 110, 90);
  noAd->outlineColor = kInk;
  // Hidden until there is a failed video request to report; the board reaches it through lblNoAd.
  noAd->gameObject()->SetActive(false);
  board->lblNoAd = eng::Ref<eng::Text>(noAd);

  // The caption is empty because the close picture, set on the button's own image, takes its
  // place.
  eng::Button* cross = ui::MakeButton("btnCrossBoard", w, "", {1.0f, 1.0f}, {-10.0f, -10.0f},
                                      {88.0f, 88.0f}, Color::white(), 10);
  ui::Skin(cross->gameObject()->GetComponent<eng::Image>(), "UI/ads/close");
  // Bound here rather than after the grid pops in, so the cross works from the first frame.
  cross->onClick.AddPersistentListener(board, &PGBoard::crossCallBack);
  board->crossBtn = eng::Ref<eng::Button>(cross);
  return root;
}

}  // namespace

// Files the four builders by name and builds nothing itself. It has to run before the first spawn
// that uses one of these names.
void RegisterPgBoardTemplates() {
  eng::Templates::Register("PgBoardPanel", [] { return BuildPanel(); });
  eng::Templates::Register(kChestTemplate, [] { return BuildChest(); });
  eng::Templates::Register(kCoinTemplate, [] { return BuildCoin(); });
  eng::Templates::Register(kKeyTemplate, [] { return BuildKeyIcon(); });
}

}  // namespace Gorgostomp
