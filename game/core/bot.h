// game/core: gs::bot, what every mode offers the built-in bot (--autoplay), and what the bot
// offers each mode's skill.
//
// Contract
// - Hand: the touches a person makes, and nothing else. A skill presses the screen through it;
//   it never calls game code to make something happen. Tap(p) presses at p and lifts the finger
//   on the next frame; TapButton(b) taps the centre of a button's rect (false, nothing pressed,
//   for a missing or non-interactable button). Press / Move / Release drive one held finger
//   (a Press while it is down, or a Move or Release while it is up, is ignored). The hand
//   belongs to the shell (app/autoplay), which delivers the touches through the engine's input.
// - Turn: what a skill gets for one frame: the hand, the game time and the time since the last
//   frame, the bot's skill (0 hopeless .. 1 never misses) and its own random stream. The stream
//   is the bot's alone (the game's eng::Random is never touched), so a run is repeatable.
// - Skill: one mode's way of playing. OwnsScreen() answers whether this mode's screen is up now
//   (cheap, no side effects). The shell asks its skills in a fixed order, every frame, and
//   plays the first one that owns the screen: Play(turn) does one frame. When another skill
//   takes over (or none owns the screen), the one that played last gets Leave(), to lift its
//   finger and forget what it was doing. A skill keeps no raw pointer to game objects across
//   frames.
// - NamedObject(name) is eng::GameObject::Find(name) remembered while the world's structure
//   (eng::World::structureVersion()) stays the same: a skill that looks for a screen by name
//   every frame does not scan the world every frame. The name is checked again on each look.
// - Looked(since, now, skill, base): the "a person needs a moment" rule: true once `now` is
//   at least base x (1.5 - skill) after `since`. Chance(rng, p) and Uniform(rng, lo, hi) are
//   the draws the skills share.
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace eng {
class Button;
}

namespace gs::bot {

using Rng = std::minstd_rand;

class Hand {
 public:
  virtual ~Hand() = default;

  virtual void Tap(eng::Vector2 position) = 0;
  virtual void Press(eng::Vector2 position) = 0;
  virtual void Move(eng::Vector2 position) = 0;
  virtual void Release() = 0;
  virtual bool down() const = 0;            // the held finger is on the glass
  virtual eng::Vector2 finger() const = 0;  // where it is (or was last)

  bool TapButton(eng::Button* button);
};

struct Turn {
  Hand& hand;
  double time = 0.0;
  float dt = 0.0f;
  float skill = 0.75f;
  Rng& rng;
};

class Skill {
 public:
  virtual ~Skill() = default;

  virtual const char* name() const = 0;
  virtual bool OwnsScreen() = 0;
  virtual void Play(Turn& turn) = 0;
  virtual void Leave(Hand& hand) { hand.Release(); }
};

class NamedObject {
 public:
  explicit NamedObject(const char* name) : name_(name) {}
  eng::GameObject* Get();

 private:
  const char* name_;
  uint64_t version_ = 0;  // 0: never looked
  eng::Ref<eng::GameObject> found_;
};

bool Looked(double since, double now, float skill, double base);
bool Chance(Rng& rng, float p);
float Uniform(Rng& rng, float lo, float hi);

// The screen size the touches are measured in (the engine's Screen, with a portrait default
// when it has none).
eng::Vector2 ScreenSize();

}  // namespace gs::bot
