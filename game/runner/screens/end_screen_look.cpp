/*
 * Animates the end screens by watching values that other components own. Captions and shadows are
 * copied in LateUpdate, after the frame's Update calls have had their chance to change the source.
 * CoinFlight compares the screen's paid total with the one it saw last and launches coins on a
 * rise. Each coin then runs on its own tween, whose callbacks hold weak-style Refs and test them,
 * because the screen, coin or counter may vanish mid-flight.
 */
#include "game/runner/screens/end_screen_look.h"

#include "engine/core/find.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/core/progress.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/scene_helpers.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/screens/spin_meter.h"

namespace Gorgostomp {

namespace {

// The centre of a rect in `layer`'s local space (its pivot at the origin); false when either is
// gone or the layer is edge-on.
bool CentreIn(const eng::RectTransform* rect, const eng::RectTransform* layer, eng::Vector2& out) {
  if (!rect || !layer) return false;
  return layer->ScreenPointToLocalPoint(rect->GetWorldRect().center(), out);
}

eng::RectTransform* CounterTarget() {
  auto* slot = eng::FindObjectOfType<CurrencySlot>();
  if (!slot) return nullptr;
  eng::Transform* t = slot->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    // Only direct children are searched; without a match the slot's own rect is the target.
    if (t->GetChild(i)->gameObject()->name == "CoinIcon")
      return eng::RectTransform::Of(t->GetChild(i)->gameObject());
  }
  return eng::RectTransform::Of(slot->gameObject());
}

}  // namespace

std::string LevelHeading::For(int shownLevel) const {
  return prefix + std::to_string(shownLevel) + suffix;
}

void LevelHeading::OnEnable() {
  // The stored value is zero-based for display: 4 shows as "LEVEL 5".
  if (text) text->text = For(gs::progress::CurrentSceneText() + 1);
}

void PopIn::OnEnable() {
  eng::Transform* t = transform();
  // A re-enable within kSeconds would otherwise leave two tweens driving the same scale.
  eng::DOTween::Kill(t);
  t->SetLocalScale({kStartScale, kStartScale, 1.0f});
  eng::DOScale(t, 1.0f, kSeconds).SetEase(eng::Ease::OutBack).SetUpdate(true);
}

void TextShadow::LateUpdate() {
  auto* own = gameObject()->GetComponent<eng::Text>();
  if (own && source) own->text = source->text;
}

std::string ClaimCaption::For(int multiplier) {
  return multiplier > 0 ? "CLAIM x" + std::to_string(multiplier) : "CLAIM";
}

void ClaimCaption::LateUpdate() {
  if (!meter || !caption) return;
  const std::string text = For(meter->GetCurrentMultiplier());
  caption->text = text;
  if (shadow) shadow->text = text;
}

void CoinFlight::Update() {
  if (!screen) return;
  const int paid = screen->paid();
  if (paid > lastPaid_) Fly();
  // Stored even when Fly gives up early, so a missing counter does not cause a retry every frame.
  // Starting from 0, the first payout counts as a rise too.
  lastPaid_ = paid;
}

void CoinFlight::Fly() {
  eng::RectTransform* target = CounterTarget();
  eng::Vector2 start, end;
  if (!CentreIn(from.get(), layer.get(), start) || !CentreIn(target, layer.get(), end)) return;
  eng::Ref<eng::RectTransform> counter(target);
  const std::shared_ptr<eng::Sprite> sprite = LoadUiSprite("UI/coin");
  const eng::Vector2 path = end - start;
  // Bends the coins to either side of the straight line, fanning out a little.
  const eng::Vector2 side = eng::Vector2{-path.y, path.x}.normalized();
  for (int i = 0; i < kCoins; ++i) {
    eng::GameObject* coin = eng::GameObject::Create("FlyingCoin", layer->transform());
    eng::RectTransform* rt = eng::RectTransform::Of(coin);
    // The start and end points are measured from the layer's pivot, so centred anchors match them
    // when that pivot is in the centre.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = coinSize;
    rt->anchoredPosition = start;
    auto* image = coin->AddComponent<eng::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    // Gives each coin its own sideways offset: for i = 0 to 5 the bends are -80, -60, 200, -200,
    // 60 and 80.
    const float bend = (static_cast<float>(i % 3) - 1.0f) * 140.0f + (i % 2 == 0 ? 60.0f : -60.0f);
    const eng::Vector2 control = start + path * 0.45f + side * bend;
    eng::Ref<eng::RectTransform> moving(rt);
    eng::Ref<eng::GameObject> coinRef(coin);
    ++inFlight_;
    const bool last = i == kCoins - 1;
    eng::Ref<CoinFlight> self(this);
    // Shared by getter and setter, so the tween's value outlives this call.
    auto t = std::make_shared<float>(0.0f);
    eng::DOTween::To([t] { return *t; },
                     [t, moving, start, control, end](float v) {
                       *t = v;
                       if (!moving) return;
                       const float u = 1.0f - v;
                       // A quadratic Bezier: v = 0 gives start, v = 1 gives end, and control only
                       // pulls the middle.
                       moving->anchoredPosition = start * (u * u) + control * (2.0f * u * v) +
                                                  end * (v * v);
                       // Peaks at 1.35 when v = 0.5 and is back to 1 at both ends.
                       const float s = 1.0f + 0.35f * 4.0f * v * u;  // swells mid-flight
                       moving->transform()->SetLocalScale({s, s, 1.0f});
                     },
                     1.0f, kFlightSeconds)
        .SetDelay(kStaggerSeconds * static_cast<float>(i))
        .SetEase(eng::Ease::InOutQuad)
        .SetUpdate(true)
        .SetTarget(coin)
        .OnComplete([coinRef, counter, self, last] {
          if (self) --self->inFlight_;
          if (coinRef) eng::Object::Destroy(coinRef.get());
          // The last coin starts 0.4 s after the first (5 * 0.08), so the pulse closes the whole
          // flight.
          if (last && counter) {
            eng::Transform* c = counter->transform();
            c->SetLocalScale({1.3f, 1.3f, 1.0f});
            eng::DOScale(c, 1.0f, 0.25f).SetEase(eng::Ease::OutBack).SetUpdate(true);
          }
        });
  }
}

}  // namespace Gorgostomp
