// The runner HUD: top bar, progress bar, start screen, fight bars and the panels' canvases.
#include "game/content/runner_hud.h"

#include <string>

#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_loader.h"
#include "game/ads/ad_request_panel.h"
#include "game/content/content.h"
#include "game/content/end_screens.h"
#include "game/content/hud_build.h"
#include "game/content/key_bar.h"
#include "game/content/shop_panel.h"
#include "game/content/ui_build.h"
#include "game/content/unlock_panels.h"
#include "game/ui/unlock_panel.h"
#include "game/runner/game_manager.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/hud/hud_widgets.h"
#include "game/ui/health_bar.h"
#include "game/runner/hud/ui_manager.h"
#include "game/fx/scene_fx.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;

// ---------------------------------------------------------------------------------------------
// HUD helpers (canvas units of a 720 x 1280 portrait screen).

using ui::Box;
using ui::Label;
using ui::MakeButton;
using ui::Panel;
using ui::Place;

// A health bar: back, icon and (third child) the fill, which the fight's blink flashes white.
GameObject* HealthBar(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                      const char* icon, const char* fillSprite) {
  GameObject* bar = GameObject::Create(name, parent);
  Place(bar, anchor, position, {460.0f, 44.0f});
  ui::Art("Back", bar->transform(), "UI/bars/frame", {0.5f, 0.5f}, {20.0f, 0.0f},
          {420.0f, 44.0f}, ui::kBarFrameBorder);
  ui::Art("Icon", bar->transform(), icon, {0.0f, 0.5f}, {22.0f, 0.0f}, {56.0f, 56.0f});
  eng::Image* f = ui::Art("Fill", bar->transform(), fillSprite, {0.5f, 0.5f}, {20.0f, 0.0f},
                          {396.0f, 24.0f});
  f->type = eng::Image::Type::Filled;
  f->fillMethod = eng::Image::FillMethod::Horizontal;
  f->fillOrigin = eng::Image::OriginLeft;
  bar->AddComponent<Gorgostomp::HelasthBar>()->FillBar = f;
  return bar;
}

constexpr Color kPlay = kHudPlay;
constexpr Color kShop = Color::FromBytes(240, 170, 40);
constexpr Color kBoard = Color::FromBytes(80, 150, 230);
constexpr Color kDefence = Color::FromBytes(200, 80, 70);
constexpr Color kTransform = Color::FromBytes(150, 90, 220);
constexpr Color kSwap = Color::FromBytes(40, 170, 160);

// The panel that tells the player that coins are short; its OK button closes it.
GameObject* CoinShortagePanel() {
  GameObject* panel = GameObject::Create("CoinShortagePanel");
  eng::RectTransform::Of(panel)->Stretch();
  auto* shade = panel->AddComponent<eng::Image>();
  shade->color = Color(0.0f, 0.0f, 0.0f, 0.6f);
  ui::Art("Window", panel->transform(), "UI/panels/light", {0.5f, 0.5f}, {}, {560.0f, 360.0f},
          ui::kPanelBorder);
  // Dark print on the light card, with a white rim.
  eng::Text* message = Label("Message", panel->transform(), "Not enough coins!", {0.5f, 0.5f},
                             {0.0f, 60.0f}, {520.0f, 80.0f}, 40);
  message->color = Color::FromBytes(42, 31, 61);
  message->outlineColor = Color::white();
  eng::Button* ok = MakeButton("btnOk", panel->transform(), "OK", {0.5f, 0.5f}, {0.0f, -90.0f},
                               {220.0f, 90.0f}, kPlay, 40);
  ok->onClick.AddPersistentListener(panel, [panel] { eng::Object::Destroy(panel); });
  return panel;
}

}  // namespace

