/*
 * Makes an enemy charge the player on entry and slide back when it dies, by tweening the transform
 * of _anim; without an animator neither happens.
 */
#include "game/runner/world/enemy.h"

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"

namespace Gorgostomp {

bool Enemy::HasAnim() {
  if (_anim) return true;
  if (!warned_) eng::Log::Warn("Enemy '" + gameObject()->name + "': no animator set");
  warned_ = true;
  return false;
}

void Enemy::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->CompareTag("Player") || !HasAnim()) return;
  _anim->SetTrigger("Attack");
  if (auto* own = GetComponent<eng::Collider>()) own->SetEnabled(false);
  eng::Transform* body = _anim->transform();
  // Read once: if the player is at z 40 now, the charge ends at 40 even if the player moves on.
  const eng::Vector3 target = other->transform()->position();
  eng::DOLookAt(body, target, 0.1f);
  eng::DOMoveZ(body, target.z, _moveTime);
}

void Enemy::Death() {
  if (!HasAnim()) return;
  eng::Transform* body = _anim->transform();
  // Stops a running charge, which would otherwise also drive z; killed at z 45, the enemy ends at
  // 48.
  eng::DOKill(body);
  eng::DOMoveZ(body, body->position().z + 3.0f, 1.5f).SetEase(_ease);
  _anim->SetTrigger("isDied");
}

}  // namespace Gorgostomp
