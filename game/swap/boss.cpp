/*
 * Turns a boss's contact with a wall into a running count and a reward product: the trigger
 * filters by tag, then HitWall scores the hit and breaks the wall.
 */
#include "game/swap/boss.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/swap/k_enemy.h"
#include "game/swap/sm.h"
#include "game/swap/ui.h"

namespace dino_swap {

Boss* Boss::Find() { return eng::FindObjectOfType<Boss>(); }

void Boss::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("Wall")) return;
  HitWall(other->gameObject());
}

void Boss::HitWall(eng::GameObject* wall) {
  if (!wall) return;
  Wall* w = wall->GetComponent<Wall>();
  if (w && w->broken) return;  // its bricks may touch the boss again as they fall
  if (eng::Camera* cam = eng::Camera::main()) {
    eng::DOShakePosition(cam->transform(), 0.5f, 0.15f, 10, 90.0f, false, true);
  }
  ++TileCount;
  const UI* ui = UI::Current();
  // TileCount has already gone up, so a RewardValue of 20 gives 60 on the third wall; without a UI
  // the product is 0.
  multiply = (ui ? ui->RewardValue : 0) * TileCount;
  if (SM* sm = SM::Get()) sm->PlaySFX(sm->Punch);
  if (w) w->EnableRb();
}

}  // namespace dino_swap
