/*
 * Builds the hand-card shop from one table: the card templates and the scene that shows them as a
 * carousel. kCards feeds both the list of names and the registration, and both go through
 * TemplateName so that the strings match. The scene hands the carousel only those names, so the
 * templates must be registered before it creates its cards. Widgets are made first, and the menu
 * receives its pointers to them at the end. The buttons call straight into the menu, while the
 * drag surface and the menu share one scroll bar.
 */
#include "game/content/market_scene.h"

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/hud_build.h"
#include "game/content/ui_build.h"
#include "game/runner/market/swipe_menu.h"
#include "game/runner/storage_manager.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using Gorgostomp::ECardType;
using Gorgostomp::ERequirementType;

// The requirement decides the unit of amount. BuildCard copies it into the one matching field of
// the card and leaves the other requirement fields at their defaults.
struct CardSpec {
  int handId;
  const char* name;
  ECardType type;
  ERequirementType requirement;
  int amount;  // coins, seconds, games or level
  Color tint;
};

// Row order is the order of the names given to the carousel. Each handId must be unique, because
// the template name is made from it.
constexpr CardSpec kCards[] = {
    {1, "Green Claw", ECardType::Model, ERequirementType::Cash, 0, Color::FromBytes(120, 220, 90)},
    {2, "Lava Claw", ECardType::Model, ERequirementType::Cash, 250, Color::FromBytes(255, 120, 60)},
    {3, "Ice Claw", ECardType::Model, ERequirementType::Time, 600, Color::FromBytes(130, 220, 255)},
    {4, "Gold Claw", ECardType::Image, ERequirementType::GamePlay, 5,
     Color::FromBytes(255, 210, 60)},
    {5, "Night Claw", ECardType::Model, ERequirementType::Level, 5,
     Color::FromBytes(170, 120, 255)},
    {6, "Royal Claw", ECardType::Model, ERequirementType::Cash, 1000,
     Color::FromBytes(255, 110, 190)},
};

// Hand 3 becomes "HandCard3". Registration and the name list both depend on this spelling.
std::string TemplateName(const CardSpec& c) { return "HandCard" + std::to_string(c.handId); }

// Turns the requirement into the card's caption. Minutes use whole division: 600 seconds reads
// "Play 10 min", and 90 would read "Play 1 min". A cash amount of 0 reads "FREE".
std::string RequirementCaption(const CardSpec& c) {
  switch (c.requirement) {
    case ERequirementType::Cash: return c.amount > 0 ? std::to_string(c.amount) + " coins" : "FREE";
    case ERequirementType::Time: return "Play " + std::to_string(c.amount / 60) + " min";
    case ERequirementType::GamePlay: return "Open " + std::to_string(c.amount) + " times";
    case ERequirementType::Level: return "Reach level " + std::to_string(c.amount);
  }
  // Reached only for a value outside the four cases; without it the function could end with no
  // return value.
  return "";
}

