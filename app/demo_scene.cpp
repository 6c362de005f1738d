#include "app/demo_scene.h"

#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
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

// Counts the trigger boxes its object enters.
class DemoTriggerCounter : public eng::Behaviour {
 public:
  void OnTriggerEnter(eng::Collider*) override {
    ++count_;
    eng::GameEvent("demo_trigger").Int("count", count_).Emit();
  }

 private:
  int count_ = 0;
};

// Emits "demo_tick" once a second of game time.
class DemoTicker : public eng::MonoBehaviour {
 public:
  void Start() override { StartCoroutine(Tick()); }

 private:
  eng::Routine Tick() {
    for (int n = 1;; ++n) {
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
  const float length = kDemoGateSpacing * (kDemoGates + 2);

  eng::GameObject* ground = Box("Ground", {0.0f, -0.05f, length / 2.0f}, {6.0f, 0.1f, length});
  ground->AddComponent<eng::BoxCollider>();

  // Moved by code, so kinematic: the trigger pairs need a rigidbody on one side.
  eng::GameObject* player = Box("Player", {0.0f, 0.5f, 0.0f}, eng::Vector3::one());
  player->tag = "Player";
  player->AddComponent<eng::BoxCollider>();
  auto* body = player->AddComponent<eng::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  player->AddComponent<DemoRunner>();
  player->AddComponent<DemoTriggerCounter>();

  for (int i = 0; i < kDemoGates; ++i) {
    const float z = kDemoGateSpacing * static_cast<float>(i + 1);
    eng::GameObject* gate =
        Box("Gate" + std::to_string(i + 1), {0.0f, 1.0f, z}, {4.0f, 2.0f, 0.2f});
    gate->AddComponent<eng::BoxCollider>()->isTrigger = true;
  }

  Box("Marker", {2.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f})->AddComponent<DemoBobber>();

  eng::GameObject::Create("Ticker")->AddComponent<DemoTicker>();
}

}  // namespace

void RegisterDemoScene() {
  eng::SceneManager::Register(kDemoSceneName, BuildDemo);
}

}  // namespace gs::app
