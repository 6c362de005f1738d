// game/runner/world: GunManager, Gun and Bullet.
//
// Contract
// - GunManager::ReturnActivatedGun(index) deactivates every entry of guns, then activates
//   guns[index] (an index outside the list logs a warning and leaves all off).
// - Gun: Start sets canShoot and subscribes StopShooting and StopSound to
//   GameManager::OnGFightStartEvent (removed again when the gun is destroyed). Every enable fires
//   once. While canShoot, timer grows by the frame time and, once above _delay, the gun fires
//   and timer returns to 0. Firing spawns _bullet at the gun's world position and rotation (in
//   the scene root) and plays _muzzleFlash. StopSound disables the AudioSource on the gun or
//   above it.
// - Bullet: destroyed kLifetime (0.3 s) after it wakes; each frame it moves along world forward
//   by _speed * deltaTime. A collider tagged "Enemy" entering is disabled, the Enemy in its
//   children dies and has its own collider disabled, and the bullet deactivates.
// - Content: RegisterBulletTemplate() registers kBulletTemplate ("Bullet"), a small yellow
//   sphere with a kinematic trigger body and a Bullet (a bullet must carry the body: two bodiless
//   triggers never meet). BuildGunRig(parent) builds "Guns": a GunManager whose four children
//   "Bzooka", "MachineGun", "CrazyGun", "Jetpack" (gun-index order, all inactive) each carry a
//   Gun firing that template; it registers the template too. The player body's rig mounts it.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/templates.h"

namespace eng {
class ParticleSystem;
}

namespace Gorgostomp {

inline constexpr const char* kBulletTemplate = "Bullet";

class GunManager : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> guns;  // one per gun, in gun-index order

  void ReturnActivatedGun(int index);
};

class Gun : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::ParticleSystem> _muzzleFlash;
  eng::Template _bullet;
  float _delay = 0.25f;
  float timer = 0.0f;
  bool canShoot = false;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  void StartShooting() { canShoot = true; }
  void StopShooting() { canShoot = false; }
  void StopSound();
  void Shoot();

 private:
  bool subscribed_ = false;
};

class Bullet : public eng::MonoBehaviour {
 public:
  static constexpr float kLifetime = 0.3f;

  float _speed = 30.0f;  // units per second

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
};

void RegisterBulletTemplate();
GunManager* BuildGunRig(eng::Transform* parent);

}  // namespace Gorgostomp
