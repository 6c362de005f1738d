// game/content: the tracking-permission prompt's template "CanvasIDFAPrompt" (see
// game/ui/panel_idfa_prompt.h for what it does).
//
// Contract
// - RegisterIDFAPromptTemplate() registers the template: a root canvas drawn above the game's
//   screens, a shade that takes every tap behind it, and the child "PanelIDFAPrompt" (the
//   panel, destroyParent set, so closing removes the whole canvas) with a card holding the
//   badge, the title "txtTitle", the message "txtMsg" and the buttons "btnAllow" ("ALLOW") and
//   "btnNotNow" ("NOT NOW").
// - RegisterIDFAPromptScene() registers the developer scene "IDFAPrompt" (reachable with
//   --scene IDFAPrompt only): the loader's logo on a sky backdrop with the prompt shown over it,
//   so the screen can be looked at; nothing in the game opens the prompt.
#pragma once

namespace gs::content {

inline constexpr int kIDFAPromptSortingOrder = 900;
inline constexpr const char* kIDFAPromptSceneName = "IDFAPrompt";

void RegisterIDFAPromptTemplate();
void RegisterIDFAPromptScene();

}  // namespace gs::content
