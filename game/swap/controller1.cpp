/*
 * Steers a hero sideways from one finger's drag and from the keyboard axis, but only between the
 * start of the run and its end or a death. Both inputs end in the same local x, held within
 * kRange. Drags build on the stored positionX, so the keyboard step writes its result back there;
 * otherwise the next drag would jump to a stale place.
 */
#include "game/swap/controller1.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "game/swap/gm.h"

namespace dino_swap {

void Controller1::Start() {
  speed = 0.65f;
  const eng::Vector3 at = transform()->localPosition();
  positionX = at.x;
  positionY = at.y;
  lastX_ = at.x;
}

void Controller1::Update() {
  GM* gm = GM::Current();
  if (!gm || !gm->StartGame || gm->GameEnd || gm->GameOver) return;
  // The floor keeps the division by dt finite in a frame with zero deltaTime.
  const float dt = std::max(eng::Time::deltaTime, 1e-4f);
  const float width = std::max(1.0f, static_cast<float>(eng::Screen::width));
  const float side = mirrored ? -1.0f : 1.0f;
  for (const eng::Touch& touch : eng::Input::touches()) {
    if (touch.phase == eng::TouchPhase::Began && !tracked_) {
      tracked_ = true;
      touching = true;
      fingerId_ = touch.fingerId;
      rememberedX_ = touch.position.x;
    } else if (touch.fingerId != fingerId_) {
      // Only the finger that began the drag counts; a second finger is skipped here until the
      // first lifts.
      continue;
    } else if (touch.phase == eng::TouchPhase::Moved) {
      // For example, 20 pixels on a 1000 pixel wide screen in a 0.02 s frame shift the hero by 20
      // / 1000 / 0.02 * 0.65 = 0.65.
      positionX = std::clamp(positionX - side * dir * speed * ((rememberedX_ - touch.position.x) / width / dt),
                             -kRange, kRange);
      transform()->SetLocalPosition({positionX, positionY, 0.0f});
      rememberedX_ = touch.position.x;
    } else if (touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Canceled) {
      tracked_ = false;
      touching = false;
      fingerId_ = -1;
    }
  }
  const float h = eng::Input::GetAxis("Horizontal");
  if (h != 0.0f) {
    eng::Vector3 at = transform()->localPosition();
    at.x = std::clamp(at.x + side * h * dt * 15.0f, -kRange, kRange);
    positionX = at.x;
    transform()->SetLocalPosition(at);
  }
  const float x = transform()->localPosition().x;
  const float moved = x - lastX_;
  speeds = std::fabs(moved);
  lastX_ = x;
  // The pointer has no axis here: the sideways motion of this frame gives the direction.
  direction = moved > 0.001f ? SteerDirection::Right
              : moved < -0.001f ? SteerDirection::Left
                                : SteerDirection::None;
}

}  // namespace dino_swap
