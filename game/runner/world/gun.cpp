/*
 * Runs the guns and their bullets. BuildGunRig registers the bullet template and builds four
 * inactive guns, and GunManager turns on one at a time. An active gun fires on being enabled and
 * then on a timer while canShoot holds. Each bullet flies forward until it touches an enemy, whose
 * Death it calls, or until its lifetime ends.
 */
#include "game/runner/world/gun.h"

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/runner/game_manager.h"
#include "game/runner/world/enemy.h"

namespace Gorgostomp {

void GunManager::ReturnActivatedGun(int index) {
  for (auto& gun : guns)
    if (gun) gun->SetActive(false);
  // Tested after all guns are off, so a bad index leaves no gun active.
  if (index < 0 || index >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(index)]) {
    eng::Log::Warn("GunManager: no gun " + std::to_string(index));
    return;
  }
  guns[static_cast<size_t>(index)]->SetActive(true);
}

void Gun::Start() {
  canShoot = true;
  if (!subscribed_) {
    GameManager::OnGFightStartEvent.Add(this, &Gun::StopShooting);
    GameManager::OnGFightStartEvent.Add(this, &Gun::StopSound);
    subscribed_ = true;
  }
}

void Gun::OnEnable() {
  Shoot();
}

void Gun::OnDestroy() {
  if (!subscribed_) return;
  GameManager::OnGFightStartEvent.Remove(this, &Gun::StopShooting);
  GameManager::OnGFightStartEvent.Remove(this, &Gun::StopSound);
  subscribed_ = false;
}

void Gun::Update() {
  if (!canShoot) return;
  timer += eng::Time::deltaTime;
  if (timer > _delay) {
    Shoot();
    // Restarts from zero and drops the excess: with _delay 0.5, a timer at 0.51 fires and loses
    // 0.01, so Update fires at most once a frame.
    timer = 0.0f;
  }
}

void Gun::StopSound() {
  if (auto* source = GetComponentInParent<eng::AudioSource>()) source->SetEnabled(false);
}

void Gun::Shoot() {
  if (!_bullet) {
    eng::Log::Warn("Gun '" + gameObject()->name + "': no bullet template");
  } else {
    eng::Instantiate(_bullet, transform()->position(), transform()->rotation());
  }
  if (_muzzleFlash) _muzzleFlash->Play();
}

void Bullet::Awake() {
  eng::Object::Destroy(gameObject(), kLifetime);
}

void Bullet::Update() {
  transform()->SetPosition(transform()->position() +
                           transform()->forward() * (_speed * eng::Time::deltaTime));
}

void Bullet::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->CompareTag("Enemy")) return;
  other->SetEnabled(false);
  if (Enemy* enemy = other->GetComponentInChildren<Enemy>(true)) {
    enemy->Death();
    // The Enemy may sit on another object than the collider that was hit, so its own collider goes
    // off too.
    if (auto* own = enemy->GetComponent<eng::Collider>()) own->SetEnabled(false);
  }
  // Only switched off here; the destruction scheduled in Awake is what removes it.
  gameObject()->SetActive(false);
}

void RegisterBulletTemplate() {
  eng::Templates::Register(kBulletTemplate, [] {
    eng::GameObject* root = eng::CreatePrimitive(eng::PrimitiveType::Sphere, kBulletTemplate);
    root->transform()->SetLocalScale({0.2f, 0.2f, 0.2f});
    if (auto* mesh = root->GetComponent<eng::MeshRenderer>())
      mesh->SetSharedMaterial(eng::Material::Create("Bullet", {1.0f, 0.85f, 0.1f, 1.0f}));
    auto* box = root->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    auto* body = root->AddComponent<eng::Rigidbody>();
    // Bullet::Update moves the transform itself, so physics must not drive the body.
    body->isKinematic = true;
    body->useGravity = false;
    root->AddComponent<Bullet>();
    return root;
  });
}

GunManager* BuildGunRig(eng::Transform* parent) {
  RegisterBulletTemplate();
  eng::GameObject* root = eng::GameObject::Create("Guns", parent);
  auto* manager = root->AddComponent<GunManager>();
  const eng::Template bullet = eng::Templates::Find(kBulletTemplate);
  // The order sets the indices for ReturnActivatedGun: Bzooka 0, MachineGun 1, CrazyGun 2, Jetpack
  // 3, which differs from the picture order of GunGate.
  for (const char* name : {"Bzooka", "MachineGun", "CrazyGun", "Jetpack"}) {
    eng::GameObject* go = eng::GameObject::Create(name, root->transform());
    // Inactive before Gun is added, so OnEnable does not fire while _bullet is still unset.
    go->SetActive(false);
    go->AddComponent<Gun>()->_bullet = bullet;
    manager->guns.emplace_back(go);
  }
  return manager;
}

}  // namespace Gorgostomp
