// What the player sees and hears at each contact in the real runner scene: the numbered popup in
// the contact's colour, the pooled particle burst of its kind, the evolve flash and pop, and the
// growth label over the dinosaur.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/content/level_objects.h"
#include "game/runner/collsion.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "game/runner/world/contact_fx.h"
#include "game/runner/world/popup.h"
#include "game/runner/world/staging.h"
#include "tests/support/runner_level.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::Collsion;
using Gorgostomp::ContactFx;
using Gorgostomp::ContactKind;
using Gorgostomp::GameManager;
using gs::content::ObjectKind;

enum class Hue { None, Green, Red, Orange };

// Each test calls Load first, since gm and body are null until then. PlaceAhead then sets an
// object in the running body's path, and PopUpFaces and HueOf read what the contact left on
// screen.
class FeedbackTest : public gs::testing::RunnerSceneTest {
 protected:
  void Load() {
    ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    body = eng::FindObjectOfType<Collsion>();
    ASSERT_NE(body, nullptr);
    gm->StartIt();
    // Both the limit and the present speed are set, so the body meets a placed object after about
    // the same time in every case.
    gm->p->MaxSpeed = gs::testing::kTestLevelSpeed;
    gm->p->speed = gs::testing::kTestLevelSpeed;
  }

  // The level object of `kind`, built by the content factory, `ahead` metres before the body.
  eng::GameObject* PlaceAhead(ObjectKind kind, float ahead = 3.0f) {
    gs::content::LevelObject o;
    o.kind = kind;
    // Only the two number gates take their value from here, and the popup repeats it as "+3" or
    // "-3". The other kinds get 0, so a "+1" or "-1" on their popups comes from the game code.
    o.value = kind == ObjectKind::GateBad ? -3 : (kind == ObjectKind::GateGood ? 3 : 0);
    o.name = "Placed";
    eng::GameObject* go = gs::content::MakeLevelObject(o, 4.0f, nullptr);
    eng::Vector3 at = body->transform()->position() + eng::Vector3{0.0f, 0.0f, ahead};
    at.y += go->transform()->position().y;  // factories that lift their root keep the lift
    go->transform()->SetPosition(at);
    return go;
  }

  // The faces of the popups alive now.
  std::vector<const eng::TextMesh*> PopUpFaces() const {
    std::vector<const eng::TextMesh*> faces;
    for (Gorgostomp::FloatingText* popup : eng::FindObjectsOfType<Gorgostomp::FloatingText>()) {
      // A popup holds several text meshes, the face and its outline copies. Only the child with
      // this name is collected, so one popup counts as one however many copies it has.
      if (eng::Transform* face = popup->transform()->Find("PopUpText"))
        faces.push_back(face->GetComponent<eng::TextMesh>());
    }
    return faces;
  }

  static Hue HueOf(eng::Color c) {
    // The ranges are wide enough to allow for shades but do not overlap: (1, 0.2, 0.1) is red, (1,
    // 0.6, 0.1) is orange, and white is None because its red is too high for green and its blue
    // too high for orange.
    if (c.g > 0.8f && c.r < 0.5f) return Hue::Green;
    if (c.r > 0.8f && c.g < 0.4f) return Hue::Red;
    if (c.r > 0.8f && c.g >= 0.4f && c.b < 0.4f) return Hue::Orange;
    return Hue::None;
  }

  GameManager* gm = nullptr;
  Collsion* body = nullptr;
};

// One row of the contact table. The hue is compared only when a popup text is given, so None on
// the silent rows is just a filler.
struct ContactCase {
  const char* name;
  ObjectKind kind;
  ContactKind burst;
  const char* popup;  // "" when the contact shows none
  Hue hue;
};

