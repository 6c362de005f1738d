#include "game/runner/transform/dt_bot.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/runner/runner_bot.h"
#include "game/runner/screens/end_screens_bot.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_controller.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_gates.h"
#include "game/runner/transform/dt_world.h"

namespace Gorgostomp {

namespace {

using eng::GameObject;
using eng::Vector2;
using eng::Vector3;
using gs::bot::Uniform;

constexpr float kDefaultTouchSpeed = 0.06f;
constexpr float kGateValue = 4.0f;
constexpr float kWrongGateValue = -6.0f;
constexpr float kTrapValue = -12.0f;  // a trap kills every form: nothing is worth that
constexpr float kGemValue = 0.5f;
constexpr float kLookAhead = 30.0f;  // how far the lane choice weighs things
constexpr float kSkinHalfWidth = 0.65f;  // the body RunnerSkill::ChooseOffset counts
constexpr float kRunnerMargin = 0.45f;   // and the room it keeps beside a hazard
constexpr float kTrapClearance = 0.2f;   // the room this bot keeps beside a trap

// The hazards the bot reads off the scene by tag; the road pieces tagged "Water" span their
// length.
constexpr std::pair<std::string_view, DTHazard> kHazardTags[] = {
    {"Water", DTHazard::Water}, {"Copy", DTHazard::Climb},   {"WallSolo", DTHazard::RockWall},
    {"Rock", DTHazard::Rock},   {"Spike", DTHazard::Spike}, {"Trap", DTHazard::Trap},
};

// The player's steering frame: where the steering child is, and which world direction raises
// its local z.
struct Frame {
  Vector3 origin;
  Vector3 across{0.0f, 0.0f, 1.0f};
  float offset = 0.0f;

