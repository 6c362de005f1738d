#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/core.h"
#include "engine/path/path.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/levels.h"
#include "game/runner/controller.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "game/ui/level_complete.h"
#include "game/ui/level_fail.h"
#include "game/ui/spin_meter.h"

namespace gs::app {

namespace {

using eng::GameObject;
using eng::Vector2;
using eng::Vector3;
using gs::content::ObjectKind;

constexpr float kPlayerHalfWidth = 0.65f;  // the skins' trigger is 1.2 m wide
constexpr float kPlayerLength = 2.0f;
constexpr float kHazardMargin = 0.45f;
constexpr float kOffsetStep = 0.1f;
constexpr float kDefaultTouchSpeed = 0.06f;

// What touching a kind is worth to the bot; the kinds it does not steer by are not listed.
constexpr std::pair<ObjectKind, float> kValues[] = {
    {ObjectKind::Food, 1.0f},     {ObjectKind::Enemy, 1.0f},   {ObjectKind::GateGood, 3.0f},
    {ObjectKind::GateBad, -3.0f}, {ObjectKind::GunGate, 2.0f}, {ObjectKind::Gem, 0.5f},
    {ObjectKind::Key, 0.5f},      {ObjectKind::Boost, 0.3f},   {ObjectKind::Bad, -1.0f},
    {ObjectKind::Trap, -3.0f},    {ObjectKind::Spike, -1.5f},  {ObjectKind::KillerWall, -10.0f},
};

bool ValueOf(ObjectKind kind, float& value) {
  for (const auto& [k, v] : kValues) {
    if (k == kind) {
      value = v;
      return true;
    }
  }
  return false;
}

// The kind of a placed object, from its tag or (for the untagged kinds) its default name.
bool KindOf(const GameObject* go, ObjectKind& kind) {
  static constexpr std::pair<std::string_view, ObjectKind> kTags[] = {
      {"Good", ObjectKind::Food}, {"Enemy", ObjectKind::Enemy}, {"Bad", ObjectKind::Bad},
      {"Trap", ObjectKind::Trap}, {"Spike", ObjectKind::Spike}, {"Boost", ObjectKind::Boost},
      {"Ramp", ObjectKind::Ramp},
  };
  static constexpr std::pair<std::string_view, ObjectKind> kNames[] = {
      {"GoodGate", ObjectKind::GateGood}, {"BadGate", ObjectKind::GateBad},
      {"GunGate", ObjectKind::GunGate},   {"KillerWall", ObjectKind::KillerWall},
      {"Gem", ObjectKind::Gem},           {"Key", ObjectKind::Key},
  };
  for (const auto& [tag, k] : kTags) {
    if (go->tag == tag) {
      kind = k;
      return true;
    }
  }
  for (const auto& [name, k] : kNames) {
    if (std::string_view(go->name).starts_with(name)) {
      kind = k;
      return true;
    }
  }
  return false;
}

// A gate's worth is the number on its label ("+3", "-2"), else the kind's default.
void ReadGateLabel(const GameObject* go, float& value) {
  eng::Transform* label = go->transform()->Find("DisablePart/Label");
  if (!label) return;
  auto* text = label->gameObject()->GetComponent<eng::TextMesh>();
  if (!text || text->text.empty()) return;
  char* end = nullptr;
  const long n = std::strtol(text->text.c_str(), &end, 10);
  if (end != text->text.c_str()) value = static_cast<float>(n);
}

void CollectThings(eng::Transform* root, eng::PathCreator& path, const eng::Quaternion& pivot,
                   float travelled, float lookAhead, std::vector<AutoplayThing>& out) {
  for (int i = 0; i < root->childCount(); ++i) {
    eng::Transform* child = root->GetChild(i);
    GameObject* go = child->gameObject();
    if (!go->activeInHierarchy()) continue;
    ObjectKind kind;
    float value = 0.0f;
    if (!KindOf(go, kind) || !ValueOf(kind, value)) {
      if (go->name == "Objects") CollectThings(child, path, pivot, travelled, lookAhead, out);
      continue;
    }
    if (kind == ObjectKind::GateGood || kind == ObjectKind::GateBad) ReadGateLabel(go, value);
    const eng::VertexPath& vp = path.path();
    const Vector3 world = child->position();
    const float d = vp.GetClosestDistanceAlongPath(world);
    const float ahead = d - travelled;
    // Kept until it is past the player's tail: the body is about 2 m long.
    if (ahead < -kPlayerLength || ahead > lookAhead) continue;
    const Vector3 point = vp.GetPointAtDistance(d, eng::EndOfPathInstruction::Stop);
    const eng::Quaternion frame =
        vp.GetRotationAtDistance(d, eng::EndOfPathInstruction::Stop) * pivot;
    const Vector3 local = eng::Quaternion::Inverse(frame) * (world - point);
    AutoplayThing t;
    t.ahead = ahead;
    t.offset = local.z;
    t.halfWidth = gs::content::FootprintOf(kind, 6.0f).halfWidth;
    t.value = value;
    out.push_back(t);
  }
}

}  // namespace

AutoplaySettings AutoplaySettingsFromConfig() {
  AutoplaySettings s;
  const double skill = eng::Settings::GetFloat("autoplay.skill", s.skill);
  s.skill = static_cast<float>(std::isfinite(skill) ? std::clamp(skill, 0.0, 1.0) : s.skill);
  s.seed = static_cast<uint32_t>(eng::Settings::GetInt("autoplay.seed", static_cast<int>(s.seed)));
  s.watchAds = eng::Settings::GetBool("autoplay.watch_ads", s.watchAds);
  const int zone = static_cast<int>(eng::Settings::GetInt("autoplay.spin_zone", s.spinZone));
  if (zone == 2 || zone == 3 || zone == 5) {
    s.spinZone = zone;
  } else {
    eng::Log::Warn("autoplay.spin_zone must be 2, 3 or 5; using 5");
  }
  return s;
}

AutoplayBot::AutoplayBot(AutoplaySettings settings)
    : settings_(settings), rng_(settings.seed ? settings.seed : 1u) {
  settings_.skill = std::clamp(settings_.skill, 0.0f, 1.0f);
}

bool AutoplayBot::Attach(const AutoplaySettings& settings) {
  eng::InputSystem* input = eng::InputSystem::Current();
  if (!input) {
    eng::Log::Error("--autoplay: the engine has no input system; the bot does not play");
    return false;
  }
  input->SetBackend(std::make_unique<AutoplayBot>(settings));
  return true;
}

float AutoplayBot::ChooseOffset(const std::vector<AutoplayThing>& things, float current,
                                float range, float lookAhead) {
  float best = std::clamp(current, -range, range);
  float bestScore = -1e30f;
  const int steps = static_cast<int>(std::round(2.0f * range / kOffsetStep));
  for (int i = 0; i <= steps; ++i) {
    const float c = -range + kOffsetStep * static_cast<float>(i);
    float score = -0.02f * std::fabs(c - current);
    for (const AutoplayThing& t : things) {
      if (t.ahead > lookAhead) continue;
      // Near things count most; something behind the player's nose still counts in full.
      const float weight = 1.0f / (1.0f + std::max(t.ahead, 0.0f) / 6.0f);
      const float reach = t.halfWidth + kPlayerHalfWidth;
      const float gap = std::fabs(c - t.offset) - reach;
      if (gap < 0.0f && t.value > 0.0f) {
        // Aim at the middle of what is worth having, not at its edge.
        score += t.value * weight * (1.0f - 0.5f * std::fabs(c - t.offset) / reach);
      } else if (t.value < 0.0f && gap < kHazardMargin) {
        score += 1.5f * t.value * weight;  // a grown body is wider than the skin's trigger
      } else if (t.value < 0.0f && gap < 2.0f * kHazardMargin) {
        score += 0.3f * t.value * weight;  // and a little more room where there is some
      }
    }
    if (score > bestScore + 1e-4f || (std::fabs(score - bestScore) <= 1e-4f &&
                                      std::fabs(c - current) < std::fabs(best - current))) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

void AutoplayBot::Tap(Vector2 position) {
  input_.PressNow(position);
  releasePending_ = true;
  tapPosition_ = position;
  ++taps_;
}

void AutoplayBot::Lift() {
  if (finger_ == Finger::Down) input_.ReleaseNow(fingerPos_);
  finger_ = Finger::Up;
}

void AutoplayBot::PressStart(double time) {
  eng::UISystem* ui = eng::UISystem::Current();
  eng::Button* play = ui ? ui->FindButton("btnPlay") : nullptr;
  if (!play || !play->IsInteractable()) {
    startSeenAt_ = -1.0;
    return;
  }
  if (startSeenAt_ < 0.0) startSeenAt_ = time;
  // A short look at the start screen, longer for a weaker player.
  if (time - startSeenAt_ < 0.6 + 0.6 * (1.0 - settings_.skill)) return;
  const eng::Rect r = eng::RectTransform::Of(play->gameObject())->GetWorldRect();
  Tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
  startSeenAt_ = time + 1.0;  // wait a second before trying again
}

void AutoplayBot::Fight(double time) {
  Lift();
  if (time < nextTapAt_) return;
  const float skill = settings_.skill;
  std::uniform_real_distribution<float> jitter(0.0f, 0.08f);
  const float w = static_cast<float>(eng::Screen::width);
  const float h = static_cast<float>(eng::Screen::height);
  Tap({w * 0.5f, h * 0.45f});
  nextTapAt_ = time + 0.12 + 0.3 * (1.0 - skill) + jitter(rng_);
}

void AutoplayBot::Steer(double time, float dt) {
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance;
  Gorgostomp::PathFollower* follower = gm->p;
  eng::PathCreator* path = gm->pathCreator;
  GameObject* pivot = gm->PivotParent;
  eng::Transform* child = pivot ? pivot->transform()->Find("PlayerChild") : nullptr;
  if (!follower || !path || !child || !gm->currentLvlPrefab) {
    Lift();
    return;
  }
  auto* controller = eng::FindObjectOfType<Gorgostomp::Controller>();
  if (controller && !controller->isActiveAndEnabled()) {  // the finish took the steering away
    Lift();
    return;
  }
  const float range = controller ? controller->_horizontalMovementRange : content::kSteeringRange;
  const float touchSpeed =
      controller && controller->_touchSpeed > 0.0f ? controller->_touchSpeed : kDefaultTouchSpeed;
  const float skill = settings_.skill;
  const float current = child->localPosition().z;

  if (time >= nextPlanAt_) {
    const float lookAhead = 6.0f + 6.0f * skill;
    std::vector<AutoplayThing> things;
    CollectThings(gm->currentLvlPrefab->transform(), *path, pivot->transform()->localRotation(),
                  follower->distanceTravelled, lookAhead, things);
    // Aim a little inside the range so that the clamp never decides where the player ends up.
    target_ = ChooseOffset(things, current, range - 0.1f, lookAhead);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (unit(rng_) < 0.15f * (1.0f - skill) * (1.0f - skill)) {
      target_ = (unit(rng_) * 2.0f - 1.0f) * range;  // a lapse: off to some lane for a moment
    } else {
      target_ += (unit(rng_) * 2.0f - 1.0f) * 0.5f * (1.0f - skill);
    }
    target_ = std::clamp(target_, -range, range);
    nextPlanAt_ = time + 0.05 + 0.3 * (1.0 - skill);
  }

  const float error = target_ - current;
  if (std::fabs(error) < 0.05f) return;  // the finger rests: the offset and tilt stay
  const float w = static_cast<float>(eng::Screen::width > 0 ? eng::Screen::width : 720);
  if (finger_ == Finger::Up) {
    fingerPos_ = {w * 0.5f, static_cast<float>(eng::Screen::height) * 0.25f};
    input_.PressNow(fingerPos_);
    finger_ = Finger::Down;
    return;
  }
  // The steering lowers the offset by touchSpeed * dx / width / dt; close most of the gap now.
  const float maxDx = 20.0f + 40.0f * skill;
  float dx = -0.6f * error * w * std::max(dt, 1e-3f) / touchSpeed;
  dx = std::clamp(dx, -maxDx, maxDx);
  const Vector2 next{fingerPos_.x + dx, fingerPos_.y};
  if (next.x < 30.0f || next.x > w - 30.0f) {
    Lift();  // out of room on the glass: put the finger down again in the middle
    return;
  }
  fingerPos_ = next;
  input_.MoveNow(fingerPos_);
}

bool AutoplayBot::AimedZone(float a, int zone) {
  // Well inside the zone, so the frame between press and release cannot carry the needle out.
  const float m = std::fabs(a);
  switch (zone) {
    case 5:
      return m <= 15.0f;
    case 3:
      return m >= 35.0f && m <= 50.0f;
    case 2:
      return m >= 68.0f && m <= 85.0f;
    default:
      return false;
  }
}

void AutoplayBot::TapButton(eng::Button* button) {
  const eng::Rect r = eng::RectTransform::Of(button->gameObject())->GetWorldRect();
  Tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

bool AutoplayBot::EndScreens(double time) {
  eng::UISystem* ui = eng::UISystem::Current();
  if (!ui) return false;
  auto* complete = eng::FindObjectOfType<Gorgostomp::LevelCompleteUi>();
  auto* fail = eng::FindObjectOfType<Gorgostomp::LevelFailUI>();
  if ((!complete || complete->loaded()) && !fail) {
    endSeenAt_ = -1.0;
    return false;
  }
  Lift();
  if (endSeenAt_ < 0.0) endSeenAt_ = time;
  if (time - endSeenAt_ < 0.8 + 0.6 * (1.0 - settings_.skill)) return true;
  if (fail) {
    eng::Button* retry = ui->FindButton("btnRetry");
    if (retry && retry->IsInteractable()) {
      TapButton(retry);
      endSeenAt_ = time + 1.0;
    }
    return true;
  }
  if (settings_.watchAds) {
    eng::Button* watch = ui->FindButton("btnWatchAd");
    auto* meter = eng::FindObjectOfType<Gorgostomp::SpinMeterLevelComplete>();
    if (watch && watch->IsInteractable() && meter) {
      if (AimedZone(meter->NeedleAngle(), settings_.spinZone)) {
        TapButton(watch);
        endSeenAt_ = time + 1.0;
      }
      return true;
    }
  }
  eng::Button* next = ui->FindButton("btnNext");
  if (next && next->IsInteractable()) {
    TapButton(next);
    endSeenAt_ = time + 1.0;
  }
  return true;
}

void AutoplayBot::Collect(double time, std::vector<eng::InputEvent>& out) {
  const float dt = lastTime_ < 0.0 ? 0.0f : static_cast<float>(time - lastTime_);
  lastTime_ = time;
  if (releasePending_) {
    input_.ReleaseNow(tapPosition_);
    releasePending_ = false;
  } else if (!EndScreens(time)) {
    Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance;
    if (!gm) {
      Lift();
      startSeenAt_ = -1.0;
      // A scene that is not built yet shows only a Continue button: go on with the rule.
      eng::UISystem* ui = eng::UISystem::Current();
      eng::Button* next = ui ? ui->FindButton("Continue") : nullptr;
      if (!next || !next->IsInteractable()) {
        placeholderSeenAt_ = -1.0;
      } else if (placeholderSeenAt_ < 0.0) {
        placeholderSeenAt_ = time;
      } else if (time - placeholderSeenAt_ > 1.0) {
        TapButton(next);
        placeholderSeenAt_ = time + 1.0;
      }
    } else if (gm->IsFightScene) {
      Fight(time);
    } else if (!gm->StartGame) {
      Lift();
      PressStart(time);
    } else if (!gm->GameOver && gm->p && gm->p->isActiveAndEnabled()) {
      Steer(time, dt);
    } else {
      Lift();
    }
  }
  input_.Collect(time, out);
}

}  // namespace gs::app
