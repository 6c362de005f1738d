/*
 * Plays the object's sound one second after Start through a coroutine, whose Ref keeps a component
 * destroyed meanwhile from being used.
 */
#include "game/ui/hud_components.h"

#include "engine/anim/anim.h"

namespace Gorgostomp {

void DelayPlay::Start() {
  StartCoroutine(DelayRoutine());
}

eng::Routine DelayPlay::DelayRoutine() {
  eng::Ref<DelayPlay> self(this);
  co_await eng::Wait(1.0f);
  if (self) self->DeplayPlayAudio();
}

void DelayPlay::DeplayPlayAudio() {
  if (auto* source = gameObject()->GetComponent<eng::AudioSource>()) source->Play();
}

}  // namespace Gorgostomp
