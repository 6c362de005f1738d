// The dinosaur models: skins and bosses from the model files.
#include "game/content/dino_models.h"

#include <array>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/render/model_asset.h"
#include "game/content/runner_scene.h"

namespace gs::content {

namespace {

using eng::GameObject;
using eng::Transform;
using eng::Vector3;

constexpr int kEvolutionStages = 4;
// Where a model's "Body" rests: the landing spot of the ramp jump.
constexpr Vector3 kBodyRest{0.0f, 0.3f, 0.0f};
// Overall size of each evolution stage; the files hold the proportions and accents.
constexpr std::array<float, kEvolutionStages> kStageScale = {1.0f, 1.22f, 1.45f, 1.7f};

// File names, in catalogue order and in "BossNo" order.
constexpr std::array<const char*, 7> kSkinFiles = {"Rex",    "Stego", "Trike", "Raptor",
                                                   "Ankylo", "Spino", "Lava"};
constexpr std::array<const char*, kBossModelCount> kBossFiles = {
    "GiantRex", "HornBrute", "SpikeTurtle", "GorillaBeast", "CrabMonster"};
static_assert(kSkinFiles.size() == static_cast<size_t>(kSkinCount));

// One model: an object whose first child "Body" (at kBodyRest) holds the loaded model, placed
// kBodyRest lower inside it so the feet stay on the model's y = 0.
GameObject* BuildModel(const std::string& name, const std::string& path, Transform* parent,
                       bool withAnimator) {
  GameObject* model = GameObject::Create(name, parent);
  if (withAnimator) model->AddComponent<eng::Animator>();
  GameObject* body = GameObject::Create("Body", model->transform());
  body->transform()->SetLocalPosition(kBodyRest);
  GameObject* mesh = eng::InstantiateModel(*eng::LoadModel(path), body->transform(), "Body");
  mesh->transform()->SetLocalPosition(Vector3{} - kBodyRest);
  return model;
}

}  // namespace

std::vector<GameObject*> BuildSkinModels(int index, Transform* parent) {
  const std::string skin = kSkinFiles[static_cast<size_t>(index)];
  std::vector<GameObject*> models;
  for (int stage = 0; stage < kEvolutionStages; ++stage) {
    const std::string n = std::to_string(stage + 1);
    GameObject* model =
        BuildModel("Evolve" + n, "models/dinos/" + skin + "_" + n, parent, true);
    model->transform()->SetLocalScale(Vector3::one() * kStageScale[static_cast<size_t>(stage)]);
    model->SetActive(stage == 0);
    models.push_back(model);
  }
  return models;
}

GameObject* BuildBossModel(Transform* parent, int bossNo) {
  if (bossNo < 0 || bossNo >= kBossModelCount) bossNo = 0;
  return BuildModel("BossModel", std::string("models/bosses/") + kBossFiles[static_cast<size_t>(bossNo)],
                    parent, false);
}

}  // namespace gs::content
