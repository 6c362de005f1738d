/*
 * Builds the skin shop's objects in code: the panel, the item button and the rig that shows a 3D
 * model. BuildPanelShop lays out the widgets and hands each one the shop logic needs to a
 * PanelShop field; it passes on the button and the rig as named builder functions. The model is
 * not part of the panel: the rig's camera draws it, and four backdrop pieces leave an opening
 * through which it shows. Behaviour such as prices and selection belongs to PanelShop and
 * ShopItem, so a widget that is not assigned to its field here stays out of their reach.
 */
#include "game/content/shop_panel.h"

#include <array>

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/ui_build.h"
#include "game/runner/scene_helpers.h"
#include "game/ui/panel_shop.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;
using namespace Gorgostomp_Mini_Game::Shop::Scripts;

constexpr Color kBackdrop = Color::FromBytes(72, 86, 178);
constexpr Color kSky = Color::FromBytes(160, 220, 255);
constexpr Color kInk = Color::FromBytes(42, 31, 61);
// The preview window, in canvas units from the centre of the 720x1280 layout.
constexpr Vector2 kWindowCentre{0.0f, 250.0f};
// With this centre and size the opening runs from x -320 to 320 and from y 0 to 500. The backdrop
// and the frame are computed from both values, so change the window here, not there.
constexpr Vector2 kWindowSize{640.0f, 500.0f};
// One tint per skin for the item icons, in catalogue order.
constexpr std::array<Color, 7> kSkinTint = {
    Color::FromBytes(120, 220, 110), Color::FromBytes(255, 170, 70), Color::FromBytes(110, 190, 255),
    Color::FromBytes(240, 110, 110), Color::FromBytes(200, 140, 255), Color::FromBytes(255, 230, 90),
    Color::FromBytes(90, 230, 210)};

// The backdrop pieces share one colour, so they read as a single surface around the window.
eng::Image* Solid(const char* name, Transform* parent, Vector2 position, Vector2 size) {
  eng::Image* image = ui::Box(name, parent, ui::kCentre, position, size, kBackdrop, true);
  return image;
}

// A picture card: the light card, the picture, its stage number and the "not owned" shade.
eng::Image* EvolveCard(const char* name, Transform* parent, Vector2 position, const char* stage,
                       float pictureSize, eng::Ref<GameObject>& effect) {
  eng::Image* card = ui::Art(name, parent, "UI/panels/light", ui::kCentre, position,
                             {170.0f, 170.0f}, ui::kPanelBorder);
  eng::Image* picture = ui::Art("Picture", card->transform(), "UI/shop/dino", ui::kCentre,
                                {0.0f, 6.0f}, {pictureSize, pictureSize});
  picture->color = Color::FromBytes(255, 200, 120);
  eng::Text* label = ui::Label("Stage", card->transform(), stage, ui::kCentre, {-56.0f, -58.0f},
                               {60.0f, 50.0f}, 34);
  label->color = Color::white();
  label->outlineColor = kInk;
  // Made after the picture and the stage number so that it lies over both. The lock is its child,
  // so switching the shade off takes the lock away too.
  eng::Image* shade = ui::Box("Effect", card->transform(), ui::kCentre, {0.0f, 0.0f},
                              {150.0f, 150.0f}, Color(0.1f, 0.08f, 0.2f, 0.55f));
  ui::Art("Lock", shade->transform(), "UI/icons/lock", ui::kCentre, {0.0f, 0.0f}, {72.0f, 72.0f});
  // The caller gets two results: the picture as the return value, and the shade's object through
  // this reference.
  effect = shade->gameObject();
  return picture;
}

}  // namespace

