/*
 * Each frame the fill image gets the health fraction, so writing Current is enough: 25 of 100
 * fills a quarter.
 */
#include "game/ui/health_bar.h"

namespace Gorgostomp {

namespace {

void Refresh(eng::Image* fill, float current, int maximum) {
  if (fill && maximum != 0) fill->SetFillAmount(current / static_cast<float>(maximum));
}

}  // namespace

void FightHealthBar::Start() {
  Current = static_cast<float>(Maximum);
}

void FightHealthBar::Update() {
  Refresh(FillBar.get(), Current, Maximum);
}

}  // namespace Gorgostomp
