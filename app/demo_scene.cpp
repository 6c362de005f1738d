/*
 * Builds a small scene in code: a cube runs along a road through trigger gates while a label
 * counts them and a camera follows. RegisterDemoScene hands BuildDemo to the scene manager;
 * BuildDemo creates the objects and wires them together, and from then on the behaviours do the
 * work. DemoRunner moves the player, the gates' triggers reach DemoTriggerCounter, and that
 * updates the label. The counter and the ticker also emit game events.
 */
#include "app/demo_scene.h"

#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/tween/tween.h"

namespace gs::app {

namespace {

// Moves its object along +Z at a constant speed.
class DemoRunner : public eng::Behaviour {
 public:
  void Update() override {
    eng::Transform* t = transform();
    t->SetPosition(t->position() + eng::Vector3(0.0f, 0.0f, kDemoSpeed * eng::Time::deltaTime));
  }
};

// Counts the trigger boxes its object enters and shows the count on the HUD.
class DemoTriggerCounter : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> label;
  void OnTriggerEnter(eng::Collider*) override {
    ++count_;
    eng::GameEvent("demo_trigger").Int("count", count_).Emit();
    if (label) label->text = "Gates " + std::to_string(count_) + " / " + std::to_string(kDemoGates);
  }

 private:
  int count_ = 0;
};

// Keeps the camera a fixed offset behind its target.
class DemoFollowCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;
  void LateUpdate() override {
    if (!target) return;
    // With the target at (0, 0.5, 10) the camera sits at (0, 4.5, 3) and looks at (0, 1, 14), a
    // little ahead of the runner.
    transform()->SetPosition(target->position() + eng::Vector3(0.0f, 4.0f, -7.0f));
    transform()->LookAt(target->position() + eng::Vector3(0.0f, 0.5f, 4.0f));
  }
};

void Paint(eng::GameObject* go, eng::Color color) {
  go->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Primitive(eng::PrimitiveType::Cube);
  go->AddComponent<eng::MeshRenderer>()->material()->color = color;
}

// Emits "demo_tick" once a second of game time.
class DemoTicker : public eng::MonoBehaviour {
 public:
  void Start() override { StartCoroutine(Tick()); }

 private:
  eng::Routine Tick() {
    for (int n = 1;; ++n) {
      // Waits before emitting, so the first event, n = 1, comes a second after the start and not
      // at once.
      co_await eng::Wait(1.0f);
      eng::GameEvent("demo_tick").Int("n", n).Emit();
    }
  }
};

// Bobs its object up by kDemoBobHeight and back, a second each way, forever.
class DemoBobber : public eng::Behaviour {
 public:
  void Start() override {
    eng::Transform* t = transform();
    // The top is fixed from the height found at Start, so the object must be placed before then:
    // Marker, at y 1, moves between 1 and 1 + kDemoBobHeight.
    eng::DOLocalMoveY(t, t->localPosition().y + kDemoBobHeight, 1.0f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
  }
};

eng::GameObject* Box(const std::string& name, eng::Vector3 position, eng::Vector3 scale) {
  eng::GameObject* go = eng::GameObject::Create(name);
  go->transform()->SetPosition(position);
  go->transform()->SetLocalScale(scale);
  return go;
}

void BuildDemo() {
  // The last gate stands at kDemoGates spacings, so two more spacings of road lie beyond it. The
  // ground starts at z 0 because its centre is at length / 2.
  const float length = kDemoGateSpacing * (kDemoGates + 2);

  eng::GameObject* ground = Box("Ground", {0.0f, -0.05f, length / 2.0f}, {6.0f, 0.1f, length});
  ground->AddComponent<eng::BoxCollider>();
  Paint(ground, eng::Color(0.45f, 0.42f, 0.38f));

  // Moved by code, so kinematic: the trigger pairs need a rigidbody on one side.
  eng::GameObject* player = Box("Player", {0.0f, 0.5f, 0.0f}, eng::Vector3::one());
  player->tag = "Player";
  player->AddComponent<eng::BoxCollider>();
  auto* body = player->AddComponent<eng::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  player->AddComponent<DemoRunner>();
  auto* counter = player->AddComponent<DemoTriggerCounter>();
  Paint(player, eng::Color(0.85f, 0.2f, 0.15f));

  for (int i = 0; i < kDemoGates; ++i) {
    const float z = kDemoGateSpacing * static_cast<float>(i + 1);
    eng::GameObject* gate =
        Box("Gate" + std::to_string(i + 1), {0.0f, 1.0f, z}, {4.0f, 2.0f, 0.2f});
    gate->AddComponent<eng::BoxCollider>()->isTrigger = true;
    // The trigger is tall; what shows is a pad on the road and two posts.
    eng::GameObject* pad = eng::GameObject::Create("Pad", gate->transform());
    // Child values are scaled by the gate's (4, 2, 0.2): -0.48 becomes 0.96 below the gate's
    // centre at y 1, so the pad, 0.04 thick, floats just over the ground's top at y 0. Its depth
    // of 3 becomes 0.6.
    pad->transform()->SetLocalPosition({0.0f, -0.48f, 0.0f});
    pad->transform()->SetLocalScale({1.0f, 0.02f, 3.0f});
    Paint(pad, eng::Color(0.2f, 0.75f, 0.3f));
    for (float side : {-0.5f, 0.5f}) {
      eng::GameObject* post = eng::GameObject::Create("Post", gate->transform());
      // Half the gate's width of 4 puts the posts at x -2 and 2, each 0.2 wide and 2 high.
      post->transform()->SetLocalPosition({side, 0.0f, 0.0f});
      post->transform()->SetLocalScale({0.05f, 1.0f, 1.0f});
      Paint(post, eng::Color(0.15f, 0.55f, 0.25f));
    }
  }

  eng::GameObject* marker = Box("Marker", {2.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
  marker->AddComponent<DemoBobber>();
  Paint(marker, eng::Color(0.95f, 0.8f, 0.1f));

  eng::GameObject* cam = eng::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<eng::Camera>();
  cam->AddComponent<DemoFollowCamera>()->target = player->transform();
  eng::GameObject* sun = eng::GameObject::Create("Sun");
  sun->transform()->SetRotation(eng::Quaternion::Euler(50.0f, -30.0f, 0.0f));
  sun->AddComponent<eng::Light>();
  eng::RenderSettings::fog = true;
  eng::RenderSettings::fogColor = eng::Color(0.85f, 0.75f, 0.65f);
  eng::RenderSettings::fogDensity = 0.02f;

  eng::GameObject* canvas = eng::GameObject::Create("HUD");
  canvas->AddComponent<eng::Canvas>();
  eng::RectTransform::Of(canvas)->Stretch();
  eng::GameObject* labelObject = eng::GameObject::Create("GateCount", canvas->transform());
  eng::RectTransform* rt = eng::RectTransform::Of(labelObject);
  rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
  rt->pivot = {0.5f, 1.0f};
  rt->anchoredPosition = {0.0f, -60.0f};
  rt->sizeDelta = {600.0f, 80.0f};
  auto* text = labelObject->AddComponent<eng::Text>();
  // The counter writes only on a gate, so the opening text is set here in the same format.
  text->text = "Gates 0 / " + std::to_string(kDemoGates);
  text->fontSize = 48;
  text->alignment = eng::TextAnchor::MiddleCenter;
  // Linked only now, as the label is made after the player.
  counter->label = text;

  eng::GameObject::Create("Ticker")->AddComponent<DemoTicker>();
}

}  // namespace

void RegisterDemoScene() {
  eng::SceneManager::Register(kDemoSceneName, BuildDemo);
}

}  // namespace gs::app
