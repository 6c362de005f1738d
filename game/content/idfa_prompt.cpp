/*
 * Registers two builders by name, one for the prompt's template and one for a scene that shows it.
 * Registering builds nothing; the object trees come from BuildPrompt and BuildPromptScene when
 * they are run. The prompt carries its own canvas, so it does not depend on the canvas of the
 * screen it covers.
 */
#include "game/content/idfa_prompt.h"

#include "engine/ui/ui.h"
#include "game/content/ui_build.h"
#include "game/ui/panel_idfa_prompt.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;

const Color kInk = Color::FromBytes(42, 31, 61);

// Returns the canvas root, not the panel: the PanelIDFAPrompt component sits on the child, so code
// holding the result has to look below it.
GameObject* BuildPrompt() {
  GameObject* root = GameObject::Create(Morvik::PanelIDFAPrompt::kTemplateName);
  eng::RectTransform::Of(root);
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kIDFAPromptSortingOrder;
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  // Takes every tap that misses the card, so nothing behind the prompt reacts.
  ui::FullImage("Shade", root->transform(), Color(0.05f, 0.03f, 0.12f, 0.6f));

  GameObject* panel = ui::Panel("PanelIDFAPrompt", root->transform());
  eng::Transform* p = panel->transform();
  ui::Art("Window", p, "UI/panels/light", ui::kCentre, {0.0f, 0.0f}, {640.0f, 840.0f},
          ui::kPanelBorder);
  ui::Art("Badge", p, "UI/idfa/shield", ui::kCentre, {0.0f, 280.0f}, {180.0f, 180.0f});

  eng::Text* title = ui::Label("txtTitle", p, "Play it your way", ui::kCentre, {0.0f, 140.0f},
                               {580.0f, 80.0f}, 50);
  title->color = kInk;
  title->outlineColor = Color::white();

  eng::Text* msg = ui::Label("txtMsg", p, "", ui::kCentre, {0.0f, -40.0f}, {540.0f, 240.0f}, 30,
                             eng::TextAnchor::MiddleCenter, false);
  msg->color = kInk;
  msg->outlineWidth = 0.0f;
  msg->lineSpacing = 1.15f;

  // The card reaches 420 units below its centre. This button covers -148 to -272 and the next one
  // -282 to -378, which leaves a gap of 10 between them and 42 at the foot; keep that in mind when
  // resizing either.
  eng::Button* allow = ui::MakeButton("btnAllow", p, "ALLOW", ui::kCentre, {0.0f, -210.0f},
                                      {440.0f, 124.0f}, Color::FromBytes(120, 200, 60), 50);
  eng::Button* notNow = ui::MakeButton("btnNotNow", p, "NOT NOW", ui::kCentre, {0.0f, -330.0f},
                                       {320.0f, 96.0f}, Color::FromBytes(150, 150, 160), 36);

  // No press handler is attached in this builder, so the buttons depend on the component, which
  // gets them through these fields.
  auto* c = panel->AddComponent<Morvik::PanelIDFAPrompt>();
  c->txtTitle = title;
  c->txtMsg = msg;
  c->btnAllow = allow;
  c->btnNotNow = notNow;
  // Without this, closing would remove only the child and leave the canvas with its tap-taking
  // shade over the game.
  c->destroyParent = true;
  return root;
}

// The backdrop canvas sets no sorting order of its own; the prompt's canvas brings the high one
// that puts it in front.
void BuildPromptScene() {
  GameObject* canvasGo = GameObject::Create("Canvas");
  eng::RectTransform::Of(canvasGo);
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  ui::FullImage("Sky", canvasGo->transform(), Color::FromBytes(104, 196, 246));
  ui::Art("Logo", canvasGo->transform(), "UI/loader/logo", {0.5f, 1.0f}, {0.0f, -100.0f},
          {380.0f, 130.0f});
  Morvik::PanelIDFAPrompt::ShowInGameIDFAPrompt();
}

}  // namespace

void RegisterIDFAPromptScene() {
  eng::SceneManager::Register(kIDFAPromptSceneName, BuildPromptScene);
}

void RegisterIDFAPromptTemplate() {
  eng::Templates::Register(Morvik::PanelIDFAPrompt::kTemplateName, [] { return BuildPrompt(); });
}

}  // namespace gs::content
