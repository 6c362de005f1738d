// game/ui: Morvik::PanelIDFAPrompt, the in-game explanation panel before the tracking question.
//
// Contract
// - ShowInGameIDFAPrompt() (static) takes the copy shown before off the screen at once (and
//   destroys it at the end of the frame), then spawns a copy of the template "CanvasIDFAPrompt"
//   (built in game/content/idfa_prompt.h) and remembers it: promptObject() answers it until it
//   is destroyed, and only in the launch that spawned it. A missing template is one log line.
// - Start wires btnAllow to BtnAllowCallback and btnNotNow to BtnNotNowCallback. Every
//   OnEnable sets txtMsg to TagManager::GetIDFAPromptMessage(); txtTitle keeps its text.
// - Each callback first closes the panel (ClosePanel: the parent object when destroyParent,
//   else the panel's own; taken off the screen at once, destroyed at the end of the frame), then
//   writes the trace line "idfa_prompt_closed" (kind "game", `button` "allow" or "not_now")
//   and reports the choice (IDFAAccessController::UserAllowedIDFAPopUp / UserPostponedIDFAPopUp).
//   No system question follows either.
// - IDFAPromptSkill is the built-in bot's way past the prompt: it owns the screen while a
//   prompt is shown and, after a look, taps "btnNotNow" (no tracking is ever allowed by the bot).
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/core/bot.h"

namespace Morvik {

class PanelIDFAPrompt : public eng::MonoBehaviour {
 public:
  static constexpr const char* kTemplateName = "CanvasIDFAPrompt";

  eng::Ref<eng::Text> txtTitle;
  eng::Ref<eng::Text> txtMsg;
  eng::Ref<eng::Button> btnAllow;
  eng::Ref<eng::Button> btnNotNow;
  bool destroyParent = false;

  // The prompt copy shown now in this launch, or null.
  static eng::GameObject* promptObject();
  static void ShowInGameIDFAPrompt();

  void Start() override;
  void OnEnable() override;

  void BtnAllowCallback();
  void BtnNotNowCallback();
  void ClosePanel();

 private:
  static inline eng::Ref<eng::GameObject> promptObject_;
  static inline uint64_t promptLaunch_ = 0;
};

class IDFAPromptSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "idfa_prompt"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  double seenAt_ = -1.0;
};

}  // namespace Morvik