TEST_F(FeedbackTest, EachContactShowsItsNumberInItsColourAndBurstsOnce) {
  const std::vector<ContactCase> cases = {
      {"good gate", ObjectKind::GateGood, ContactKind::GoodGate, "+3", Hue::Green},
      {"bad gate", ObjectKind::GateBad, ContactKind::BadGate, "-3", Hue::Red},
      {"gun gate", ObjectKind::GunGate, ContactKind::GunGate, "", Hue::None},
      {"food", ObjectKind::Food, ContactKind::Food, "+1", Hue::Orange},
      {"bad", ObjectKind::Bad, ContactKind::Hit, "-1", Hue::Red},
      {"trap", ObjectKind::Trap, ContactKind::Hit, "-3", Hue::Red},
      {"spike", ObjectKind::Spike, ContactKind::Hit, "-1", Hue::Red},
      {"gem", ObjectKind::Gem, ContactKind::Gem, "", Hue::None},
      {"killer wall", ObjectKind::KillerWall, ContactKind::Wall, "", Hue::None},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh launch, since popups and burst counts from the case before
    // would spoil the exact counts below. The scene is registered again before Load asks for it.
    sim.Relaunch();
    gs::testing::RegisterRunnerTestScene();
    Load();
    ContactFx* fx = ContactFx::Shared();
    ASSERT_EQ(fx->bursts(c.burst), 0);
    eng::Ref<eng::GameObject> placed(PlaceAhead(c.kind));
    ASSERT_TRUE(sim.RunUntil([&] { return fx->bursts(c.burst) > 0; }, 3.0));
    // The run stops at the first frame that shows a burst, so an exact 1 here catches a contact
    // that bursts twice in that frame.
    EXPECT_EQ(fx->bursts(c.burst), 1);
    // The burst is the pooled system's: particles where the object was, one system per kind.
    const eng::ParticleSystem* system = fx->SystemFor(c.burst);
    ASSERT_NE(system, nullptr);
    EXPECT_GT(system->particleCount(), 0);
    // The pooled system moves to each new burst, so its position tells where the last contact was.
    // The limit of 6 leaves room for the 3 metres of approach and the object's size.
    const float gap = (system->transform()->position() - body->transform()->position()).magnitude();
    EXPECT_LT(gap, 6.0f) << "the burst is at the contact";
    const std::vector<const eng::TextMesh*> faces = PopUpFaces();
    if (c.popup[0] == '\0') {
      EXPECT_TRUE(faces.empty());
      continue;
    }
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->text, c.popup);
    EXPECT_EQ(HueOf(faces[0]->color), c.hue);
    // Above the dinosaur's head, and big enough to read from the chase camera.
    eng::Bounds model;
    ASSERT_TRUE(Gorgostomp::RendererBounds(body->CurrentModel(), model));
    EXPECT_GT(faces[0]->transform()->position().y, model.max().y);
    // Character size times font size over 10 serves as the height of the text in the world: 0.2
    // with a font size of 50 gives 1.0, which passes, while 0.1 with 50 gives 0.5 and fails.
    EXPECT_GE(faces[0]->characterSize * static_cast<float>(faces[0]->fontSize) / 10.0f, 0.8f);
    // Every outline copy carries the same number.
    for (const eng::TextMesh* t :
         faces[0]->transform()->parent()->gameObject()->GetComponentsInChildren<eng::TextMesh>())
      EXPECT_EQ(t->text, c.popup);
  }
}

TEST_F(FeedbackTest, ManyBurstsOfAKindShareOneSystem) {
  Load();
  ContactFx* fx = ContactFx::Shared();
  // The bursts go to x 0, 1, 2, 3 and 4, so the particles' spread afterwards shows whether the
  // earlier ones stayed behind.
  for (int i = 0; i < 5; ++i) fx->Burst(ContactKind::Food, {static_cast<float>(i), 1.0f, 0.0f});
  EXPECT_EQ(fx->bursts(ContactKind::Food), 5);
  const eng::ParticleSystem* food = fx->SystemFor(ContactKind::Food);
  EXPECT_EQ(fx->transform()->childCount(), static_cast<int>(ContactKind::Count))
      << "one system per kind, made when the body started, none by the bursts";
  // Earlier bursts stay where they were emitted when the system moves on.
  float minX = 100.0f, maxX = -100.0f;
  for (const eng::Particle& p : food->particles()) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
  }
  EXPECT_LT(minX, 0.5f);
  EXPECT_GT(maxX, 3.5f);
}

struct PulseCase {
  const char* name;
  int startLevel;
  int startIndex;
  ObjectKind kind;
  int index;  // the model shown after the step
  bool up;
};

