#include "game/runner/screens/end_screens_bot.h"

#include <cmath>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_flow.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/screens/level_fail.h"
#include "game/runner/screens/spin_meter.h"
#include "game/runner/transform/dt_level_fail.h"
#include "game/runner/transform/dt_spin_meter.h"

namespace Gorgostomp {

namespace {

bool TransformCompleteShown() {
  return eng::FindObjectOfType<DTSpinMeterLevelComplete>() != nullptr;
}

bool TransformFailShown() {
  return eng::FindObjectOfType<DTLevelFailUi>() != nullptr;
}

bool CompleteShown() {
  auto* complete = eng::FindObjectOfType<LevelCompleteUi>();
  return (complete && !complete->loaded()) || TransformCompleteShown();
}

bool FailShown() {
  return eng::FindObjectOfType<LevelFailUI>() != nullptr || TransformFailShown();
}

eng::Button* Find(const char* name) {
  eng::UISystem* ui = eng::UISystem::Current();
  eng::Button* button = ui ? ui->FindButton(name) : nullptr;
  return button && button->IsInteractable() ? button : nullptr;
}

}  // namespace

bool TransformEndScreenShown() {
  return TransformCompleteShown() || TransformFailShown();
}

bool EndScreensSkill::OwnsScreen() {
  return CompleteShown() || FailShown();
}

void EndScreensSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  seenAt_ = -1.0;
}

void EndScreensSkill::Play(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.8) || turn.time < nextTapAt_) return;
  // A watch-ad tap is waiting for its answer (the ad is coming, up, or just closed): the screen
  // leads on by itself when it comes.
  if (Morvik::AdViewer::instance().busy()) return;
  bool tapped = false;
  if (FailShown()) {
    tapped = turn.hand.TapButton(Find("btnRetry"));
  } else if (eng::Button* watch = choices_.watchAds ? Find("btnWatchAd") : nullptr) {
    auto* meter = eng::FindObjectOfType<SpinMeterLevelComplete>();
    if (!meter) {
      tapped = turn.hand.TapButton(watch);
    } else {
      // A weaker thumb is off by a little: it may tap just before or after the moment it meant.
      const float slip = (1.0f - turn.skill) * gs::bot::Uniform(turn.rng, -25.0f, 25.0f);
      if (AimedZone(meter->NeedleAngle() + slip, choices_.spinZone)) {
        tapped = turn.hand.TapButton(watch);
      }
    }
  } else {
    tapped = turn.hand.TapButton(Find("btnNext"));
  }
  if (tapped) nextTapAt_ = turn.time + 1.0;
}

bool EndScreensSkill::AimedZone(float a, int zone) {
  // Well inside the zone, so the frame between press and release cannot carry the needle out.
  const float m = std::fabs(a);
  switch (zone) {
    case 5:
      return m <= 15.0f;
    case 3:
      return m >= 35.0f && m <= 50.0f;
    case 2:
      return m >= 68.0f && m <= 85.0f;
    default:
      return false;
  }
}

}  // namespace Gorgostomp
