// The transform runner's HUD: top bar, distance bar, start screen, the power taps, the red
// warning and the level-end screens.
#include "game/content/unlock_panels.h"
#include "game/content/transform_hud.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/render.h"
#include "game/content/content.h"
#include "game/content/end_screens.h"
#include "game/content/hud_build.h"
#include "game/content/ui_build.h"
#include "game/runner/hud/hud_widgets.h"
#include "game/runner/transform/dt_currency_slot.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_hud_components.h"
#include "game/runner/transform/dt_level_progress.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/fx/scene_fx.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;
using ui::Label;
using ui::MakeButton;
using ui::Panel;
using ui::Place;

constexpr Color kPlay = kHudPlay;
constexpr Color kDefence = Color::FromBytes(200, 80, 70);
constexpr Color kGold = Color::FromBytes(255, 220, 60);

// The power bar of the taps: the fill, the marks at 0.5 and 0.9 where the walls step up, and
// under each part the walls it gives.
eng::Image* PowerBar(Transform* parent) {
  constexpr Vector2 kSize{560.0f, 64.0f};
  GameObject* bar = GameObject::Create("PowerBar", parent);
  Place(bar, {0.5f, 0.0f}, {0.0f, 150.0f}, kSize);
  eng::Image* fill = FramedBar(bar, kSize, "UI/bars/fill_gold");
  fill->gameObject()->name = "Timer";
  const float inner = kSize.x - 20.0f;
  auto xAt = [inner](float fraction) { return -inner * 0.5f + inner * fraction; };
  for (float mark : {0.5f, 0.9f}) {
    ui::Box(mark == 0.5f ? "Mark50" : "Mark90", bar->transform(), ui::kCentre, {xAt(mark), 0.0f},
            {6.0f, kSize.y + 14.0f}, Color::white());
  }
  struct Part {
    const char* name;
    const char* walls;
    float from, to;
  };
  for (const Part& p : {Part{"Walls7", "7 WALLS", 0.0f, 0.5f}, Part{"Walls10", "10", 0.5f, 0.9f},
                        Part{"Walls17", "17", 0.9f, 1.0f}}) {
    Label(p.name, bar->transform(), p.walls, ui::kCentre,
          {xAt(0.5f * (p.from + p.to)), -kSize.y * 0.5f - 30.0f}, {220.0f, 48.0f}, 30);
  }
  return fill;
}

// The red warning overlay: clear until its animator enters "Fade".
GameObject* WarningOverlay(Transform* canvas, Gorgostomp::DTGameManager* gm) {
  GameObject* fade = GameObject::Create("FadeIn", canvas);
  eng::RectTransform::Of(fade)->Stretch();
  auto* image = fade->AddComponent<eng::Image>();
  image->color = Color(0.85f, 0.05f, 0.05f, 0.0f);
  image->raycastTarget = false;
  auto* animator = fade->AddComponent<eng::Animator>();
  animator->updateMode = eng::AnimatorUpdateMode::UnscaledTime;
  animator->SetStateLength("Fade", kWarningSeconds);
  auto* flash = fade->AddComponent<WarningFlash>();
  flash->animator = animator;
  flash->image = image;
  auto* script = fade->AddComponent<Gorgostomp::DTFadeScript>();
  script->warningEvent = &Gorgostomp::DTGameManager::OnWarningEvent;
  eng::Ref<Gorgostomp::DTGameManager> manager(gm);
  script->levelFail = [manager] {
    if (manager) manager->LevelFail();
  };
  return fade;
}

}  // namespace

void FinishLineLink::Start() {
  if (bar && !bar->FinishLine && manager && manager->FinishLine) {
    bar->FinishLine = manager->FinishLine->transform();
  }
}

void WarningFlash::LateUpdate() {
  if (!image) return;
  float alpha = 0.0f;
  if (animator && animator->currentState() == "Fade") {
    const float t = animator->stateTime() / kWarningSeconds;
    if (t >= 0.0f && t <= 1.0f) alpha = kPeakAlpha * std::sin(3.14159265f * t);
  }
  Color c = image->color;
  c.a = alpha;
  image->color = c;
}