  float Ahead(Vector3 p) const { return p.z - origin.z; }
  float Offset(Vector3 p) const { return offset + Vector3::Dot(p - origin, across); }
};

DTController* Steering() { return eng::FindObjectOfType<DTController>(); }

bool MakeFrame(Frame& f) {
  DTGameManager* gm = DTGameManager::Instance.get();
  if (!gm || !gm->CollsionScript) return false;
  DTController* controller = Steering();
  eng::Transform* child = controller ? controller->_playerChild.get() : nullptr;
  if (!child) {
    f.origin = gm->CollsionScript->transform()->position();
    return true;
  }
  // Measured from the body's trigger: it may sit off the steering child's own point.
  auto* body = gm->CollsionScript->GetComponent<eng::Collider>();
  f.origin = body && body->enabled() ? body->bounds().center : child->position();
  f.offset = child->localPosition().z;
  if (eng::Transform* parent = child->parent()) {
    f.across = parent->TransformDirection({0.0f, 0.0f, 1.0f}).normalized();
  }
  return true;
}

// Its trigger is off: a side passed, a wall broken, a trap sprung, a gem taken.
bool UsedUp(GameObject* go) {
  auto* collider = go->GetComponent<eng::Collider>();
  return collider && !collider->enabled();
}

// World bounds of an object: its collider's, else a point at its position.
eng::Bounds BoundsOf(GameObject* go) {
  auto* collider = go->GetComponent<eng::Collider>();
  if (collider && collider->enabled()) return collider->bounds();
  return {go->transform()->position(), Vector3::zero()};
}

bool SideOf(DTGates* gate, const Frame& f, DTGateSide& out) {
  if (!gate || gate->isCollided) return false;
  GameObject* trigger = gate->_collider.get();
  if (!trigger || !trigger->activeInHierarchy() || UsedUp(trigger)) return false;
  const eng::Bounds b = BoundsOf(trigger);
  out.form = static_cast<DTEType>(std::clamp(gate->GateType, 0, kDTFormCount - 1));
  out.road = static_cast<DTERoadType>(std::clamp(gate->RoadType, 0, 3));
  out.offset = f.Offset(b.center);
  const float across = std::fabs(b.extents.x * f.across.x) + std::fabs(b.extents.z * f.across.z);
  out.halfWidth = across > 0.05f ? across : 0.8f;
  return true;
}

}  // namespace

TransformBotView TransformBotView::Now() {
  TransformBotView v;
  DTGameManager* gm = DTGameManager::Instance.get();
  if (!gm) return v;
  v.present = true;
  if (!gm->StartGame) {
    eng::UISystem* ui = eng::UISystem::Current();
    eng::Button* play = ui ? ui->FindButton("btnPlay") : nullptr;
    v.startShown = play && play->IsInteractable();
  }
  DTCollsion* body = gm->CollsionScript.get();
  const bool alive = body && !body->dead();
  v.running = gm->StartGame && !gm->GameOver && alive;
  DTController* controller = Steering();
  v.steering = v.running && controller && controller->isActiveAndEnabled();
  v.tapping = alive && body->StartTapRoutine;
  if (body) v.form = body->_etype;
  v.range = controller ? controller->_horizontalMovementRange : 2.0f;
  v.touchSpeed =
      controller && controller->_touchSpeed > 0.0f ? controller->_touchSpeed : kDefaultTouchSpeed;
  if (controller && controller->_playerChild) v.offset = controller->_playerChild->localPosition().z;
  return v;
}

TransformWorldAhead TransformLookAhead() {
  TransformWorldAhead w;
  Frame f;
  if (!MakeFrame(f)) return w;
  DTGameManager* gm = DTGameManager::Instance.get();
  float bodyHalfLength = 1.0f;
  if (auto* body = gm->CollsionScript->GetComponent<eng::Collider>(); body && body->enabled()) {
    const eng::Bounds b = body->bounds();
    w.bodyHalfWidth = std::fabs(b.extents.x * f.across.x) + std::fabs(b.extents.z * f.across.z);
    bodyHalfLength = b.extents.z;
  }
  if (gm->FinishLine && gm->FinishLine->activeInHierarchy()) {
    w.finish = f.Ahead(gm->FinishLine->transform()->position());
  }
  for (DTMainGate* pair : eng::FindObjectsOfType<DTMainGate>()) {
    DTGatePairAhead p;
    if (!SideOf(pair->Gate1.get(), f, p.sides[0]) || !SideOf(pair->Gate2.get(), f, p.sides[1])) {
      continue;
    }
    const Vector3 at = pair->transform()->position();
    p.at = at.z;
    p.ahead = f.Ahead(at);
    if (p.ahead < -1.0f) continue;
    w.pairs.push_back(p);
  }
  std::sort(w.pairs.begin(), w.pairs.end(),
            [](const DTGatePairAhead& a, const DTGatePairAhead& b) { return a.ahead < b.ahead; });
  for (const auto& [tag, hazard] : kHazardTags) {
    for (GameObject* go : GameObject::FindGameObjectsWithTag(tag)) {
      if (hazard != DTHazard::Water && UsedUp(go)) continue;
      const eng::Bounds b = BoundsOf(go);
      DTHazardAhead h{.hazard = hazard, .ahead = f.Ahead(b.min()), .length = b.size().z};
      // Still beside the body until its far edge is behind the body's tail.
      if (h.ahead + h.length < -bodyHalfLength - 0.3f) continue;
      if (hazard == DTHazard::Trap) {
        h.offset = f.Offset(b.center);
        h.halfWidth = std::max(
            0.3f, std::fabs(b.extents.x * f.across.x) + std::fabs(b.extents.z * f.across.z));
      }
      w.hazards.push_back(h);
    }
  }
  for (DTGem* gem : eng::FindObjectsOfType<DTGem>()) {
    GameObject* go = gem->gameObject();
    if (UsedUp(go)) continue;
    const Vector3 p = go->transform()->position();
    const float ahead = f.Ahead(p);
    if (ahead < -1.0f) continue;
    w.gems.push_back({.ahead = ahead, .offset = f.Offset(p)});
  }
  return w;
}

bool TransformSkill::SideSurvives(const DTGateSide& side,
                                  const std::vector<DTHazardAhead>& hazards) {
  if (side.road == DTERoadType::Land && !FormSurvives(side.form, DTHazard::LandGate)) return false;
  for (const DTHazardAhead& h : hazards) {
    if (h.hazard == DTHazard::Trap) continue;  // a lane is free past every trap
    if (!FormSurvives(side.form, h.hazard)) return false;
  }
  return true;
}

int TransformSkill::ChooseSide(const DTGatePairAhead& pair,
                               const std::vector<DTHazardAhead>& hazards, float current) {
  const bool lives0 = SideSurvives(pair.sides[0], hazards);
  const bool lives1 = SideSurvives(pair.sides[1], hazards);
  if (lives0 != lives1) return lives0 ? 0 : 1;
  return std::fabs(pair.sides[0].offset - current) <= std::fabs(pair.sides[1].offset - current)
             ? 0
             : 1;
}

float TransformSkill::MistakeChance(float skill) {
  // Squared, so a fair player (0.75) seldom errs (3 % a pair) and a hopeless one often (50 %):
  // a level has up to 13 pairs.
  const float miss = 1.0f - std::clamp(skill, 0.0f, 1.0f);
  return 0.5f * miss * miss;
}

int TransformSkill::PickSide(const DTGatePairAhead& pair,
                             const std::vector<DTHazardAhead>& hazards, float current,
                             float skill, gs::bot::Rng& rng) {
  const int best = ChooseSide(pair, hazards, current);
  const float p = MistakeChance(skill);
  return p > 0.0f && gs::bot::Chance(rng, p) ? 1 - best : best;
}

std::vector<DTHazardAhead> TransformSkill::HazardsBehind(const TransformWorldAhead& world,
                                                         size_t i) {
  std::vector<DTHazardAhead> out;
  if (i >= world.pairs.size()) return out;
  const float from = world.pairs[i].ahead;
  const float to = i + 1 < world.pairs.size() ? world.pairs[i + 1].ahead : world.finish;
  for (const DTHazardAhead& h : world.hazards) {
    // Overlapping the stretch [from, to): a water piece may begin just before the pair.
    if (h.ahead + h.length > from && h.ahead < to) out.push_back(h);
  }
  return out;
}

bool TransformSkill::OwnsScreen() {
  return DTGameManager::Instance && !TransformEndScreenShown();
}

void TransformSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  startSeenAt_ = -1.0;
  nextPlanAt_ = 0.0;
  decidedAt_ = -1e9f;
}

