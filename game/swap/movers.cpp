/*
 * Moves, spins and aims scene objects, and fits a laser beam to what it hits. The behaviours share
 * no state; each changes its own transform or the ones it refers to. Travel, touch turning and the
 * beam run in Update, propellers in FixedUpdate, and aiming in LateUpdate, once the frame's Update
 * moves are done.
 */
#include "game/swap/movers.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/runtime/runtime.h"
#include "game/swap/collsion_detector.h"

namespace dino_swap {

void GoForwar::Update() {
  // The direction is not normalised, so a longer vector also moves faster.
  transform()->Translate(moveDirection * (Speed * eng::Time::deltaTime));
}

void CircularMovement::Update() {
  if (eng::Input::touchCount() <= 0) return;
  const eng::Touch touch = eng::Input::GetTouch(0);
  transform()->Rotate(eng::Vector3::up(), touch.deltaPosition.x * 15.0f * eng::Time::deltaTime,
                      eng::Space::World);
}

void RotatePropeller::FixedUpdate() {
  // The angle is per physics step, not scaled by time, so a different step rate changes the spin.
  for (auto& t : propellerRotate01) {
    if (t) t->Rotate(eng::Vector3::forward(), speedRotate01);
  }
  for (auto& t : propellerRotate02) {
    if (t) t->Rotate(eng::Vector3::up(), speedRotate02);
  }
  for (auto& t : propellerRotate03) {
    if (t) t->Rotate(eng::Vector3::right(), speedRotate03);
  }
}

void LookTowards::Start() {
  if (!cd) cd = GetComponentInParent<CollsionDetector>();
}

void LookTowards::LateUpdate() {
  if (Target) transform()->LookAt(Target->position());
}

void LaserController::Start() {
  transform()->SetLocalScale(eng::Vector3::one() * OvarAll_Size);
  if (beam) beam->SetLocalScale({width, width, length / std::max(width, 0.01f) / 10.0f});
}

void LaserController::Update() {
  if (!beam) return;
  const float reach = length / 10.0f * OvarAll_Size;
  eng::RaycastHit hit;
  const bool near = eng::Physics::Raycast(transform()->position(), transform()->forward(), hit, reach);
  // The ray measures world distance, so the holder's scale is divided out: at size 2 a hit 6 away
  // gives 3.
  const float shown = near ? hit.distance / std::max(OvarAll_Size, 0.01f) : length / 10.0f;
  beam->SetLocalScale({width, width, shown / std::max(width, 0.01f)});
  if (hit_effect) {
    hit_effect->gameObject()->SetActive(near);
    if (near) hit_effect->SetPosition(hit.point);
  }
}

}  // namespace dino_swap