void BuildTransformHud(Gorgostomp::DTUiManager* ui, Gorgostomp::DTGameManager* gm) {
  const HudCanvas hud = BuildHudCanvas();
  GameObject* canvasGo = hud.canvas;
  Transform* root = hud.safeArea;

  // The top bar: the level number and the coin counter (the balance; the run's coins while
  // running).
  BuildTopBar<Gorgostomp::DTCurrencySlot>(ui, root, Gorgostomp::DTStorageManager::GetTotalCoin());

  // How far it is to the finish, shown while running.
  GameObject* progress = GameObject::Create("ProgressBar", root);
  Place(progress, {0.5f, 1.0f}, {-20.0f, -130.0f}, {480.0f, 40.0f});
  // Added first, so it starts first: the finish is in the level the manager spawns.
  auto* link = progress->AddComponent<FinishLineLink>();
  auto* distance = progress->AddComponent<Gorgostomp::DTLevelProgressInGame>();
  link->manager = gm;
  link->bar = distance;
  distance->_fillImage = FramedBar(progress, {480.0f, 40.0f}, "UI/bars/fill_green");
  ui::Art("BossIcon", progress->transform(), "UI/icons/boss", {1.0f, 0.5f}, {18.0f, 2.0f},
          {68.0f, 68.0f});
  if (gm && gm->PivotParent) distance->Player = gm->PivotParent->transform()->parent();
  // Left active: its Start hides it and listens for the run's start (built hidden, it would
  // only start when shown, and then hide itself again).
  ui->ProgressBar = progress;

  // The start screen.
  GameObject* start = Panel("StartUI", root);
  ui->StartUI = start;
  BuildLevelMap(start->transform(), true);
  eng::Text* title = Label("Title", start->transform(), "DINO TRANSFORM", {0.5f, 1.0f},
                           {0.0f, -400.0f}, {660.0f, 100.0f}, 64);
  title->color = kGold;
  Label("Hint", start->transform(), "Pick the right form for the road!", {0.5f, 1.0f},
        {0.0f, -480.0f}, {660.0f, 60.0f}, 32);
  eng::Button* play = MakeButton("btnPlay", start->transform(), "PLAY", {0.5f, 0.0f},
                                 {0.0f, 330.0f}, {380.0f, 130.0f}, kPlay, 56);
  if (gm) play->onClick.AddPersistentListener(gm, &Gorgostomp::DTGameManager::StartIt);
  // The main call to action breathes while the start screen is up.
  gs::fx::AddBreathing(play->gameObject());
  // DTUiManager binds it to Dino_defese_Btn when it starts.
  ui->btnDino_defense = MakeButton("btnDino_defense", start->transform(), "DEFEND", {0.5f, 0.0f},
                                   {0.0f, 150.0f}, {200.0f, 110.0f}, kDefence, 36);
  BuildHapticsToggle(ui, start->transform());

  // The power taps at the finish.
  GameObject* tapFast = Panel("TapFastPanel", root);
  // Low on the screen, under the player, with the boss and the walls in view above.
  eng::Text* tapText = Label("TapText", tapFast->transform(), "TAP FAST!", {0.5f, 0.0f},
                             {0.0f, 265.0f}, {600.0f, 110.0f}, 72);
  tapText->color = kGold;
  tapText->outlineWidth = 6.0f;
  ui->Timer = PowerBar(tapFast->transform());
  tapFast->SetActive(false);
  ui->TapFastPanel = tapFast;

  GameObject* fight = Panel("FightUi", root);
  fight->SetActive(false);
  ui->FightUi = fight;

  ui->PopUpText = BuildPraise(root);

  // The store of this run's coins and the level-end screens it pays through.
  Gorgostomp::DTStorageManager* storeComponent =
      eng::FindObjectOfType<Gorgostomp::DTStorageManager>(true);
  eng::Ref<Gorgostomp::DTStorageManager> store(storeComponent);
  auto paidOnOpen = std::make_shared<int>(0);
  TransformEndScreens screens =
      BuildTransformLevelEndScreens(root, ui, [store, paidOnOpen] {
        *paidOnOpen = store ? store->RewardValue : 0;
        return *paidOnOpen;
      });
  (void)screens;
  // The unlock panel, over the end screens; the meter's next button shows it.
  ui->UnlockPanel = TransformUnlockPanel(root);

  // Over everything, even the end screens.
  ui->FadeIn = WarningOverlay(canvasGo->transform(), gm);

  eng::Ref<Gorgostomp::DTGameManager> manager(gm);
  ui->hooks.templateCount = [manager] {
    return manager ? static_cast<int>(manager->LevelPrefabs.size()) : 1;
  };
  ui->hooks.runReward = [store] { return store ? store->RewardValue : 0; };
  ui->hooks.setTotalScore = [store] {
    if (store) store->SetTotalScore();
  };
  ui->hooks.getTotalScore = [store] {
    if (store) store->GetTotalScore();
  };
  ui->hooks.templateId = [manager] {
    return manager ? manager->currentLevelId() : std::string();
  };
  ui->hooks.paidOnOpen = [paidOnOpen] { return *paidOnOpen; };

  GiveStoreHudLabels(storeComponent, ui);
}

}  // namespace gs::content