// Builds one card tree from its row. Shine must stay the first child and Hand the second, as the
// header's contract promises, so add new children after them.
GameObject* BuildCard(const CardSpec& c) {
  GameObject* root = GameObject::Create(TemplateName(c));
  ui::Place(root, ui::kCentre, {0.0f, 40.0f}, {380.0f, 520.0f});
  ui::Skin(root->AddComponent<eng::Image>(), "UI/market/card", ui::kPanelBorder)->raycastTarget =
      false;
  ui::Art("Shine", root->transform(), "UI/market/shine", ui::kCentre, {0.0f, 40.0f},
          {460.0f, 460.0f});
  eng::Image* hand = ui::Art("Hand", root->transform(), "UI/market/hand", ui::kCentre,
                             {0.0f, 50.0f}, {280.0f, 280.0f});
  // One hand picture serves all the cards; the tint is what tells them apart.
  hand->color = c.tint;
  auto* card = root->AddComponent<Gorgostomp::HandCard>();
  // Model cards get an Animator on the Hand child, not on the card's root. The Image card stays a
  // still picture with no Animator and no clips.
  if (c.type == ECardType::Model) {
    auto* animator = hand->gameObject()->AddComponent<eng::Animator>();
    animator->SetStateForTrigger(Gorgostomp::HandCard::IsSelected, "gesture01");
    card->animationClips = {{"Wave", 0.9f}, {"Fist", 0.7f}, {"Point", 0.6f}};
  }
  ui::Label("Name", root->transform(), c.name, {0.5f, 0.0f}, {0.0f, 120.0f}, {340.0f, 60.0f}, 42);
  eng::Text* req = ui::Label("Requirement", root->transform(), RequirementCaption(c),
                             {0.5f, 0.0f}, {0.0f, 62.0f}, {340.0f, 44.0f}, 30);
  req->color = Color::FromBytes(255, 236, 150);
  // Anchored to the card's top right corner, so the negative offsets move it inwards. The card
  // keeps the object to reach the badge later.
  card->lockBadge = ui::Art("LockBadge", root->transform(), "UI/icons/lock", {1.0f, 1.0f},
                            {-56.0f, -56.0f}, {84.0f, 84.0f})
                        ->gameObject();
  card->cardType = c.type;
  card->requirementType = c.requirement;
  card->handId = c.handId;
  // Exactly one requirement field is filled: hand 3 gets requiredTime = 600, hand 5 gets
  // requiredLevelNo = 5.
  switch (c.requirement) {
    case ERequirementType::Cash: card->requiredCash = c.amount; break;
    case ERequirementType::Time: card->requiredTime = static_cast<float>(c.amount); break;
    case ERequirementType::GamePlay: card->requiredMatches = c.amount; break;
    case ERequirementType::Level: card->requiredLevelNo = c.amount; break;
  }
  return root;
}

}  // namespace

// The list is built on the first call and then kept, so the returned reference stays valid while
// the program runs.
const std::vector<std::string>& MarketCardTemplates() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const CardSpec& c : kCards) out.push_back(TemplateName(c));
    return out;
  }();
  return names;
}

void RegisterMarketCards() {
  for (const CardSpec& c : kCards) {
    // Registering only stores the factory; a card is built when its template is used. The lambda
    // holds its own copy of the row, whose name points at a string literal and so never dangles.
    eng::Templates::Register(TemplateName(c), [c] { return BuildCard(c); });
  }
}

