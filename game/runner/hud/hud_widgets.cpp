/*
 * Both widgets poll each frame and take no events. The pulse compares the counter's text after the
 * frame's updates, while the bar reads the follower's distance through the game manager. Awake has
 * to record the rest scale before a pop or a disable writes it back.
 */
#include "game/runner/hud/hud_widgets.h"

#include <algorithm>

#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"

namespace Gorgostomp {

void CoinPulse::Awake() { rest_ = transform()->localScale(); }

void CoinPulse::LateUpdate() {
  if (!counter) return;
  const std::string& now = counter->text;
  if (!seen_) {
    seen_ = true;
    last_ = now;
    return;
  }
  if (now == last_) return;
  last_ = now;
  Pop();
}

void CoinPulse::Pop() {
  ++pops_;
  // Two live tweens would both write the scale, so the old one ends before the jump.
  if (tween_.IsActive()) tween_.Kill();
  eng::Transform* t = transform();
  t->SetLocalScale(rest_ * kPopScale);
  tween_ = eng::DOScale(t, rest_, kPopSeconds).SetEase(eng::Ease::OutBack).SetUpdate(true);
}

void CoinPulse::OnDisable() {
  if (tween_.IsActive()) tween_.Kill();
  // A killed tween leaves the scale mid-pop, so the rest scale is written back for the next
  // enable.
  transform()->SetLocalScale(rest_);
}

float DistanceBar::Progress() {
  GameManager* gm = GameManager::Instance.get();
  PathFollower* follower = gm ? gm->p.get() : nullptr;
  if (!follower || !follower->pathCreator) return 0.0f;
  const float length = follower->pathCreator->path().length();
  // The negated test also rejects a NaN length. 30 travelled on a track of 120 gives 0.25.
  if (!(length > 0.0f)) return 0.0f;
  return std::clamp(follower->distanceTravelled / length, 0.0f, 1.0f);
}

void DistanceBar::Update() {
  GameManager* gm = GameManager::Instance.get();
  const bool running = gm && gm->StartGame && !(hideWhile && hideWhile->activeInHierarchy());
  if (track && track->activeSelf() != running) track->SetActive(running);
  if (!running) return;
  const float k = Progress();
  if (fill) fill->SetFillAmount(k);
  if (marker) {
    marker->anchorMin.x = k;
    marker->anchorMax.x = k;
  }
}

}  // namespace Gorgostomp
