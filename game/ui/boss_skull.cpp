/*
 * Turns the start of a particle system into one timed skull animation. Update spots the change
 * from stopped to playing, then runs its own clock, so the skull finishes its rise even if the
 * particles stop early.
 */
#include "game/ui/boss_skull.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/render.h"

namespace Gorgostomp {

void SkullPop::Update() {
  auto* fx = GetComponent<eng::ParticleSystem>();
  if (!skull || !fx) return;
  const bool playing = fx->isPlaying();
  if (playing && !wasPlaying_) elapsed_ = 0.0f;
  wasPlaying_ = playing;
  if (elapsed_ < 0.0f) return;
  elapsed_ += eng::Time::deltaTime;
  const float t = std::min(elapsed_ / kSeconds, 1.0f);
  if (t >= 1.0f) {
    skull->SetActive(false);
    elapsed_ = -1.0f;
    return;
  }
  skull->SetActive(true);
  eng::Transform* s = skull->transform();
  s->SetPosition(transform()->position() + eng::Vector3::up() * (kRise * t));
  // Ease-out growth, fast at first: at t = 0.5 the eased part is 0.75, so grow is 0.4 + 0.6 x 0.75
  // = 0.85.
  const float grow = kStartScale + (1.0f - kStartScale) * (1.0f - (1.0f - t) * (1.0f - t));
  s->SetLocalScale(eng::Vector3::one() * (size * grow));
  if (eng::Camera* cam = eng::Camera::main()) {
    // A quad shows its face along -Z: turn that face to the camera.
    s->SetRotation(eng::Quaternion::LookRotation(s->position() - cam->transform()->position()));
  }
}

}  // namespace Gorgostomp
