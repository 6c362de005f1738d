#include "game/swap/swap_bot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/runner_bot.h"
#include "game/swap/collsion_detector.h"
#include "game/swap/controller1.h"
#include "game/swap/gm.h"
#include "game/swap/k_enemy.h"
#include "game/swap/ui.h"

namespace dino_swap {

namespace {

bool Showing(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

bool Live(const eng::Ref<eng::Button>& b) {
  return b && b->gameObject()->activeInHierarchy() && b->interactable;
}

constexpr float kHeroHalf = 0.7f;  // a hero body's radius across the road
constexpr float kBad = -10.0f;

// The value of one enemy to a hero of `level` (walker: kind 1, flyer: kind 0). Tanks, ice and
// lava are low (the flyer passes over them), choppers fly (the walker passes under them),
// spikes stop both.
float EnemyValue(const KEnemy& e, int kind, int level) {
  switch (e.EnemyType) {
    case eEnemyType::Spike:
      return kBad;
    case eEnemyType::Lava:
      return kind == 1 ? kBad : 0.0f;
    case eEnemyType::Tank:
      // A walker at its level lunges and beats it; below it, touching it kills.
      if (kind != 1) return 0.0f;
      return level < e.PlayerLevel ? kBad : 0.5f * static_cast<float>(e.PlayerLevel);
    case eEnemyType::Chopper:
      if (kind != 0) return 0.0f;
      return level < e.PlayerLevel ? kBad : 0.5f * static_cast<float>(e.PlayerLevel);
    default:
      return 0.0f;
  }
}

float Dot(eng::Vector3 a, eng::Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

SwapSkill::Drag SwapSkill::ChooseShift(const std::vector<Thing>& walkerThings,
                                        const std::vector<Thing>& flyerThings, float walker,
                                        float flyer, float ratio, float range, float lookAhead) {
  auto score = [lookAhead](const std::vector<Thing>& things, float x) {
    float s = 0.0f;
    for (const Thing& t : things) {
      if (t.ahead > lookAhead) continue;
      const float near = 1.0f / (1.0f + std::max(0.0f, t.ahead) / 8.0f);
      const float gap = std::fabs(t.side - x) - t.halfWidth - kHeroHalf;
      if (t.value < 0.0f) {
        // Keep a margin from what hurts.
        if (gap < 0.3f) s += t.value * near * (gap < 0.0f ? 1.0f : 0.5f - gap);
      } else if (gap < 0.0f) {
        s += t.value * near;
      }
    }
    return s;
  };
  // A drag past the edge of the road holds the hero there while the other one comes on, so
  // drags up to two road widths are worth trying.
  Drag best;
  float bestScore = -1e9f;
  auto consider = [&](Drag d, float w, float f) {
    const float length = std::fabs(d.first) + std::fabs(d.then);
    const float s = score(walkerThings, w) + score(flyerThings, f) - 0.002f * length;
    const float bestLength = std::fabs(best.first) + std::fabs(best.then);
    if (s > bestScore + 1e-4f || (std::fabs(s - bestScore) <= 1e-4f && length < bestLength)) {
      best = d;
      bestScore = s;
    }
  };
  const int steps = static_cast<int>(std::floor(range / 0.25f));
  for (int i = -2 * steps; i <= 2 * steps; ++i) {
    const float d = 0.25f * static_cast<float>(i);
    consider({.first = d}, std::clamp(walker + d, -range, range),
             std::clamp(flyer + ratio * d, -range, range));
  }
  // Both heroes pressed against the left edge move as one from then on: a way through a gap
  // narrower than the space between them.
  if (std::fabs(walker - flyer) > 0.1f && ratio > 0.0f) {
    const float first = -(range + std::max(walker, flyer / ratio)) - 0.5f;
    for (int i = -steps; i <= steps; ++i) {
      const float x = 0.25f * static_cast<float>(i);
      consider({.first = first, .then = x + range}, x, x);
    }
  }
  return best;
}

bool SwapSkill::OwnsScreen() {
  UI* ui = UI::Current();
  return ui && GM::Current() && ui->gameObject()->activeInHierarchy();
}

void SwapSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  ui_ = nullptr;
  seenAt_ = -1.0;
  lastTapAt_ = -1.0;
  arrowTaps_ = -1;
  started_ = false;
  scoreDone_ = false;
  scoreSeenAt_ = -1.0;
  planAt_ = -1.0;
  dragLeft_ = 0.0f;
  dragNext_ = 0.0f;
  closed_ = false;
  haveLast_ = false;
  pressPending_ = false;
  // The gains are the game's, not the scene's: they are kept.
}

void SwapSkill::Play(gs::bot::Turn& turn) {
  UI* ui = UI::Current();
  GM* gm = GM::Current();
  if (!ui || !gm) return;
  if (ui_.get() != ui) {
    // A new scene (a restart or the next level keeps this skill on the screen).
    Leave(turn.hand);
    ui_ = ui;
  }
  if (Showing(ui->CompleteUI)) {
    ScoreScreen(turn, *ui);
  } else if (Showing(ui->TapFastPanel)) {
    TapFast(turn);
  } else if (!gm->StartGame && Showing(ui->StartUI)) {
    StartPanel(turn, *ui);
  } else if (gm->StartGame && !gm->GameEnd && !gm->GameOver) {
    Steer(turn, *gm);
  } else {
    turn.hand.Release();
  }
}

void SwapSkill::StartPanel(gs::bot::Turn& turn, UI& ui) {
  turn.hand.Release();
  if (started_) return;
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.6)) return;
  if (lastTapAt_ >= 0.0 && turn.time - lastTapAt_ < 0.5) return;
  const bool arrows = Live(ui.NextBtn) || Live(ui.PreviousBtn);
  if (arrowTaps_ < 0) {
    // Now and then a player looks at the other pairs first.
    arrowTaps_ = arrows && gs::bot::Chance(turn.rng, 0.5f)
                     ? 1 + static_cast<int>(gs::bot::Uniform(turn.rng, 0.0f, 2.999f))
                     : 0;
  }
  if (arrowTaps_ > 0 && arrows) {
    eng::Button* arrow = Live(ui.NextBtn) ? ui.NextBtn.get() : ui.PreviousBtn.get();
    if (turn.hand.TapButton(arrow)) {
      --arrowTaps_;
      lastTapAt_ = turn.time;
    }
    return;
  }
  if (turn.hand.TapButton(Live(ui.StartBtn) ? ui.StartBtn.get() : nullptr)) {
    started_ = true;
    lastTapAt_ = turn.time;
  }
}

void SwapSkill::Steer(gs::bot::Turn& turn, GM& gm) {
  CollsionDetector* flyer = gm.Cd[0].get();
  CollsionDetector* walker = gm.Cd[1].get();
  SwapFollower* follower = gm.p.get();
  if (!flyer || !walker || !follower) return;
  eng::Transform* pair = follower->transform();
  const eng::Vector3 origin = pair->position();
  const eng::Vector3 right = pair->right();
  const eng::Vector3 forward = pair->forward();
  const float w = Dot(walker->transform()->position() - origin, right);
  const float f = Dot(flyer->transform()->position() - origin, right);

  // Learn how far each hero moved per pixel/second of the last frame's drag.
  const float edge = Controller1::kRange - 0.05f;
  const bool free = std::fabs(w) < edge && std::fabs(f) < edge;  // a hero at the edge is held
  if (haveLast_ && free && std::fabs(sentVelocity_) > 1.0f) {
    const double v = sentVelocity_;
    sww_ = sww_ * 0.97 + (w - lastWalker_) * v;
    sff_ = sff_ * 0.97 + (f - lastFlyer_) * v;
    svv_ = svv_ * 0.97 + v * v;
    if (svv_ > 1e3) {
      gainWalker_ = static_cast<float>(sww_ / svv_);
      gainFlyer_ = static_cast<float>(sff_ / svv_);
    }
  }
  lastWalker_ = w;
  lastFlyer_ = f;
  haveLast_ = true;
  sentVelocity_ = 0.0f;

  const eng::Vector2 screen = gs::bot::ScreenSize();
  // Until it has seen the heroes move, the walker's steering formula gives the first guess.
  const float gw = std::fabs(gainWalker_) > 1e-6f ? gainWalker_ : -0.65f / screen.x;
  const float ratio = std::fabs(gainWalker_) > 1e-6f ? std::clamp(gainFlyer_ / gainWalker_, -3.0f, 3.0f) : 1.0f;

  const float skill = turn.skill;
  const float lookAhead = 6.0f + 14.0f * skill;
  const bool merging = !closed_ && (dragNext_ != 0.0f || std::fabs(dragLeft_) > 6.0f);
  if (planAt_ < 0.0 || (!merging && turn.time - planAt_ >= 0.5 - 0.45 * skill)) {
    planAt_ = turn.time;
    std::vector<Thing> wt, ft;
    const int wl = walker->CollectableCount, fl = flyer->CollectableCount;
    for (const char* tag : {"Bird", "Dino", "Gem", "Enemy"}) {
      for (eng::GameObject* go : eng::GameObject::FindGameObjectsWithTag(tag)) {
        if (!go->activeInHierarchy()) continue;
        eng::Collider* c = go->GetComponent<eng::Collider>();
        if (!c) c = go->GetComponentInChildren<eng::Collider>();
        if (!c || !c->enabled()) continue;  // taken, beaten or smashed
        const eng::Bounds b = c->bounds();
        const eng::Vector3 rel = b.center - origin;
        const float ahead = Dot(rel, forward);
        if (ahead < -1.0f || ahead > lookAhead) continue;
        const float half = std::fabs(b.extents.x * right.x) + std::fabs(b.extents.y * right.y) +
                           std::fabs(b.extents.z * right.z);
        Thing t{.ahead = ahead, .side = Dot(rel, right), .halfWidth = std::max(0.3f, half)};
        const std::string_view name = tag;
        if (name == "Enemy") {
          const KEnemy* e = go->GetComponent<KEnemy>();
          if (!e) continue;
          const float vw = EnemyValue(*e, 1, wl), vf = EnemyValue(*e, 0, fl);
          // A weak player misses hazards.
          if ((vw < 0.0f || vf < 0.0f) && !gs::bot::Chance(turn.rng, 0.25f + 0.75f * skill)) {
            continue;
          }
          wt.push_back({t.ahead, t.side, t.halfWidth, vw});
          ft.push_back({t.ahead, t.side, t.halfWidth, vf});
        } else if (name == "Gem") {
          t.value = 0.5f;
          wt.push_back(t);
          ft.push_back(t);
        } else {
          t.value = 1.0f;
          (name == "Dino" ? wt : ft).push_back(t);
        }
      }
    }
    // A hero that has grown is wider: its body's extra width goes onto what it meets.
    auto grow = [&](eng::Component* hero, std::vector<Thing>& things) {
      eng::Collider* c = hero->gameObject()->GetComponent<eng::Collider>();
      if (!c || !c->enabled()) return;
      const eng::Vector3 e = c->bounds().extents;
      const float half = std::fabs(e.x * right.x) + std::fabs(e.y * right.y) + std::fabs(e.z * right.z);
      for (Thing& t : things) t.halfWidth += std::max(0.0f, half - kHeroHalf);
    };
    grow(walker, wt);
    grow(flyer, ft);
    aimNoise_ = gs::bot::Uniform(turn.rng, -1.0f, 1.0f) * 2.0f * (1.0f - skill);
    const Drag d = ChooseShift(wt, ft, w, f, ratio, Controller1::kRange, lookAhead);
    dragLeft_ = d.first + aimNoise_;
    dragNext_ = d.then;
    // A plain drag is steered by where the walker is seen to be, not by the drag sent.
    closed_ = d.then == 0.0f;
    targetWalker_ = std::clamp(w + dragLeft_, -Controller1::kRange, Controller1::kRange);
  }

  // One finger on the glass, slid sideways; lifted and put down again near the edges.
  const eng::Vector2 home{screen.x * 0.5f, screen.y * 0.3f};
  if (!turn.hand.down()) {
    turn.hand.Press(home);
    return;
  }
  eng::Vector2 finger = turn.hand.finger();
  if (finger.x < screen.x * 0.08f || finger.x > screen.x * 0.92f) {
    turn.hand.Release();
    return;
  }
  const float dt = std::max(turn.dt, 1.0f / 120.0f);
  if (std::fabs(dragLeft_) < 0.05f && dragNext_ != 0.0f) {
    dragLeft_ = dragNext_;
    dragNext_ = 0.0f;
  }
  if (closed_) dragLeft_ = targetWalker_ - w;
  const float want = std::clamp(dragLeft_, -0.5f, 0.5f);  // this frame's share
  if (std::fabs(want) < 0.05f) return;
  const float velocity = std::clamp(want / gw, -screen.x * 2.0f, screen.x * 2.0f);
  const float pixels = std::clamp(velocity * dt, -screen.x * 0.04f, screen.x * 0.04f);
  finger.x += pixels;
  turn.hand.Move(finger);
  sentVelocity_ = pixels / dt;
  dragLeft_ -= gw * sentVelocity_;
}

void SwapSkill::TapFast(gs::bot::Turn& turn) {
  const double every = 1.0 / (1.0 + 9.0 * static_cast<double>(turn.skill));
  if (lastTapAt_ >= 0.0 && turn.time - lastTapAt_ < every) return;
  const eng::Vector2 screen = gs::bot::ScreenSize();
  turn.hand.Tap({screen.x * 0.5f, screen.y * 0.5f});
  lastTapAt_ = turn.time;
}

void SwapSkill::ScoreScreen(gs::bot::Turn& turn, UI& ui) {
  turn.hand.Release();
  if (scoreDone_) return;
  if (scoreSeenAt_ < 0.0) scoreSeenAt_ = turn.time;
  // Let the count-up run before choosing.
  if (!gs::bot::Looked(scoreSeenAt_, turn.time, turn.skill, 3.0)) return;
  eng::Button* choice = nullptr;
  // Every second win of a launch takes a look at the market.
  if (++scoreScreens_ % 2 == 0 && Live(ui.btnMarket)) {
    choice = ui.btnMarket.get();
  } else if (watchAds_ && gs::bot::Chance(turn.rng, 0.5f) && Live(ui.RewardAdBtn)) {
    choice = ui.RewardAdBtn.get();
  } else if (Live(ui.NextButton)) {
    choice = ui.NextButton.get();
  }
  if (turn.hand.TapButton(choice)) {
    scoreDone_ = true;
  } else {
    --scoreScreens_;  // not pressed this time: the same screen is counted again
  }
}

}  // namespace dino_swap