TEST_F(FeedbackTest, AnEvolutionStepFlashesAndPopsTheNewModelThenBothEnd) {
  // Both rows end on model 1, reached from either side: food adds one to level 1, and the gate's
  // -3 takes level 5 down to 2. Only the direction of the step differs, and with it the colour of
  // the flash.
  const std::vector<PulseCase> cases = {
      {"food evolves", 1, 0, ObjectKind::Food, 1, true},
      {"a bad gate devolves", 5, 2, ObjectKind::GateBad, 1, false},
  };
  for (const PulseCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim.Relaunch();
    gs::testing::RegisterRunnerTestScene();
    Load();
    // Level, index and visible model are set together so that they agree before the contact;
    // otherwise the next level change could start from the wrong model.
    gm->Level = c.startLevel;
    body->Index = c.startIndex;
    body->EnableModel(c.startIndex);
    // Showing a model directly must not pulse, or the wait below could end on a pulse that the
    // contact did not cause.
    ASSERT_FALSE(body->pulsing());
    eng::GameObject* model = body->EvolveModels[static_cast<size_t>(c.index)].get();
    ASSERT_NE(model, nullptr);
    // The size and materials are noted before the contact, while the target model is still hidden,
    // which is why the renderer search includes inactive children. Holding the shared pointers
    // keeps the original materials alive for the comparison at the end.
    const eng::Vector3 scale = model->transform()->localScale();
    std::vector<std::pair<eng::MeshRenderer*, std::shared_ptr<eng::Material>>> looks;
    for (eng::MeshRenderer* r : model->GetComponentsInChildren<eng::MeshRenderer>(true))
      looks.emplace_back(r, r->sharedMaterial());
    ASSERT_FALSE(looks.empty());

    PlaceAhead(c.kind);
    ASSERT_TRUE(sim.RunUntil([&] { return body->Index == c.index && body->pulsing(); }, 3.0));
    // The pop grows over time, so a few frames pass before the size is measured; on the first
    // frame it may still be close to the normal scale.
    sim.Step(3);
    ASSERT_TRUE(body->pulsing());
    EXPECT_GT(model->transform()->localScale().x, scale.x * 1.05f) << "the pop";
    const std::shared_ptr<eng::Material>& flash = looks[0].first->sharedMaterial();
    // The flash must use another material, not alter the model's own: a shared material may be
    // worn by other renderers, and they would light up too.
    ASSERT_NE(flash, looks[0].second);
    EXPECT_TRUE(flash->emissionEnabled());
    const eng::Color glow = flash->emissionColor;
    EXPECT_GT(glow.r, 0.3f) << "the flash";
    // Green tells the two flashes apart, because white has a high green part and red a low one.
    EXPECT_EQ(glow.g > 0.6f, c.up) << "white up, red down";

    // Half a second outlasts the pulse. The scale must then be exactly the old one, since a small
    // rest left by each step would add up over a run.
    sim.RunSeconds(0.5);
    EXPECT_FALSE(body->pulsing());
    EXPECT_FLOAT_EQ(model->transform()->localScale().x, scale.x);
    for (const auto& [renderer, original] : looks)
      EXPECT_EQ(renderer->sharedMaterial(), original) << "the model's own look is back";
  }
}

TEST_F(FeedbackTest, TheGrowthLabelShowsTheLevelOverTheDinosaurDuringTheRunOnly) {
  Load();
  sim.Step();
  eng::TextMesh* label = body->growthLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "LV 1") << "the growth count starts at 0, the shown level at 1";
  gm->Level = 1;
  PlaceAhead(ObjectKind::Food);
  ASSERT_TRUE(sim.RunUntil([&] { return gm->Level == 2; }, 3.0));
  // The wait ends as soon as the level changes, so one more frame lets the label follow. It shows
  // the level plus one, so 2 reads "LV 3".
  sim.Step();
  EXPECT_EQ(label->text, "LV 3");
  eng::Bounds model;
  ASSERT_TRUE(Gorgostomp::RendererBounds(body->CurrentModel(), model));
  EXPECT_GT(label->transform()->position().y, model.max().y);
  // Level plus one would give -3 here, so this checks the lower bound of the label and not only
  // its sum.
  gm->Level = -4;
  sim.Step();
  EXPECT_EQ(label->text, "LV 1") << "never below the first level on screen";
  gm->IsFightScene = true;
  sim.Step();
  // The check covers the whole parent chain, so it holds whether the label itself or something
  // above it is switched off.
  EXPECT_FALSE(label->gameObject()->activeInHierarchy()) << "the fight has the screen";
}

}  // namespace