void BuildRunnerHud(Gorgostomp::UiManager* ui, Gorgostomp::GameManager* gm) {
  // Everything but the full-screen fade sits inside the safe area.
  const HudCanvas hud = BuildHudCanvas();
  GameObject* canvasGo = hud.canvas;
  Transform* root = hud.safeArea;

  // Always on top: the level number and the coin counter. The counter shows the balance, and
  // the run's coins from the start of the run (its CurrencySlot resets it to 0, each gem counts
  // up) until the level ends; it pops whenever its number changes.
  BuildTopBar<Gorgostomp::CurrencySlot>(ui, root, Gorgostomp::StorageManager::GetTotalCoin());
  // The "+" badge on the coin counter's icon opens the coin offer (coins for a video).
  if (Transform* coinBar = root->Find("CoinBar")) {
    eng::Button* offer = MakeButton("btnCoinOffer", coinBar, "+", {0.0f, 0.5f}, {2.0f, -20.0f},
                                    {44.0f, 44.0f}, kPlay, 34);
    ui::Skin(offer->gameObject()->GetComponent<eng::Image>(), "UI/buttons/round_green");
    offer->onClick.AddPersistentListener([] { Morvik::OpenCoinOffer(); });
  }
  // The key bar, top left: the held keys, where a collected key flies to.
  BuildKeyBar(root);

  // How far the run has come: the dino's marker slides along towards the boss at the end.
  GameObject* distance = GameObject::Create("DistanceBar", root);
  Place(distance, {0.5f, 1.0f}, {-20.0f, -122.0f}, {480.0f, 40.0f});
  GameObject* track = GameObject::Create("Track", distance->transform());
  eng::RectTransform::Of(track)->Stretch();
  auto* distanceBar = distance->AddComponent<Gorgostomp::DistanceBar>();
  distanceBar->track = track;
  distanceBar->fill = FramedBar(track, {480.0f, 40.0f}, "UI/bars/fill_gold", nullptr);
  ui::Art("BossIcon", track->transform(), "UI/icons/boss", {1.0f, 0.5f}, {18.0f, 2.0f},
          {68.0f, 68.0f});
  eng::Image* marker = ui::Art("Marker", track->transform(), "UI/loader/mascot", {0.0f, 0.5f},
                               {0.0f, 0.0f}, {46.0f, 46.0f});
  distanceBar->marker = marker->rectTransform();
  track->SetActive(false);

  // The growth bar, shown when the run starts: each food fills a third, a full bar evolves.
  GameObject* progress = GameObject::Create("ProgressBar", root);
  Place(progress, {0.5f, 1.0f}, {0.0f, -182.0f}, {400.0f, 40.0f});
  eng::Image* fill = FramedBar(progress, {400.0f, 40.0f}, "UI/bars/fill_green", "GROWTH");
  fill->gameObject()->name = "ProgressbarImg";
  progress->SetActive(false);
  ui->ProgressBar = progress;
  ui->ProgressbarImg = fill;

  // The start screen: level map, play, and the three meta buttons.
  GameObject* start = Panel("StartUI", root);
  ui->StartUI = start;
  // The small cross-promotion rectangle plays while the start screen is up.
  start->AddComponent<Morvik::CPMiniRectHost>();
  BuildLevelMap(start->transform(), false);
  Label("Hint", start->transform(), "Grow your dino, smash the boss!", {0.5f, 1.0f},
        {0.0f, -300.0f}, {640.0f, 60.0f}, 32);
  eng::Button* play = MakeButton("btnPlay", start->transform(), "PLAY", {0.5f, 0.0f},
                                 {0.0f, 330.0f}, {380.0f, 130.0f}, kPlay, 56);
  play->onClick.AddPersistentListener(gm, &Gorgostomp::GameManager::StartIt);
  // The main call to action breathes while the start screen is up.
  gs::fx::AddBreathing(play->gameObject());
  ui->btnShop = MakeButton("btnShop", start->transform(), "SHOP", {0.0f, 0.0f}, {140.0f, 150.0f},
                           {200.0f, 110.0f}, kShop, 36);
  ui->btnDino_defense = MakeButton("btnDino_defense", start->transform(), "DEFEND", {0.5f, 0.0f},
                                   {0.0f, 150.0f}, {200.0f, 110.0f}, kDefence, 36);
  ui->btnPgBoard = MakeButton("btnPgBoard", start->transform(), "BOARD", {1.0f, 0.0f},
                              {-140.0f, 150.0f}, {200.0f, 110.0f}, kBoard, 36);
  // The shop and the board play their own button sounds.
  ui->btnShop->useClickHook = false;
  ui->btnPgBoard->useClickHook = false;
  // The transform mode, a side button beside the track (shown on every level).
  eng::Button* transformBtn =
      MakeButton("btnDino_Transform", start->transform(), "DINO\nTRANSFORM", {1.0f, 0.5f},
                 {-140.0f, -60.0f}, {200.0f, 120.0f}, kTransform, 26);
  transformBtn->onClick.AddPersistentListener(ui, &Gorgostomp::UiManager::DinoDefenseBtn1);
  ui->btnDino_Transform = transformBtn;
  // The hand-card market, the side button across from the transform mode.
  eng::Button* marketBtn =
      MakeButton("btnMarket", start->transform(), "HAND\nMARKET", {0.0f, 0.5f},
                 {140.0f, -60.0f}, {200.0f, 120.0f}, kShop, 26);
  marketBtn->onClick.AddPersistentListener([] {
    eng::GameEvent("market_open").Emit();
    eng::SceneManager::LoadScene(gs::kMarketScene);
  });
  // The dino-swap runner, above the transform mode (across from the cross-promotion card; under
  // the market it would crowd the play button).
  eng::Button* swapBtn =
      MakeButton("btnSwap", start->transform(), "DINO\nSWAP", {1.0f, 0.5f}, {-140.0f, 200.0f},
                 {200.0f, 120.0f}, kSwap, 26);
  swapBtn->onClick.AddPersistentListener(ui, &Gorgostomp::UiManager::SwapBtn);
  ui->btnSwap = swapBtn;

  // The end fight.
  GameObject* fight = Panel("FightUi", root);
  ui->PlayerHealthBar = HealthBar("PlayerHealthBar", fight->transform(), {0.5f, 0.0f},
                                  {0.0f, 220.0f}, "UI/icons/heart", "UI/bars/fill_green");
  ui->EnemyHealthBar = HealthBar("EnemyHealthBar", fight->transform(), {0.5f, 1.0f},
                                 {0.0f, -200.0f}, "UI/icons/boss", "UI/bars/fill_red");
  eng::Text* finishText = Label("FinishHim", fight->transform(), "FINISH HIM!", {0.5f, 0.5f},
                                {0.0f, 260.0f}, {600.0f, 100.0f}, 68);
  finishText->color = Color::FromBytes(255, 90, 70);
  finishText->outlineWidth = 6.0f;
  GameObject* finishHim = finishText->gameObject();
  finishHim->SetActive(false);
  ui->FinishHim = finishHim;
  fight->SetActive(false);
  ui->FightUi = fight;
  distanceBar->hideWhile = fight;

  eng::Text* tapText =
      Label("TapFastPanel", root, "TAP FAST!", {0.5f, 0.0f}, {0.0f, 420.0f}, {600.0f, 110.0f}, 68);
  tapText->color = Color::FromBytes(255, 220, 60);
  tapText->outlineWidth = 6.0f;
  GameObject* tapFast = tapText->gameObject();
  tapFast->SetActive(false);
  ui->TapFastPanel = tapFast;

  ui->PopUpText = BuildPraise(root);

  GameObject* fade = GameObject::Create("FadeIn", canvasGo->transform());
  eng::RectTransform::Of(fade)->Stretch();
  auto* fadeImage = fade->AddComponent<eng::Image>();
  fadeImage->color = Color(0.8f, 0.05f, 0.05f, 0.35f);
  fadeImage->raycastTarget = false;
  fade->SetActive(false);
  ui->FadeIn = fade;

  // Parents for the panels the HUD opens (shop, board, unlock, coin shortage).
  auto overlay = [](const char* name, int order) {
    GameObject* go = GameObject::Create(name);
    eng::RectTransform::Of(go);
    go->AddComponent<eng::Canvas>()->sortingOrder = order;
    return go;
  };
  ui->canvasOverlay1080 = overlay("CanvasOverlay1080", 10);
  ui->canvasOverlay640 = overlay("CanvasOverlay640", 20);

  // The haptics toggle: "enable" asks to turn haptics on, "disable" to turn them off; each
  // press swaps the two icons (nothing is stored).
  BuildHapticsToggle(ui, start->transform());

  ui->coinShortagePanelPrefab = {"CoinShortagePanel", [] { return CoinShortagePanel(); }};
  ui->panelGameEndItemUnlockPrefab = {"PanelGameEndItemUnlock", [] { return UnlockPanel(); }};
  ui->unlockPanelInit = &Gorgostomp::UnlockItemWithPercentage::InitOnPanel;
  ui->panelShopPrefab = {"PanelShop", [] { return gs::content::BuildPanelShop(); }};

  // The level-complete screen (with the spin meter) and the fail screen, hidden until needed.
  gs::content::BuildLevelEndScreens(root, ui);

  // The coin store draws on the HUD's labels.
  GiveStoreHudLabels(eng::FindObjectOfType<Gorgostomp::StorageManager>(true), ui);
}

}  // namespace gs::content
