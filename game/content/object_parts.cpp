/*
 * Supplies the building blocks for object models: painted primitives, empty nodes, and ready-made
 * boss, enemy and trap assemblies. The figure and trap builders go through Part, which creates a
 * primitive, poses it in its parent's space and paints it. Paint takes its material from a cache
 * shared by the whole program, so equal colours in one family use one material.
 */
#include "game/content/object_parts.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "engine/anim/anim.h"

namespace gs::content::parts {

// The key packs each channel as a byte, so 0.55 becomes 140. Clamping keeps a channel from
// spilling into its neighbour's bits. Colours that round to the same bytes share the material made
// for the first.
std::shared_ptr<eng::Material> PaintFor(const char* family, eng::Color c) {
  static std::map<std::pair<std::string, uint32_t>, std::shared_ptr<eng::Material>> cache;
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
  };
  const uint32_t key = byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
  // Indexing inserts an empty pointer for a new key, which the next line fills. The cache holds
  // its materials until the program ends.
  auto& m = cache[{family, key}];
  if (!m) m = eng::Material::Create(std::string(family) + " " + std::to_string(key), c);
  return m;
}

// Does nothing on an object without a MeshRenderer. The material is shared, so editing it
// recolours every part that uses it.
void Paint(const char* family, eng::GameObject* go, eng::Color c) {
  if (auto* r = go->GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(PaintFor(family, c));
}

eng::GameObject* Part(const char* family, eng::PrimitiveType type, const char* name,
                      eng::Transform* parent, eng::Vector3 position, eng::Vector3 scale,
                      eng::Color color, eng::Vector3 euler) {
  eng::GameObject* go = eng::CreatePrimitive(type, name, parent);
  go->transform()->SetLocalPosition(position);
  go->transform()->SetLocalScale(scale);
  go->transform()->SetLocalEulerAngles(euler);
  Paint(family, go, color);
  return go;
}

eng::GameObject* Empty(const std::string& name, eng::Transform* parent, eng::Vector3 position) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(position);
  return go;
}

// Sets boss before calling model, which hangs the visible parts under it. The trigger is returned
// so the caller can keep it.
eng::BoxCollider* BuildBossRoot(eng::GameObject*& boss, eng::Transform* parent,
                                const std::function<void(eng::Transform*)>& model,
                                eng::Vector3 center, eng::Vector3 size) {
  boss = eng::GameObject::Create("Boss", parent);
  boss->tag = "Boss";
  boss->AddComponent<eng::Animator>();
  // An empty std::function would throw here, so a model builder is required.
  model(boss->transform());
  auto* trigger = boss->AddComponent<eng::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = size;
  trigger->center = center;
  auto* rb = boss->AddComponent<eng::Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  return trigger;
}

eng::Camera* BuildBossCam(eng::Transform* boss, eng::Vector3 chest, eng::Vector3 shot,
                          const char* tag) {
  eng::GameObject* camera = eng::GameObject::Create("BossCam", boss);
  if (tag) camera->tag = tag;
  // The camera stands 70% of the way from chest to shot: chest (0, 2, 0) and shot (0, 3, 10) give
  // (0, 2.7, 7). It is on the same line, so the direction from shot to chest still aims at the
  // chest. The two points must differ.
  camera->transform()->SetLocalPosition(shot * 0.7f + chest * 0.3f);
  camera->transform()->SetLocalRotation(eng::Quaternion::LookRotation(chest - shot));
  auto* cam = camera->AddComponent<eng::Camera>();
  cam->fieldOfView = 60.0f;
  cam->farClipPlane = 400.0f;
  // Starts switched off, so it does not render until something activates it.
  camera->SetActive(false);
  return cam;
}

// The figure faces -Z: head and eyes have negative z, the tail positive. The returned Animator is
// on the Model child, not on root.
eng::Animator* BuildEnemyFigure(const char* family, eng::Transform* root) {
  using eng::PrimitiveType;
  eng::GameObject* model = Empty("Model", root);
  auto* anim = model->AddComponent<eng::Animator>();
  eng::Transform* m = model->transform();
  constexpr eng::Color kSkin{0.55f, 0.18f, 0.12f, 1.0f};
  constexpr eng::Color kEye{1.0f, 0.9f, 0.1f, 1.0f};
  Part(family, PrimitiveType::Capsule, "Body", m, {0, 0.7f, 0.1f}, {0.6f, 0.45f, 0.6f}, kSkin,
       {90, 0, 0});
  Part(family, PrimitiveType::Sphere, "Head", m, {0, 1.05f, -0.45f}, {0.45f, 0.4f, 0.5f}, kSkin,
       {});
  Part(family, PrimitiveType::Sphere, "EyeL", m, {-0.12f, 1.15f, -0.66f}, {0.08f, 0.08f, 0.08f},
       kEye, {});
  Part(family, PrimitiveType::Sphere, "EyeR", m, {0.12f, 1.15f, -0.66f}, {0.08f, 0.08f, 0.08f},
       kEye, {});
  Part(family, PrimitiveType::Cube, "LegL", m, {-0.18f, 0.25f, 0.1f}, {0.15f, 0.5f, 0.2f}, kSkin,
       {});
  Part(family, PrimitiveType::Cube, "LegR", m, {0.18f, 0.25f, 0.1f}, {0.15f, 0.5f, 0.2f}, kSkin,
       {});
  Part(family, PrimitiveType::Cube, "Tail", m, {0, 0.65f, 0.6f}, {0.15f, 0.15f, 0.5f}, kSkin,
       {-20, 0, 0});
  return anim;
}

void BuildTrapJaws(const char* family, eng::Transform* root, eng::Color base, eng::Color teeth) {
  using eng::PrimitiveType;
  Part(family, PrimitiveType::Cylinder, "Base", root, {0, 0.04f, 0}, {1.1f, 0.04f, 1.1f}, base,
       {});
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth; ++i) {
    // Teeth stand 45 degrees apart on a circle of radius 0.42. For i = 2 the angle is a quarter
    // turn, giving x = 0.42, z = 0 and a yaw of 90 degrees, so each tooth is turned outwards.
    const float a = static_cast<float>(i) * 6.2831853f / kTeeth;
    Part(family, PrimitiveType::Cube, "Tooth", root, {0.42f * std::sin(a), 0.2f, 0.42f * std::cos(a)},
         {0.1f, 0.3f, 0.1f}, teeth, {0, a * 57.29578f, 0});
  }
}

}  // namespace gs::content::parts
