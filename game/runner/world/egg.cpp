/*
 * Keeps an egg still and silent until the run starts, then turns on its spin and sound. Start
 * switches both components off and subscribes the two methods that switch them on; OnDestroy takes
 * the subscriptions back.
 */
#include "game/runner/world/egg.h"

#include "engine/anim/anim.h"
#include "engine/resources/resources.h"
#include "game/runner/game_manager.h"

namespace Gorgostomp {

void Rotator::Update() {
  // Scaled by frame time: 90 degrees per second over a 0.02 s frame adds 1.8 degrees.
  transform()->SetLocalEulerAngles(transform()->localEulerAngles() + speed * eng::Time::deltaTime);
}

void Egg::Start() {
  if (auto* rotator = GetComponent<Rotator>()) rotator->SetEnabled(false);
  if (auto* source = GetComponent<eng::AudioSource>()) {
    // The egg's own chirp, heard once when its source is switched on.
    if (!source->clip) source->clip = eng::Resources::Load<eng::AudioClip>(kEggClip);
    source->playOnAwake = true;
    source->SetEnabled(false);
  }
  StartEvent().Add(this, &Egg::EnableRotator);
  StartEvent().Add(this, &Egg::EnableAudio);
  subscribed_ = true;
}

void Egg::OnDestroy() {
  if (!subscribed_) return;
  // Must reach the event that Start used, so an override of StartEvent has to return the same one
  // each time.
  StartEvent().Remove(this, &Egg::EnableRotator);
  StartEvent().Remove(this, &Egg::EnableAudio);
  subscribed_ = false;
}

eng::Event& Egg::StartEvent() { return GameManager::OnGameStartEvent; }

void Egg::EnableRotator() {
  if (auto* rotator = GetComponent<Rotator>()) rotator->SetEnabled(true);
}

void Egg::EnableAudio() {
  if (auto* source = GetComponent<eng::AudioSource>()) source->SetEnabled(true);
}

}  // namespace Gorgostomp
