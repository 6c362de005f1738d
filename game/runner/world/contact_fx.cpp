/*
 * Emits coloured particle bursts at world points, with one reusable particle system per contact
 * kind. ContactBurst goes through Shared, which finds or makes the single holder object, then
 * Burst, which gets the system from SystemFor, moves it and emits. Systems are built on first use
 * from the look table, unless Prepare has built them earlier.
 */
#include "game/runner/world/contact_fx.h"

#include "engine/core/find.h"
#include "engine/core/game_object.h"

namespace Gorgostomp {

namespace {

struct BurstLook {
  const char* name;
  eng::Color color;
  int count;
  float speed;
  float size;
  float lifetime;
  float gravity;
};

// Indexed by ContactKind.
constexpr BurstLook kLooks[] = {
    {"GoodGateFx", {0.35f, 1.0f, 0.45f, 1.0f}, 48, 5.0f, 0.28f, 0.7f, 0.4f},
    {"BadGateFx", {1.0f, 0.25f, 0.2f, 1.0f}, 48, 5.0f, 0.28f, 0.7f, 0.4f},
    {"GunGateFx", {0.4f, 0.75f, 1.0f, 1.0f}, 48, 5.0f, 0.28f, 0.7f, 0.4f},
    {"FoodFx", {1.0f, 0.55f, 0.2f, 1.0f}, 18, 3.0f, 0.18f, 0.5f, 0.6f},
    {"GemFx", {0.45f, 0.95f, 1.0f, 1.0f}, 24, 3.5f, 0.2f, 0.6f, 0.0f},
    {"WallFx", {0.85f, 0.45f, 0.28f, 1.0f}, 36, 6.0f, 0.32f, 0.8f, 1.2f},
    {"HitFx", {1.0f, 0.9f, 0.4f, 1.0f}, 20, 4.0f, 0.22f, 0.4f, 0.3f},
};
// Catches a missing or extra row but not a wrong order: a new kind needs its row at the same
// position as in the enum.
static_assert(std::size(kLooks) == static_cast<size_t>(ContactKind::Count));

}  // namespace

ContactFx* ContactFx::Shared() {
  if (shared_) return shared_.get();
  if (ContactFx* found = eng::FindObjectOfType<ContactFx>()) {
    shared_ = found;
    return found;
  }
  eng::GameObject* go = eng::GameObject::Create("ContactFx");
  shared_ = go->AddComponent<ContactFx>();
  return shared_.get();
}

void ContactFx::Prepare() {
  ContactFx* fx = Shared();
  for (int k = 0; k < static_cast<int>(ContactKind::Count); ++k) {
    fx->SystemFor(static_cast<ContactKind>(k));
  }
}

eng::ParticleSystem* ContactFx::SystemFor(ContactKind kind) {
  const auto i = static_cast<size_t>(kind);
  // Rejects Count and anything beyond it; a negative value turns into a huge size_t and fails here
  // too.
  if (i >= systems_.size()) return nullptr;
  if (systems_[i]) return systems_[i].get();
  const BurstLook& look = kLooks[i];
  eng::GameObject* go = eng::GameObject::Create(look.name, transform());
  auto* fx = go->AddComponent<eng::ParticleSystem>();
  fx->loop = false;
  fx->playOnAwake = false;
  fx->emissionRate = 0.0f;
  fx->startColor = look.color;
  fx->startSpeed = look.speed;
  fx->startSize = look.size;
  fx->startLifetime = look.lifetime;
  fx->gravityModifier = look.gravity;
  // Room for eight full bursts at once, such as 48 * 8 = 384 for a gate.
  fx->maxParticles = look.count * 8;
  systems_[i] = fx;
  return fx;
}

void ContactFx::Burst(ContactKind kind, eng::Vector3 at) {
  eng::ParticleSystem* fx = SystemFor(kind);
  if (!fx) return;
  // Moved before Emit, so the particles start at the contact point.
  fx->transform()->SetPosition(at);
  fx->Emit(kLooks[static_cast<size_t>(kind)].count);
  ++bursts_[static_cast<size_t>(kind)];
}

void ContactBurst(ContactKind kind, eng::Vector3 at) {
  ContactFx::Shared()->Burst(kind, at);
}

}  // namespace Gorgostomp