void TransformSkill::Play(gs::bot::Turn& turn) {
  const TransformBotView view = TransformBotView::Now();
  if (view.tapping) {
    PowerTaps(turn);
  } else if (view.startShown) {
    turn.hand.Release();
    PressStart(turn);
  } else if (view.steering) {
    startSeenAt_ = -1.0;
    Steer(turn, view);
  } else {
    turn.hand.Release();  // a death, the boss, the closing shot: nothing to press
  }
}

void TransformSkill::PressStart(gs::bot::Turn& turn) {
  if (PressPlay(turn, startSeenAt_)) decidedAt_ = -1e9f;
}

void TransformSkill::PowerTaps(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (turn.time < nextTapAt_) return;
  const Vector2 screen = gs::bot::ScreenSize();
  turn.hand.Tap({screen.x * 0.5f, screen.y * 0.55f});
  const float rate = 2.5f + 10.5f * std::clamp(turn.skill, 0.0f, 1.0f);
  nextTapAt_ = turn.time + (1.0 / rate) * Uniform(turn.rng, 0.9f, 1.05f);
}

void TransformSkill::Plan(gs::bot::Turn& turn, const TransformBotView& view) {
  const float skill = std::clamp(turn.skill, 0.0f, 1.0f);
  const float clumsy = 1.0f - skill;
  const TransformWorldAhead world = TransformLookAhead();
  const float sight = 6.0f + 24.0f * skill;

  std::vector<BotThing> things;
  if (!world.pairs.empty() && world.pairs[0].ahead <= sight) {
    const DTGatePairAhead& pair = world.pairs[0];
    if (std::fabs(pair.at - decidedAt_) > 0.5f) {
      decidedAt_ = pair.at;
      decidedSide_ = PickSide(pair, HazardsBehind(world, 0), view.offset, skill, turn.rng);
      eng::TraceEvent("bot")
          .Str("name", "side")
          .Num("gate", pair.at)
          .Num("body", world.bodyHalfWidth)
          .Str("form", FormName(pair.sides[decidedSide_].form))
          .Bool("best", decidedSide_ == ChooseSide(pair, HazardsBehind(world, 0), view.offset))
          .Emit();
    }
    const DTGateSide& good = pair.sides[decidedSide_];
    const DTGateSide& bad = pair.sides[1 - decidedSide_];
    things.push_back({.at = pair.at, .ahead = pair.ahead, .offset = good.offset,
                      .halfWidth = good.halfWidth, .value = kGateValue});
    things.push_back({.at = pair.at, .ahead = pair.ahead, .offset = bad.offset,
                      .halfWidth = bad.halfWidth, .value = kWrongGateValue});
  }
  const float lookAhead = 4.0f + 10.0f * skill;
  // The lane choice counts a body of the skin's width and keeps a margin beside hazards that is
  // more than a trap row leaves a grown body: count the real body and a clearance instead.
  const float wider =
      std::max(0.0f, world.bodyHalfWidth - kSkinHalfWidth) - kRunnerMargin + kTrapClearance;
  for (const DTHazardAhead& h : world.hazards) {
    if (h.hazard != DTHazard::Trap || h.ahead > lookAhead) continue;
    things.push_back({.at = h.ahead, .ahead = h.ahead, .offset = h.offset,
                      .halfWidth = h.halfWidth + wider, .value = kTrapValue});
  }
  for (const DTGemAhead& g : world.gems) {
    if (g.ahead > lookAhead) continue;
    things.push_back({.at = g.ahead, .ahead = g.ahead, .offset = g.offset, .halfWidth = 0.3f,
                      .value = kGemValue});
  }
  // Aim a little inside the range so that the clamp never decides where the player ends up.
  target_ = RunnerSkill::ChooseOffset(things, view.offset, view.range - 0.1f, kLookAhead);
  target_ += Uniform(turn.rng, -0.4f, 0.4f) * clumsy;
  target_ = std::clamp(target_, -view.range, view.range);
  nextPlanAt_ = turn.time + 0.05 + 0.45 * clumsy + Uniform(turn.rng, 0.0f, 0.1f) * clumsy;
}

void TransformSkill::Steer(gs::bot::Turn& turn, const TransformBotView& view) {
  if (turn.time >= nextPlanAt_) Plan(turn, view);
  gs::bot::Hand& hand = turn.hand;
  const float error = target_ - view.offset;
  if (std::fabs(error) < 0.05f) return;  // the finger rests: the offset stays
  const Vector2 screen = gs::bot::ScreenSize();
  if (!hand.down()) {
    hand.Press({screen.x * 0.5f, screen.y * 0.25f});
    return;
  }
  // The steering lowers the offset by touchSpeed * dx / width / dt; close most of the gap now.
  const float maxDx = 12.0f + 48.0f * std::clamp(turn.skill, 0.0f, 1.0f);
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
