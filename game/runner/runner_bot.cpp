#include "game/runner/runner_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/core/core.h"
#include "engine/path/path.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/levels.h"
#include "game/runner/controller.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"

namespace Gorgostomp {

namespace {

using eng::GameObject;
using eng::Vector2;
using eng::Vector3;
using gs::bot::Chance;
using gs::bot::Uniform;
using gs::content::ObjectKind;

constexpr float kPlayerHalfWidth = 0.65f;  // the skins' trigger is 1.2 m wide
constexpr float kPlayerLength = 2.0f;
constexpr float kHazardMargin = 0.45f;
constexpr float kOffsetStep = 0.1f;
constexpr float kDefaultTouchSpeed = 0.06f;

// What touching a kind is worth; the kinds the bot does not steer by are not listed.
constexpr std::pair<ObjectKind, float> kValues[] = {
    {ObjectKind::Food, 1.0f},     {ObjectKind::Enemy, 1.0f},   {ObjectKind::GateGood, 3.0f},
    {ObjectKind::GateBad, -3.0f}, {ObjectKind::GunGate, 2.0f}, {ObjectKind::Gem, 0.5f},
    {ObjectKind::Key, 0.5f},      {ObjectKind::Boost, 0.3f},   {ObjectKind::Bad, -1.0f},
    {ObjectKind::Trap, -3.0f},    {ObjectKind::Spike, -1.5f},  {ObjectKind::KillerWall, -10.0f},
};

// How the level objects show themselves: the tagged kinds by tag, the others by the default
// name their factory gives them (game/content/level_objects.h).
constexpr std::pair<std::string_view, ObjectKind> kTags[] = {
    {"Good", ObjectKind::Food}, {"Enemy", ObjectKind::Enemy}, {"Bad", ObjectKind::Bad},
    {"Trap", ObjectKind::Trap}, {"Spike", ObjectKind::Spike}, {"Boost", ObjectKind::Boost},
};
constexpr std::pair<std::string_view, ObjectKind> kNames[] = {
    {"GoodGate", ObjectKind::GateGood}, {"BadGate", ObjectKind::GateBad},
    {"GunGate", ObjectKind::GunGate},   {"KillerWall", ObjectKind::KillerWall},
    {"Gem", ObjectKind::Gem},           {"Key", ObjectKind::Key},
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

bool KindOf(const GameObject* go, ObjectKind& kind) {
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

// Used up: its own trigger is off (an eaten gate, a shot-down killer wall, a taken gun gate).
bool UsedUp(GameObject* go) {
  auto* collider = go->GetComponent<eng::Collider>();
  return collider && !collider->enabled();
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

void Collect(eng::Transform* root, eng::PathCreator& path, const eng::Quaternion& pivot,
             float travelled, float lookAhead, std::vector<BotThing>& out) {
  for (int i = 0; i < root->childCount(); ++i) {
    eng::Transform* child = root->GetChild(i);
    GameObject* go = child->gameObject();
    if (!go->activeInHierarchy()) continue;
    ObjectKind kind;
    float value = 0.0f;
    if (!KindOf(go, kind) || !ValueOf(kind, value)) {
      if (go->name == "Objects") Collect(child, path, pivot, travelled, lookAhead, out);
      continue;
    }
    if (UsedUp(go)) continue;
    if (kind == ObjectKind::GateGood || kind == ObjectKind::GateBad) ReadGateLabel(go, value);
    const eng::VertexPath& vp = path.path();
    const Vector3 world = child->position();
    const float d = vp.GetClosestDistanceAlongPath(world);
    const float ahead = d - travelled;
    if (ahead < -kPlayerLength || ahead > lookAhead) continue;
    const Vector3 point = vp.GetPointAtDistance(d, eng::EndOfPathInstruction::Stop);
    const eng::Quaternion frame =
        vp.GetRotationAtDistance(d, eng::EndOfPathInstruction::Stop) * pivot;
    const Vector3 local = eng::Quaternion::Inverse(frame) * (world - point);
    out.push_back({.at = d,
                   .ahead = ahead,
                   .offset = local.z,
                   .halfWidth = gs::content::FootprintOf(kind, 6.0f).halfWidth,
                   .value = value});
  }
}

// The steering child: the level manager's pivot's "PlayerChild".
eng::Transform* SteeringChild(GameManager* gm) {
  GameObject* pivot = gm->PivotParent.get();
  return pivot ? pivot->transform()->Find("PlayerChild") : nullptr;
}

}  // namespace

RunnerBotView RunnerBotView::Now() {
  RunnerBotView v;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return v;
  v.present = true;
  if (!gm->StartGame) {
    eng::UISystem* ui = eng::UISystem::Current();
    eng::Button* play = ui ? ui->FindButton("btnPlay") : nullptr;
    v.startShown = play && play->IsInteractable();
  }
  v.fighting = gm->IsFightScene && !gm->GameOver;
  PathFollower* follower = gm->p.get();
  v.running = gm->StartGame && !gm->GameOver && follower && follower->isActiveAndEnabled();
  if (follower) v.travelled = follower->distanceTravelled;
  auto* controller = eng::FindObjectOfType<Controller>();
  v.steering = v.running && controller && controller->isActiveAndEnabled();
  v.range = controller ? controller->_horizontalMovementRange : gs::content::kSteeringRange;
  v.touchSpeed =
      controller && controller->_touchSpeed > 0.0f ? controller->_touchSpeed : kDefaultTouchSpeed;
  if (eng::Transform* child = SteeringChild(gm)) v.offset = child->localPosition().z;
  return v;
}

std::vector<BotThing> LookAhead(float lookAhead) {
  std::vector<BotThing> things;
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->p || !gm->pathCreator || !gm->PivotParent || !gm->currentLvlPrefab) return things;
  Collect(gm->currentLvlPrefab->transform(), *gm->pathCreator,
          gm->PivotParent->transform()->localRotation(), gm->p->distanceTravelled, lookAhead,
          things);
  return things;
}

float RunnerSkill::ChooseOffset(const std::vector<BotThing>& things, float current, float range,
                                float lookAhead) {
  float best = std::clamp(current, -range, range);
  float bestScore = -1e30f;
  const int steps = static_cast<int>(std::round(2.0f * range / kOffsetStep));
  for (int i = 0; i <= steps; ++i) {
    const float c = -range + kOffsetStep * static_cast<float>(i);
    float score = -0.02f * std::fabs(c - current);
    for (const BotThing& t : things) {
      if (t.ahead > lookAhead) continue;
      // Near things count most; something beside the player still counts in full.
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

bool RunnerSkill::OwnsScreen() {
  return static_cast<bool>(GameManager::Instance);
}

void RunnerSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  startSeenAt_ = -1.0;
  lapseUntil_ = -1.0;
  nextPlanAt_ = 0.0;
}

void RunnerSkill::Play(gs::bot::Turn& turn) {
  const RunnerBotView view = RunnerBotView::Now();
  if (view.fighting) {
    Fight(turn);
  } else if (view.startShown) {
    turn.hand.Release();
    PressStart(turn);
  } else if (view.steering) {
    startSeenAt_ = -1.0;
    Steer(turn, view);
  } else {
    turn.hand.Release();  // the finish, a death, the closing shot: nothing to press
  }
}

bool PressPlay(gs::bot::Turn& turn, double& startSeenAt) {
  if (startSeenAt < 0.0) startSeenAt = turn.time;
  if (!gs::bot::Looked(startSeenAt, turn.time, turn.skill, 0.6)) return false;
  eng::UISystem* ui = eng::UISystem::Current();
  if (!turn.hand.TapButton(ui ? ui->FindButton("btnPlay") : nullptr)) return false;
  startSeenAt = turn.time + 1.0;  // a second before trying again
  return true;
}

void RunnerSkill::PressStart(gs::bot::Turn& turn) {
  if (PressPlay(turn, startSeenAt_)) {
    // A new run: new misjudgements (a person does not misjudge a retried level the same way).
    salt_ = static_cast<unsigned>(turn.rng());
    salted_ = true;
  }
}

void RunnerSkill::Fight(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (turn.time < nextTapAt_) return;
  const Vector2 screen = gs::bot::ScreenSize();
  turn.hand.Tap({screen.x * 0.5f, screen.y * 0.45f});
  nextTapAt_ = turn.time + 0.12 + 0.3 * (1.0 - turn.skill) + Uniform(turn.rng, 0.0f, 0.08f);
}

float RunnerSkill::Misjudged(float at, int which) const {
  // A small integer hash of (salt, the thing's spot, which error): fixed for the run.
  unsigned h = salt_ * 2654435761u ^ static_cast<unsigned>(std::lround(at * 10.0f)) * 40503u ^
               static_cast<unsigned>(which) * 0x9e3779b9u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
}

void RunnerSkill::Plan(gs::bot::Turn& turn, const RunnerBotView& view) {
  const float skill = turn.skill;
  const float clumsy = 1.0f - skill;
  const float lookAhead = 4.0f + 10.0f * skill;
  std::vector<BotThing> things = LookAhead(lookAhead * 1.5f);
  if (clumsy > 0.0f && salted_) {
    for (BotThing& t : things) {
      // Misjudged distance (mostly further than it is: a novice underrates the speed) and
      // offset.
      t.ahead *= 1.0f + clumsy * (0.25f + 0.3f * Misjudged(t.at, 0));
      t.offset += 1.2f * clumsy * Misjudged(t.at, 1);
      // And what it is worth: a novice does not know what a gun gate or a gem is good for.
      if (t.value > 0.0f) t.value *= 1.0f + 0.8f * clumsy * Misjudged(t.at, 2);
    }
  }
  // Aim a little inside the range so that the clamp never decides where the player ends up.
  target_ = ChooseOffset(things, view.offset, view.range - 0.1f, lookAhead);
  target_ += Uniform(turn.rng, -0.5f, 0.5f) * clumsy;
  target_ = std::clamp(target_, -view.range, view.range);
  nextPlanAt_ = turn.time + 0.05 + 0.55 * clumsy + Uniform(turn.rng, 0.0f, 0.1f) * clumsy;
}

void RunnerSkill::Steer(gs::bot::Turn& turn, const RunnerBotView& view) {
  const float skill = turn.skill;
  const float clumsy = 1.0f - skill;

  // A lapse: for a moment it looks elsewhere (the finger stays) or drifts to some lane.
  if (turn.time >= lapseUntil_ && Chance(turn.rng, 0.5f * clumsy * clumsy * turn.dt)) {
    lapseUntil_ = turn.time + Uniform(turn.rng, 0.6f, 1.6f);
    lapseDrifts_ = Chance(turn.rng, 0.75f);
    if (lapseDrifts_) target_ = Uniform(turn.rng, -view.range, view.range);
  }
  const bool lapsing = turn.time < lapseUntil_;
  if (lapsing && !lapseDrifts_) return;
  if (!lapsing && turn.time >= nextPlanAt_) Plan(turn, view);

  gs::bot::Hand& hand = turn.hand;
  const float error = target_ - view.offset;
  if (std::fabs(error) < 0.05f) return;  // the finger rests: the offset and tilt stay
  const Vector2 screen = gs::bot::ScreenSize();
  if (!hand.down()) {
    hand.Press({screen.x * 0.5f, screen.y * 0.25f});
    return;
  }
  // The steering lowers the offset by touchSpeed * dx / width / dt; close most of the gap now.
  const float maxDx = 12.0f + 48.0f * skill;
  float dx = -0.6f * error * screen.x * std::max(turn.dt, 1e-3f) / view.touchSpeed;
  dx = std::clamp(dx, -maxDx, maxDx);
  const Vector2 next{hand.finger().x + dx, hand.finger().y};
  if (next.x < 30.0f || next.x > screen.x - 30.0f) {
    hand.Release();  // out of room on the glass: put the finger down again in the middle
    return;
  }
  hand.Move(next);
}

}  // namespace Gorgostomp