// Lays out the shop from back to front, then connects it. The menu is created before the buttons
// because their listeners bind to it.
void BuildMarketScene() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0.0f, 1.0f, -10.0f});
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->clearFlags = eng::CameraClearFlags::SolidColor;
  camera->backgroundColor = Color::FromBytes(112, 72, 232);

  const HudCanvas hud = BuildHudCanvas();
  // The shared HUD builder makes the canvas; the market's own name replaces the one it was given.
  hud.canvas->name = kMarketCanvas;
  ui::Skin(ui::FullImage("Backdrop", hud.canvas->transform(), Color::white()),
           "UI/market/backdrop")
      ->raycastTarget = false;
  // The backdrop was added after SafeArea and would draw over the whole interface, so SafeArea is
  // moved to the end to come out on top.
  hud.canvas->transform()->Find("SafeArea")->SetAsLastSibling();
  eng::Transform* root = hud.safeArea;

  eng::Text* title = ui::Label("Title", root, "HAND MARKET", {0.5f, 1.0f}, {0.0f, -150.0f},
                               {640.0f, 90.0f}, 64);
  title->color = Color::FromBytes(255, 224, 80);
  title->outlineWidth = 6.0f;
  eng::Text* level = ui::Label("LevelNoText", root, "Level - 1", {0.0f, 1.0f}, {150.0f, -50.0f},
                               {240.0f, 60.0f}, 36);
  GameObject* chip = nullptr;
  // The chip starts with the stored coin total. Its text is renamed and later handed to the menu
  // as scoreText.
  eng::Text* score = BuildCoinChip(root, Gorgostomp::StorageManager::GetTotalCoin(), chip);
  score->gameObject()->name = "ScoreText";

  // The drag surface behind the cards.
  eng::Image* swipe = ui::Box("SwipeArea", root, ui::kCentre, {0.0f, 60.0f}, {720.0f, 620.0f},
                              Color(1.0f, 1.0f, 1.0f, 0.0f), /*raycastTarget=*/true);
  // The image has zero alpha but is a raycast target, so it takes drags without being seen. Made
  // before the cards, it lies behind them.
  auto* area = swipe->gameObject()->AddComponent<Gorgostomp::SwipeArea>();

  GameObject* cards = GameObject::Create("Cards", root);
  ui::Place(cards, ui::kCentre, {0.0f, 60.0f}, {380.0f, 520.0f});
  auto* menu = cards->AddComponent<Gorgostomp::SwipeMenu>();
  menu->handCards = MarketCardTemplates();

  // The scroll bar under the cards.
  GameObject* barGo = GameObject::Create("MarketScrollbar", root);
  ui::Place(barGo, ui::kCentre, {0.0f, -235.0f}, {520.0f, 34.0f});
  ui::Skin(barGo->AddComponent<eng::Image>(), "UI/bars/frame", ui::kBarFrameBorder);
  GameObject* track = GameObject::Create("Track", barGo->transform());
  eng::RectTransform::Of(track)->Stretch();
  // The handle starts with no width; only its height of 22 is fixed here. It is passed to the
  // scroll bar as its handleRect.
  eng::Image* handle = ui::Art("Handle", track->transform(), "UI/bars/fill_gold", ui::kCentre, {},
                               {0.0f, 22.0f});
  handle->raycastTarget = true;
  auto* bar = barGo->AddComponent<eng::Scrollbar>();
  bar->handleRect = handle->rectTransform();
  area->scrollbar = bar;
  // Spacing and count are copied once. Code that changes the menu's spacing or card list later
  // must update the drag surface too.
  area->cardSpacing = menu->cardSpacing;
  area->cardCount = static_cast<int>(menu->handCards.size());

  eng::Text* info = ui::Label("UnlockInfoText", root, "", {0.5f, 0.5f}, {0.0f, -320.0f},
                              {660.0f, 70.0f}, 34);
  info->color = Color::FromBytes(255, 120, 110);
  info->outlineColor = Color::FromBytes(42, 31, 61);
  // This message and the buy button below share the same spot, so both start hidden and should not
  // be shown together.
  info->gameObject()->SetActive(false);

  eng::Button* buy = ui::MakeButton("btnBuy", root, "+0", {0.5f, 0.5f}, {0.0f, -320.0f},
                                    {300.0f, 100.0f}, Color::FromBytes(240, 170, 40), 44);
  ui::Art("Coin", buy->transform(), "UI/coin", {0.0f, 0.5f}, {44.0f, 4.0f}, {56.0f, 56.0f});
  buy->gameObject()->SetActive(false);
  buy->onClick.AddPersistentListener(menu, &Gorgostomp::SwipeMenu::BuyCard);

  eng::Button* select = ui::MakeButton("btnSelect", root, "SELECT", {0.5f, 0.0f}, {0.0f, 200.0f},
                                       {380.0f, 120.0f}, kHudPlay, 52);
  select->onClick.AddPersistentListener(menu, &Gorgostomp::SwipeMenu::SelectHand);
  eng::Button* back = ui::MakeButton("btnBack", root, "BACK", {0.0f, 0.0f}, {130.0f, 80.0f},
                                     {200.0f, 90.0f}, Color::FromBytes(80, 150, 230), 36);
  back->onClick.AddPersistentListener(menu, &Gorgostomp::SwipeMenu::Back);

  // The menu's pointers are filled last, when every widget exists. A new widget that the menu uses
  // needs its line here.
  menu->scrollbar = bar;
  menu->levelNoText = level;
  menu->startButton = select;
  menu->actionButton = buy;
  menu->unlockInfoText = info;
  menu->scoreText = score;
}

}  // namespace gs::content
