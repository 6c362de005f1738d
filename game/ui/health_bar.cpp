#include "game/ui/health_bar.h"

namespace Gorgostomp {

namespace {

void Refresh(eng::Image* fill, float current, int maximum) {
  if (fill && maximum != 0) fill->SetFillAmount(current / static_cast<float>(maximum));
}

}  // namespace

void HelasthBar::Start() {
  Current = static_cast<float>(Maximum);
}

void HelasthBar::Update() {
  Refresh(FillBar.get(), Current, Maximum);
}

void DTHelasthBar::Start() {
  Current = static_cast<float>(Maximum);
}

void DTHelasthBar::Update() {
  Refresh(FillBar.get(), Current, Maximum);
}

}  // namespace Gorgostomp