// Makes the preview stage: an empty holder for the model and a camera aimed at it. The root sits
// 400 units below the origin, which keeps the stage well away from anything built around the
// track. RenderTextManager is given the holder's transform.
GameObject* ShopPreviewRig() {
  GameObject* root = GameObject::Create("ShopPreviewRig");
  root->transform()->SetPosition({0.0f, -400.0f, 0.0f});
  auto* manager = root->AddComponent<RenderTextManager>();
  GameObject* holder = GameObject::Create("CharHolder", root->transform());
  manager->charHolderTr = holder->transform();
  GameObject* camGo = GameObject::Create("ShopPreviewCamera", root->transform());
  auto* cam = camGo->AddComponent<eng::Camera>();
  // Camera depth sets the drawing order: a camera with a lower depth draws before this one, which
  // then clears to its own plain sky colour.
  cam->depth = 50.0f;
  cam->fieldOfView = 34.0f;
  cam->clearFlags = eng::CameraClearFlags::SolidColor;
  cam->backgroundColor = kSky;
  // In front of the model, looking back at it, a little low so the model sits in the window.
  camGo->transform()->SetLocalPosition({0.0f, 0.0f, 13.0f});
  // The camera stands 13 units along +Z from the holder, so it needs the half turn to look back
  // along -Z at the model.
  camGo->transform()->SetLocalRotation(eng::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  return root;
}

// Makes one square of the item row. The button, background, icon, lock and arrow are handed to its
// ShopItem; the last two go as whole objects so that they can be shown or hidden.
GameObject* ShopItemButton() {
  GameObject* go = GameObject::Create("ShopItem");
  ui::Place(go, ui::kCentre, {}, {92.0f, 92.0f});
  auto* image = go->AddComponent<eng::Image>();
  ui::Skin(image, "UI/buttons/blue", ui::kPillBorder);
  image->type = eng::Image::Type::Sliced;
  auto* button = go->AddComponent<eng::Button>();
  auto* item = go->AddComponent<ShopItem>();
  item->_btnItem = button;
  item->shopItemImage = image;
  item->imageIcon = ui::Art("Icon", go->transform(), "UI/shop/dino", ui::kCentre, {0.0f, 2.0f},
                            {70.0f, 70.0f});
  item->lockMark =
      ui::Art("Lock", go->transform(), "UI/icons/lock", ui::kCentre, {28.0f, -28.0f}, {40.0f, 40.0f})
          ->gameObject();
  // The arrow floats above the button: its lower edge is at 74 - 18 = 56, while the button's top
  // edge is at 46.
  item->selectionArrowImage =
      ui::Art("Arrow", go->transform(), "UI/shop/arrow", ui::kCentre, {0.0f, 74.0f}, {48.0f, 36.0f})
          ->gameObject();
  return go;
}

// Makes the whole panel with no parent and returns it; attaching it is left to the caller.
// Positions are measured from the centre of the 720x1280 layout, so the screen edges are at x -360
// and 360 and y -640 and 640.
GameObject* BuildPanelShop() {
  GameObject* panel = ui::Panel("PanelShop", nullptr);
  auto* group = panel->AddComponent<eng::CanvasGroup>();
  auto* shop = panel->AddComponent<PanelShop>();
  shop->_canvasGroup = group;
  Transform* root = panel->transform();

  // The backdrop covers everything but the preview window, where the rig's camera shows.
  const float top = kWindowCentre.y + kWindowSize.y / 2.0f;
  const float bottom = kWindowCentre.y - kWindowSize.y / 2.0f;
  const float side = (720.0f - kWindowSize.x) / 2.0f;
  // From the window's top edge at 500 to 680, which is 40 past the layout's edge; the centre moves
  // up by half of that, 20, so the lower edge stays on the window. The bottom piece mirrors this,
  // from 0 down to -680.
  Solid("BackdropTop", root, {0.0f, (top + 640.0f) / 2.0f + 20.0f}, {1400.0f, 640.0f - top + 40.0f});
  Solid("BackdropBottom", root, {0.0f, (bottom - 640.0f) / 2.0f - 20.0f},
        {1400.0f, bottom + 640.0f + 40.0f});
  // The strip beside the window is 40 wide. It is widened by 400 and its centre moved out by 200,
  // so it covers x -760 to -320 and the inner edge stays put. The 2 extra units of height overlap
  // the top and bottom pieces by 1 each, closing the seams.
  Solid("BackdropLeft", root, {-360.0f + side / 2.0f - 200.0f, kWindowCentre.y},
        {side + 400.0f, kWindowSize.y + 2.0f});
  Solid("BackdropRight", root, {360.0f - side / 2.0f + 200.0f, kWindowCentre.y},
        {side + 400.0f, kWindowSize.y + 2.0f});
  // The frame is 24 larger than the opening, so it reaches 12 units over the backdrop on each side
  // and hides the cut edges.
  ui::Art("Window", root, "UI/shop/window", ui::kCentre, kWindowCentre,
          {kWindowSize.x + 24.0f, kWindowSize.y + 24.0f}, ui::kPanelBorder);

  eng::Text* title = ui::Label("Title", root, "SKINS", ui::kCentre, {0.0f, 560.0f},
                               {360.0f, 90.0f}, 64);
  title->color = Color::white();
  title->outlineColor = kInk;

  // The coin count: a dark chip with the coin icon.
  eng::Image* chip = ui::Art("CoinChip", root, "UI/panels/chip", ui::kCentre, {230.0f, 560.0f},
                             {200.0f, 76.0f}, ui::kChipBorder);
  ui::Art("Coin", chip->transform(), "UI/coin", ui::kCentre, {-70.0f, 0.0f}, {56.0f, 56.0f});
  shop->txtResCount = ui::Label("txtResCount", chip->transform(), "0", ui::kCentre, {24.0f, 0.0f},
                                {130.0f, 60.0f}, 38);

  eng::Button* cross = ui::MakeButton("btnCross", root, "X", ui::kCentre, {-290.0f, 560.0f},
                                      {88.0f, 88.0f}, Color::FromBytes(230, 70, 70), 44);
  shop->btnCross = cross;

  // The two evolution pictures, the second stage smaller than the third.
  shop->imageEvolveState_2 =
      EvolveCard("EvolveState_2", root, {-110.0f, -100.0f}, "2", 100.0f, shop->evolveEffect_2);
  shop->imageEvolveState_3 =
      EvolveCard("EvolveState_3", root, {110.0f, -100.0f}, "3", 136.0f, shop->evolveEffect_3);
  // The cards end at x -25 and 25, so the 40-wide arrow fits in the gap of 50.
  ui::Label("EvolveArrow", root, ">", ui::kCentre, {0.0f, -100.0f}, {40.0f, 60.0f}, 48)->color =
      Color::white();
  shop->fallbackEvolveSprite = Gorgostomp::LoadUiSprite("UI/shop/dino");

  // The buy area: the coin price and the video counter; "selected" in its place when owned.
  GameObject* holder = GameObject::Create("btnHolder", root);
  // Both buy buttons hang under this holder, so PanelShop can swap them for the "SELECTED" text
  // with one switch.
  ui::Place(holder, ui::kCentre, {0.0f, -280.0f}, {700.0f, 130.0f});
  shop->btnHolder = holder;
  eng::Button* buy = ui::MakeButton("btnBuy", holder->transform(), "", ui::kCentre,
                                    {-155.0f, 0.0f}, {290.0f, 116.0f},
                                    Color::FromBytes(80, 200, 90), 40);
  ui::Art("Coin", buy->transform(), "UI/coin", ui::kCentre, {-88.0f, 4.0f}, {60.0f, 60.0f});
  shop->txtBuyPrice = ui::Label("txtBuyPrice", buy->transform(), "0", ui::kCentre,
                                {30.0f, 4.0f}, {180.0f, 70.0f}, 46);
  shop->btnBuy = buy;
  eng::Button* video = ui::MakeButton("btnBuyAd", holder->transform(), "", ui::kCentre,
                                      {155.0f, 0.0f}, {290.0f, 116.0f},
                                      Color::FromBytes(170, 90, 230), 40);
  ui::Label("Play", video->transform(), "AD", ui::kCentre, {-80.0f, 4.0f}, {90.0f, 60.0f}, 36);
  shop->txtAdCount = ui::Label("txtAdCount", video->transform(), "0/3", ui::kCentre,
                               {36.0f, 4.0f}, {150.0f, 70.0f}, 46);
  shop->btnBuyAd = video;
  eng::Text* selected = ui::Label("txtSelected", root, "SELECTED", ui::kCentre, {0.0f, -280.0f},
                                  {480.0f, 100.0f}, 60);
  selected->color = Color::FromBytes(140, 255, 140);
  selected->outlineColor = kInk;
  shop->txtSelected = selected;
  // The text shares its centre with the buy area, so it starts hidden to keep the two from
  // overlapping.
  selected->gameObject()->SetActive(false);

  // The row of items on a light strip.
  ui::Art("ItemStrip", root, "UI/panels/light", ui::kCentre, {0.0f, -470.0f}, {712.0f, 180.0f},
          ui::kPanelBorder);
  GameObject* content = GameObject::Create("Content", root);
  // Seven buttons of 92 take 644 of the 700 units, which leaves 56 for gaps. The row sits 10 below
  // the strip's centre to make room for the arrow above a button.
  ui::Place(content, ui::kCentre, {0.0f, -480.0f}, {700.0f, 100.0f});
  shop->contentTr = content->transform();

  GameObject* burst = GameObject::Create("BuyBurst", root);
  auto* fx = burst->AddComponent<eng::ParticleSystem>();
  // No steady stream, even while the system is playing.
  fx->emissionRate = 0.0f;
  fx->startColor = Color::FromBytes(255, 220, 90);
  shop->itemBuyParticleEffect = fx;

  shop->itemSelectedSprite = Gorgostomp::LoadUiSprite("UI/buttons/orange");
  shop->itemDeselectedSprite = Gorgostomp::LoadUiSprite("UI/buttons/blue");
  // The tints follow catalogue order, so a new or moved skin needs the same change in kSkinTint.
  shop->itemTints.assign(kSkinTint.begin(), kSkinTint.end());
  // Both templates carry a function instead of a finished object, so each run of it makes a fresh
  // button or rig.
  shop->shopItemPrefab = {"ShopItem", [] { return ShopItemButton(); }};
  shop->renderTexContainerPrefab = {"ShopPreviewRig", [] { return ShopPreviewRig(); }};
  return panel;
}

}  // namespace gs::content
