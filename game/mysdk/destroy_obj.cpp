/*
 * Counts timer down by frame time, then destroys the object once.
 */
#include "game/mysdk/destroy_obj.h"

void DestroyObj::Update() {
  if (destroying_) return;
  timer -= eng::Time::deltaTime;
  if (timer <= 0.0f) {
    destroying_ = true;
    eng::Object::Destroy(gameObject());
  }
}
