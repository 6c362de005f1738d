// game/runner/world: ContactFx, the particle bursts of the player's contacts along the track.
//
// Contract
// - One particle system per kind of contact (ContactKind), each a child of one "ContactFx"
//   object that Shared() finds or creates in the running scene (it goes with the scene). Every
//   burst of a kind reuses that kind's system: the system moves to the contact point and emits
//   its particles there, so any number of bursts costs one system (and one draw) per kind.
// - Burst(kind, at) emits the kind's count of particles at the world point `at` (its colour,
//   speed and size per kind) and counts the burst (bursts(kind)). Particles live in world space,
//   so moving the system for the next burst leaves the earlier ones where they were.
// - Prepare() makes the shared object and every kind's system ahead (the player body does at its
//   Start), so that no contact of the run creates one.
// - Main thread only; nothing here logs or throws.
#pragma once

#include <array>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace Gorgostomp {

enum class ContactKind : int { GoodGate, BadGate, GunGate, Food, Gem, Wall, Hit, Count };

class ContactFx : public eng::MonoBehaviour {
 public:
  static ContactFx* Shared();
  static void Prepare();

  void Burst(ContactKind kind, eng::Vector3 at);

  eng::ParticleSystem* SystemFor(ContactKind kind);
  int bursts(ContactKind kind) const { return bursts_[static_cast<size_t>(kind)]; }

 private:
  static inline eng::Ref<ContactFx> shared_;
  std::array<eng::Ref<eng::ParticleSystem>, static_cast<size_t>(ContactKind::Count)> systems_;
  std::array<int, static_cast<size_t>(ContactKind::Count)> bursts_{};
};

// Shorthand: ContactFx::Shared()->Burst(kind, at).
void ContactBurst(ContactKind kind, eng::Vector3 at);

}  // namespace Gorgostomp
