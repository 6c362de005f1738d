/*
 * Builds the key bar's widgets and hands them to its KeyManagerUI while the object is inactive, so
 * the component first wakes with all its fields set.
 */
#include "game/content/key_bar.h"

#include <string>

#include "engine/ui/ui.h"
#include "game/content/ui_build.h"
#include "game/runner/scene_helpers.h"

namespace gs::content {

namespace {

constexpr const char* kKeyOn = "UI/icons/key";
constexpr const char* kKeyOff = "UI/keys/slot_off";
constexpr eng::Vector2 kBarSize{236.0f, 70.0f};
// From the bar's centre to about where the runner stands on a 720 x 1280 screen.
constexpr eng::Vector2 kFlyStart{240.0f, -700.0f};

}  // namespace

Gorgostomp::KeyManagerUI* BuildKeyBar(eng::Transform* root) {
  eng::GameObject* keys = eng::GameObject::Create("KeyBar", root);
  ui::Place(keys, {0.0f, 1.0f}, {134.0f, -50.0f}, kBarSize);
  eng::GameObject* bar = eng::GameObject::Create("Bar", keys->transform());
  eng::RectTransform::Of(bar)->Stretch();
  ui::Art("Back", bar->transform(), "UI/panels/chip", {0.5f, 0.5f}, {0.0f, 0.0f}, kBarSize,
          ui::kChipBorder);

  // Build the component after its widgets, then wake it with them in place.
  keys->SetActive(false);
  auto* ui = keys->AddComponent<Gorgostomp::KeyManagerUI>();
  ui->activeKeySprite = Gorgostomp::LoadUiSprite(kKeyOn);
  ui->deActiveKeySprite = Gorgostomp::LoadUiSprite(kKeyOff);
  // Slot centres fall at -78, -28 and 22. The last 58-wide icon ends at 51, just left of the count
  // label, which starts at 56; a fourth slot would run into it. Slots start with the "off" sprite.
  for (int k = 0; k < 3; ++k) {
    eng::Image* slot = ui::Art("Slot" + std::to_string(k), bar->transform(), kKeyOff,
                               {0.5f, 0.5f}, {-78.0f + 50.0f * k, 2.0f}, {58.0f, 58.0f});
    ui->keyIconList.emplace_back(slot);
  }
  // Must follow the loop, which fills the list; index 1 is the middle of three.
  ui->keyFlyDesTr = ui->keyIconList[1]->rectTransform();
  // With the bar's centre at 134 across and 50 down, the start lies 374 across and 750 down the
  // screen.
  ui->keyFlyFrom = kFlyStart;
  ui->txtKeyCount = ui::Label("KeyCount", bar->transform(), "2", {0.5f, 0.5f}, {84.0f, 0.0f},
                              {56.0f, 60.0f}, 40);
  keys->SetActive(true);
  return ui;
}

}  // namespace gs::content
