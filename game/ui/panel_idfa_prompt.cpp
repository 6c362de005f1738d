/*
 * Puts up the tracking explanation panel, reports the player's choice and lets the bot dismiss it.
 * The static promptObject_ and promptLaunch_ identify the current copy, and both
 * ShowInGameIDFAPrompt and the bot skill reach it through promptObject(), which filters out stale
 * copies. A button press closes the panel first and then hands the choice to IDFAAccessController.
 */
#include "game/ui/panel_idfa_prompt.h"

#include "engine/core/log.h"
#include "game/core/services.h"
#include "game/services/idfa_access_controller.h"
#include "game/services/tag_manager.h"

namespace Morvik {

namespace {

// Off the screen now, gone at the end of the frame.
void TakeDown(eng::GameObject* go) {
  if (!go) return;
  go->SetActive(false);
  eng::Object::Destroy(go);
}

}  // namespace

eng::GameObject* PanelIDFAPrompt::promptObject() {
  gs::Services* services = gs::Services::Find();
  // The statics outlive a launch, so the launch number is compared before the stored Ref is read.
  if (!services || services->launch() != promptLaunch_) return nullptr;
  eng::GameObject* go = promptObject_.get();
  // A copy that was taken down still exists until the end of the frame, so a pending destroy
  // already counts as no prompt.
  return go && !go->destroyRequested() ? go : nullptr;
}

void PanelIDFAPrompt::ShowInGameIDFAPrompt() {
  // The old copy goes before the template lookup, so a missing template leaves no prompt at all.
  TakeDown(promptObject());
  promptObject_ = nullptr;
  const eng::Template tmpl = eng::Templates::Find(kTemplateName);
  if (!tmpl) {
    eng::Log::Error(std::string("PanelIDFAPrompt: no template '") + kTemplateName +
                    "'; the prompt is not shown");
    return;
  }
  promptObject_ = eng::Ref<eng::GameObject>(eng::Instantiate(tmpl, static_cast<eng::Transform*>(nullptr)));
  promptLaunch_ = gs::Services::Current().launch();
}

void PanelIDFAPrompt::Start() {
  if (eng::Button* b = btnAllow.get()) {
    b->onClick.AddListener(this, &PanelIDFAPrompt::BtnAllowCallback);
  }
  if (eng::Button* b = btnNotNow.get()) {
    b->onClick.AddListener(this, &PanelIDFAPrompt::BtnNotNowCallback);
  }
}

void PanelIDFAPrompt::OnEnable() {
  if (eng::Text* msg = txtMsg.get()) msg->text = TagManager::GetIDFAPromptMessage();
}

void PanelIDFAPrompt::BtnAllowCallback() {
  ClosePanel();
  eng::GameEvent("idfa_prompt_closed").Str("button", "allow").Emit();
  IDFAAccessController::UserAllowedIDFAPopUp();
}

void PanelIDFAPrompt::BtnNotNowCallback() {
  ClosePanel();
  eng::GameEvent("idfa_prompt_closed").Str("button", "not_now").Emit();
  IDFAAccessController::UserPostponedIDFAPopUp();
}

void PanelIDFAPrompt::ClosePanel() {
  eng::Transform* parent = transform()->parent();
  // With destroyParent set but no parent, the panel's own object is taken down instead.
  TakeDown(destroyParent && parent ? parent->gameObject() : gameObject());
}

bool IDFAPromptSkill::OwnsScreen() {
  eng::GameObject* go = PanelIDFAPrompt::promptObject();
  return go && go->activeInHierarchy();
}

void IDFAPromptSkill::Play(gs::bot::Turn& turn) {
  // A negative seenAt_ means the prompt has not been noticed yet; the first turn stamps the time
  // from which the look is measured.
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.8)) return;
  eng::GameObject* go = PanelIDFAPrompt::promptObject();
  eng::Transform* panel = go ? go->transform()->Find("PanelIDFAPrompt") : nullptr;
  auto* c = panel ? panel->gameObject()->GetComponent<PanelIDFAPrompt>() : nullptr;
  // The stamp is cleared once the tap succeeds; until then later turns try again without a new
  // look.
  if (c && turn.hand.TapButton(c->btnNotNow.get())) seenAt_ = -1.0;
}

void IDFAPromptSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  seenAt_ = -1.0;
}

}  // namespace Morvik
