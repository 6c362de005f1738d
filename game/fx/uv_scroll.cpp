/*
 * Scrolls a texture by an offset taken from the clock, so no position is stored between frames.
 */
#include "game/fx/uv_scroll.h"

void UvScroll::Start() {
  rend = GetComponent<eng::MeshRenderer>();
  if (!rend) eng::Log::Warn("UvScroll on \"" + name() + "\": no renderer; nothing to scroll");
}

void UvScroll::Update() {
  if (!rend) return;
  const float t = eng::Time::time;
  rend->material()->SetTextureOffset("_MainTex", {-t * scrollSpeed, 0.0f});
}
