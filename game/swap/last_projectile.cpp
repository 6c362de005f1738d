/*
 * Flies a finale shot in two legs: a tween to a fixed spot, then straight flight along its own
 * right axis. Shoot switches between them, so Update does not fight the tween over the position.
 * Touching the boss in either leg starts the boss's hit routine and ends the shot.
 */
#include "game/swap/last_projectile.h"

#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/swap/collsion_finale.h"

namespace dino_swap {

void LastProjectile::OnEnable() {
  Shoot = false;
  eng::GameObject* to = eng::GameObject::Find("FinalPos");
  if (!to) {
    eng::Debug::LogWarning("swap finale: no \"FinalPos\"; the shot flies from where it is");
    Shoot = true;
    return;
  }
  // The tween's callback can outlive the shot, so it holds a Ref and tests it instead of using a
  // bare this.
  eng::Ref<LastProjectile> self(this);
  eng::DOMove(transform(), to->transform()->position(), time)
      .SetEase(eng::Ease::InSine)
      .OnComplete([self] {
        if (!self) return;
        const eng::Vector3 s = self->transform()->localScale();
        eng::DOScale(self->transform(), s + eng::Vector3{0.1f, 0.1f, 0.1f}, 0.1f);
        self->Shoot = true;
      });
}

void LastProjectile::Update() {
  if (!Shoot) return;
  transform()->SetPosition(transform()->position() +
                           transform()->right() * (Speed * eng::Time::deltaTime));
}

void LastProjectile::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("Boss")) return;
  if (!Explosion.empty()) {
    eng::Template tmpl = eng::Templates::Find(Explosion);
    if (tmpl) eng::Instantiate(tmpl, other->transform()->position(), eng::Quaternion::identity());
  }
  if (Collsion* finale = Collsion::Find()) finale->ShootBossRoutine();
  eng::Object::Destroy(gameObject());
}

}  // namespace dino_swap
