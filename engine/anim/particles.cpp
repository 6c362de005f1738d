/*
 * Simulates particles on the CPU, in world space. Simulate ages, moves and removes the live
 * particles, then emits new ones for the same step, cycle by cycle. Both bursts and the steady
 * rate go through Emit, which enforces maxParticles. Emission ends before playing does: playing_
 * falls only once the last particle is gone, unless Stop clears it at once.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/anim.h"

namespace eng {

namespace {
constexpr float kGravity = 9.81f;
// Shortest cycle allowed, so that a zero or negative duration cannot keep the loop in Simulate
// from making progress.
constexpr float kMinDuration = 0.01f;
}  // namespace

template <class Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
  fn(*this);
  if (!withChildren) return;
  for (Transform* child : transform()->children()) {
    for (ParticleSystem* ps : child->GetComponentsInChildren<ParticleSystem>()) fn(*ps);
  }
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    // Resuming keeps the cycle time and the emission carry, and fires no new burst.
    if (ps.paused_) {
      ps.paused_ = false;
      return;
    }
    // A system that has finished emitting but still has live particles passes this test and starts
    // a new cycle beside them.
    if (ps.playing_ && ps.emitting_) return;  // already running a cycle
    ps.playing_ = true;
    ps.emitting_ = true;
    ps.time_ = 0.0f;
    ps.emitCarry_ = 0.0f;
    ps.Emit(ps.burstCount);
  });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForSelfAndChildren(withChildren, [clear](ParticleSystem& ps) {
    ps.playing_ = false;
    ps.emitting_ = false;
    ps.paused_ = false;
    ps.time_ = 0.0f;
    // Without `clear`, the live particles keep moving in Simulate until their lifetime ends.
    if (clear) ps.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.playing_ || !ps.particles_.empty()) ps.paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Reserve(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.maxParticles > 0 && ps.particles_.capacity() < static_cast<size_t>(ps.maxParticles)) {
      ps.particles_.reserve(static_cast<size_t>(ps.maxParticles));
    }
  });
}

void ParticleSystem::Emit(int count) {
  const Vector3 origin = transform()->position();
  // Room for the most particles at once, made on the first emit, so later bursts never grow it.
  if (maxParticles > 0 && particles_.capacity() < static_cast<size_t>(maxParticles)) {
    particles_.reserve(static_cast<size_t>(maxParticles));
  }
  // The cap cuts a burst short: with 995 of 1000 alive, a count of 10 adds 5.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.position = origin;
    p.velocity = Random::onUnitSphere() * startSpeed;
    p.lifetime = std::max(0.0f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(false);
}

// Clearing here means that a system enabled again starts empty and unpaused.
void ParticleSystem::OnDisable() { Stop(false, true); }

void ParticleSystem::Update() { Simulate(Time::deltaTime * std::max(0.0f, simulationSpeed)); }

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0.0f) return;
  // Existing particles first, so the ones born in this step start at age 0.
  const float fall = kGravity * gravityModifier * dt;
  // Velocity changes before position, so the new speed already counts in this step: from rest,
  // with gravityModifier 1 and dt 0.1, y velocity becomes -0.981 and y moves by -0.0981.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= fall;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (playing_ && emitting_) {
    const float cycle = std::max(kMinDuration, duration);
    float remaining = dt;
    // Splits the step at cycle ends. With a cycle of 1, time_ 0.9 and dt 0.3, it emits for 0.1,
    // wraps and bursts, then emits for the other 0.2.
    while (remaining > 0.0f) {
      const float step = std::min(remaining, cycle - time_);
      // The carry saves fractions of a particle between steps: at rate 10, a step of 0.25 gives
      // 2.5, so 2 are emitted and 0.5 waits; the next such step gives 3.
      emitCarry_ += std::max(0.0f, emissionRate) * step;
      const int n = static_cast<int>(std::floor(emitCarry_));
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
      time_ += step;
      remaining -= step;
      // The tolerance counts a cycle as ended when rounding leaves time_ just short of it.
      if (time_ < cycle - 1e-6f) break;
      if (!loop) {
        time_ = cycle;
        emitting_ = false;
        break;
      }
      time_ = 0.0f;
      Emit(burstCount);
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace eng
