/*
 * Builds two unlock panels from one shared layout. Build creates the objects and returns pointers
 * to them in Parts, Wire copies the common ones into the panel's component, and each public
 * function then adds its own packs and differences. The component that runs the panel is added
 * after the layout exists, and its fields are filled before the panel is returned. Object names
 * matter where a caption is looked up again by its child name.
 */
#include "game/content/unlock_panels.h"

#include <string>

#include "engine/ui/ui.h"
#include "game/content/ui_build.h"
#include "game/runner/scene_helpers.h"
#include "game/ui/unlock_panel.h"

namespace gs::content {

namespace {

namespace unlock = ItemCollection::GameEndUnlockItem::Gorgostomp;
using eng::Color;
using eng::GameObject;

const Color kInk = Color::FromBytes(42, 31, 61);

// Pointers to what Build created, owning nothing; the objects belong to the panel's hierarchy. The
// rays are kept as a GameObject because they are switched or handed over whole.
struct Parts {
  GameObject* panel = nullptr;
  eng::Image* locked = nullptr;
  eng::Image* unlocked = nullptr;
  eng::Image* evolve = nullptr;
  GameObject* rays = nullptr;
  eng::Text* percent = nullptr;
  eng::Button* reveal = nullptr;
  eng::Button* next = nullptr;
  eng::Button* collect = nullptr;
};

// Lays out everything both panels share and leaves every part active. Differences between the
// panels are applied by the callers afterwards.
Parts Build(GameObject* panel, const char* title) {
  Parts p{.panel = panel};
  eng::RectTransform::Of(panel)->Stretch();
  // This image keeps the default raycastTarget, as FullImage does, so the shade catches taps that
  // miss the buttons.
  auto* shade = panel->AddComponent<eng::Image>();
  shade->color = Color(0.05f, 0.03f, 0.12f, 0.75f);
  eng::Transform* root = panel->transform();
  ui::Art("Window", root, "UI/panels/light", {0.5f, 0.5f}, {0.0f, 90.0f}, {600.0f, 720.0f},
          ui::kPanelBorder);
  eng::Text* head = ui::Label("Title", root, title, {0.5f, 0.5f}, {0.0f, 380.0f},
                              {560.0f, 80.0f}, 50);
  head->color = kInk;
  head->outlineColor = Color::white();
  p.rays = ui::Art("Rays", root, "UI/unlock/rays", {0.5f, 0.5f}, {0.0f, 110.0f},
                   {560.0f, 560.0f})->gameObject();
  p.locked = ui::Art("imgLocked", root, "UI/unlock/item_2_lock", {0.5f, 0.5f}, {0.0f, 110.0f},
                     {420.0f, 420.0f});
  p.unlocked = ui::Art("imgUnLocked", root, "UI/unlock/item_2", {0.5f, 0.5f}, {0.0f, 110.0f},
                       {420.0f, 420.0f});
  // Must follow Art, whose Skin call sets the type to Simple for a borderless sprite. The locked
  // picture has the same place and size, so the fill lines up with it: an amount of 0.4 shows the
  // bottom 168 of 420 units.
  p.unlocked->type = eng::Image::Type::Filled;
  p.unlocked->fillMethod = eng::Image::FillMethod::Vertical;
  p.unlocked->fillOrigin = eng::Image::OriginBottom;
  p.unlocked->SetFillAmount(0.0f);
  p.evolve = ui::Art("imgEvolveState", root, "UI/unlock/item_2_evolve", {0.5f, 0.5f},
                     {0.0f, 110.0f}, {420.0f, 420.0f});
  p.percent = ui::Label("txtUnlockPercentage", root, "0%", {0.5f, 0.5f}, {0.0f, -190.0f},
                        {400.0f, 100.0f}, 76);
  p.percent->color = Color::FromBytes(255, 214, 64);
  p.percent->outlineColor = kInk;
  // Label caps its outline at 5, which is what size 76 would get, so the wider one is set
  // afterwards.
  p.percent->outlineWidth = 6.0f;
  p.reveal = ui::MakeButton("btnUnlockReveal", root, "+40% VIDEO", {0.5f, 0.5f},
                            {0.0f, -360.0f}, {440.0f, 130.0f}, Color::FromBytes(120, 200, 60), 46);
  ui::Art("VideoIcon", p.reveal->transform(), "UI/end/video", {0.0f, 0.5f}, {60.0f, 4.0f},
          {64.0f, 64.0f});
  // The caption sits right of the video icon.
  if (eng::Transform* label = p.reveal->transform()->Find("Label")) {
    // Moves the caption's rect without resizing it. The icon, centred 60 units in and 64 wide,
    // covers 28 to 92 from the left edge; the caption's centre goes from 220 to 254.
    eng::RectTransform::Of(label->gameObject())->anchoredPosition = {34.0f, 0.0f};
  }
  p.next = ui::MakeButton("btnUnlockNext", root, "NO THANKS", {0.5f, 0.5f}, {0.0f, -500.0f},
                          {320.0f, 100.0f}, Color::FromBytes(150, 150, 160), 38);
  // Has the same place and size as btnUnlockReveal, so the two overlap whenever both are active.
  p.collect = ui::MakeButton("btnUnlockCollect", root, "COLLECT", {0.5f, 0.5f},
                             {0.0f, -360.0f}, {440.0f, 130.0f}, Color::FromBytes(250, 160, 40), 54);
  return p;
}

// A template, so that either component type can be passed as long as it has these six fields. The
// evolve picture and the rays are left out because UnlockPanel alone hands them on.
template <class Panel>
void Wire(Panel* c, const Parts& p) {
  c->txtUnlockPercentage = p.percent;
  c->imgLocked = p.locked;
  c->imgUnLocked = p.unlocked;
  c->btnReveal = p.reveal;
  c->btnNext = p.next;
  c->btnCollect = p.collect;
}

}  // namespace

// Created without a parent and left active, unlike the transform panel.
GameObject* UnlockPanel() {
  GameObject* panel = GameObject::Create("PanelGameEndItemUnlock");
  Parts p = Build(panel, "NEW DINO");
  auto* c = panel->AddComponent<unlock::UnlockItemWithPercentage>();
  Wire(c, p);
  c->imgEvolveState = p.evolve;
  c->congratsGO = p.rays;
  // The number ties the item id to its art: n = 3 gives id 1003 with "item_3_lock", "item_3" and
  // "item_3_evolve". Changing one side alone would show the wrong dino.
  for (int n = 2; n <= 7; ++n) {
    const std::string base = "UI/unlock/item_" + std::to_string(n);
    c->allItemPack.push_back({.id = 1000 + n,
                              .lockSprite = Gorgostomp::LoadUiSprite(base + "_lock"),
                              .unLockSprite = Gorgostomp::LoadUiSprite(base),
                              .evolveStateSprite = Gorgostomp::LoadUiSprite(base + "_evolve")});
  }
  return panel;
}

GameObject* TransformUnlockPanel(eng::Transform* parent) {
  GameObject* panel = GameObject::Create("UnlockPanel", parent);
  Parts p = Build(panel, "NEW FORM");
  // Replaces the caption Build gave the button. The lookup depends on MakeButton naming its
  // caption child "Label".
  p.reveal->transform()->Find("Label")->gameObject()->GetComponent<eng::Text>()->text =
      "+20% VIDEO";
  // These packs carry no evolve sprite and the component is given neither object, so both are
  // switched off here.
  p.evolve->gameObject()->SetActive(false);
  p.rays->SetActive(false);
  auto* c = panel->AddComponent<unlock::DTUnlockItemWithPercentage>();
  Wire(c, p);
  for (int n = 1; n <= 4; ++n) {
    const std::string base = "UI/unlock/dt_" + std::to_string(n);
    c->allItemPack.push_back({.lockSprite = Gorgostomp::LoadUiSprite(base + "_lock"),
                              .unLockSprite = Gorgostomp::LoadUiSprite(base)});
  }
  // Hidden last, once the fields and packs are filled, so the component finds them complete when
  // the panel is first shown.
  panel->SetActive(false);
  return panel;
}

}  // namespace gs::content
