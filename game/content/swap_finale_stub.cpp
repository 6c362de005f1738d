// Temporary: a bare start panel and no finale, until the scene's UI and finale land.
#include "game/content/swap_finale_build.h"
#include "game/content/ui_build.h"
#include "game/swap/collsion_finale.h"
#include "game/swap/ui.h"

namespace dino_swap {

// These definitions and the two builders below also exist in the full builder or are declared by
// the game classes, so a program can link only one set.
void UI::OnEnable() {}
void UI::Start() { Singleton::Start(); }
void UI::Update() {}
// The total is kept even when there is no text to show it: from 0, adding 5 and then 3 leaves 8.
void UI::IncreasePoints(int count) {
  RewardValue += count;
  if (PointText) PointText->text = std::to_string(RewardValue);
}

void Collsion::Awake() {}
void Collsion::Start() {}
void Collsion::Update() {}
void Collsion::OnTriggerEnter(eng::Collider*) {}

}  // namespace dino_swap

namespace gs::content {

// The panel and texts hang directly under canvasParent, not under the UI object. Fields not
// assigned here keep their defaults, so users must test them.
dino_swap::UI* BuildSwapUi(eng::Transform* canvasParent) {
  auto* ui = eng::GameObject::Create("UI", canvasParent)->AddComponent<dino_swap::UI>();
  eng::GameObject* start = ui::Panel("StartUI", canvasParent);
  ui->StartUI = start;
  ui->StartBtn = ui::MakeButton("StartBtn", start->transform(), "START", {0.5f, 0.0f},
                                {0.0f, 260.0f}, {420.0f, 140.0f}, eng::Color::FromBytes(80, 200, 90), 52);
  ui->PreviousBtn = ui::MakeButton("PreviousBtn", start->transform(), "<", {0.5f, 0.0f},
                                   {-280.0f, 520.0f}, {120.0f, 120.0f}, eng::Color::FromBytes(70, 140, 235), 60);
  ui->NextBtn = ui::MakeButton("NextBtn", start->transform(), ">", {0.5f, 0.0f},
                               {280.0f, 520.0f}, {120.0f, 120.0f}, eng::Color::FromBytes(70, 140, 235), 60);
  ui->LevelText = ui::Label("LevelText", canvasParent, "LEVEL 1", {0.5f, 1.0f}, {0.0f, -80.0f},
                            {400.0f, 70.0f}, 48);
  ui->PointText = ui::Label("PointText", canvasParent, "0", {0.0f, 1.0f}, {120.0f, -80.0f},
                            {200.0f, 70.0f}, 48);
  return ui;
}

// No Collsion is added to the heroes, so BuildLevel finds none and skips filling in its Hero1 and
// Hero2.
void BuildSwapFinale(eng::Transform*, eng::Transform*, const dino_swap::SwapLevelTemplate&) {}

}  // namespace gs::content
