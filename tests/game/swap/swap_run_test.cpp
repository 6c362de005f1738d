// The dino-swap run on the real scene "Swap Dino" with real physics: the pair chooser and its
// unlocks, growth and evolution of a hero, the enemies' level rule and the hazards by hero kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "game/content/content.h"
#include "game/core/progress.h"
#include "game/runner/scene_rule.h"
#include "game/swap/character_selection.h"
#include "game/swap/collsion_detector.h"
#include "game/swap/gm.h"
#include "game/swap/k_enemy.h"
#include "tests/support/sim.h"

namespace {

using dino_swap::CollsionDetector;
using dino_swap::eEnemyType;
using dino_swap::EndDetector;
using dino_swap::GM;
using dino_swap::KEnemy;

// Loads the swap scene through a fixture, plants trigger objects on or ahead of a hero, and steps
// the simulation so that real collisions decide the outcome. Open has to come first, because gm,
// hero and the Put helpers reach everything through the current GM. Run then starts the run, and
// Hold stops the pair so that just the planted objects matter. The two hero numbers index
// gm()->Cd, which is why 1 - hero names the other one.
constexpr int kFlyer = 0;
constexpr int kWalker = 1;

class SwapRun : public ::testing::Test {
 protected:
  // The pack index is stored before the load because the chooser's unlock count follows from it: 0
  // gives one pair, 2 gives three. Tests with a table of cases call this again for each case to
  // get a fresh scene.
  void Open(int nextPackIndex = 0) {
    gs::progress::SetNextPackIndex(nextPackIndex);
    gs::content::RegisterAll();
    ASSERT_TRUE(sim.LoadScene(gs::kSwapScene));
    sim.Step();
    ASSERT_NE(gm(), nullptr);
    ASSERT_TRUE(gm()->Cs);
    ASSERT_TRUE(gm()->Cd[0] && gm()->Cd[1]);
  }
  void Run() {
    gm()->StartIt();
    sim.Step();
  }
  // Keeps the pair at the start, clear of the level's own items and hazards.
  void Hold() { gm()->p->SetEnabled(false); }
  // Looked up on each call, since a reload brings a new manager; a pointer kept from before the
  // reload must not be used after it.
  GM* gm() { return GM::Current(); }
  CollsionDetector* hero(int i) { return gm()->Cd[i].get(); }

  // A trigger tagged `tag` standing where hero `i` is now (or `ahead` metres in front of it).
  eng::GameObject* Put(const std::string& tag, int i, float ahead = 0.0f,
                       eng::Vector3 size = {1.5f, 1.5f, 1.5f}) {
    // The probe takes the hero's position and rotation at this moment, so it does not follow a
    // hero that moves on afterwards.
    eng::Transform* h = hero(i)->transform();
    eng::GameObject* go = eng::GameObject::Create(tag + "Probe");
    go->tag = tag;
    go->transform()->SetPosition(h->position() + h->forward() * ahead);
    go->transform()->SetRotation(h->rotation());
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    // With the default height of 1.5, the walker's box spans -0.05 to 1.45 above its origin, while
    // the flyer's is centred and spans -0.75 to 0.75.
    box->center = {0.0f, i == kWalker ? 0.7f : 0.0f, 0.0f};
    // A look child, as the scene's items have.
    eng::GameObject::Create("Look", go->transform());
    return go;
  }
  KEnemy* PutEnemy(eEnemyType type, int i, int level, float ahead = 0.0f) {
    eng::GameObject* go = Put("Enemy", i, ahead);
    auto* e = go->AddComponent<KEnemy>();
    e->EnemyType = type;
    e->PlayerLevel = level;
    // Without shots, contact with the enemy is what decides the case.
    e->CanShoot = false;
    return e;
  }
  void Collect(const char* tag, int i, int n) {
    // Items arrive one at a time: each gets two steps to be picked up before the next is placed,
    // so n matching items raise the count by n.
    for (int k = 0; k < n; ++k) {
      Put(tag, i);
      sim.Step(2);
    }
  }

  Sim sim;
};

// ---- the chooser ----

TEST_F(SwapRun, WithNoExtraPackThereIsOnePairAndNoArrows) {
  Open(0);
  dino_swap::CharacterSelection* cs = gm()->Cs.get();
  EXPECT_EQ(cs->m_UnlockNumber, 1);
  ASSERT_TRUE(cs->nextButton && cs->previousButton);
  EXPECT_FALSE(cs->nextButton->activeSelf());
  EXPECT_FALSE(cs->previousButton->activeSelf());
  // Called directly, past the hidden arrow: with a single pair the choice has to stay at 0.
  cs->NextCharacter();
  EXPECT_EQ(cs->selectedCharacter, 0);
}

TEST_F(SwapRun, TwoExtraPacksGiveThreePairsAndNextWrapsFromTheLast) {
  Open(2);
  dino_swap::CharacterSelection* cs = gm()->Cs.get();
  ASSERT_EQ(cs->m_UnlockNumber, 3);
  EXPECT_TRUE(cs->nextButton->activeSelf());
  EXPECT_FALSE(cs->previousButton->activeSelf());
  // Starting from pair 0, three calls give 1, then 2, then wrap to 0.
  const int expected[] = {1, 2, 0};
  for (int want : expected) {
    cs->NextCharacter();
    EXPECT_EQ(cs->selectedCharacter, want);
  }
  cs->PreviousCharacter();
  EXPECT_EQ(cs->selectedCharacter, 2) << "previous from 0 wraps to the last pair";
  // The previews need time to finish changing before their active flags are compared.
  sim.RunSeconds(0.6);
  // Only the chosen preview is left on show, and starting shows that pair's heroes.
  for (int i = 0; i < static_cast<int>(cs->characters.size()); ++i) {
    EXPECT_EQ(cs->characters[static_cast<size_t>(i)]->activeSelf(), i == 2) << i;
  }
  Run();
  EXPECT_EQ(gs::progress::SelectedCharacter(), 2);
  EXPECT_TRUE(gm()->Lp->Dinos[2]->activeSelf());
  EXPECT_TRUE(gm()->Lp->Dragons[2]->activeSelf());
  EXPECT_FALSE(gm()->Lp->Dinos[0]->activeSelf());
}

// ---- growth ----

TEST_F(SwapRun, TheFifthItemGrowsTheHeroAndTheTenthEvolvesIt) {
  Open();
  Run();
  Hold();
  for (int i : {kFlyer, kWalker}) {
    CollsionDetector* h = hero(i);
    const char* tag = i == kFlyer ? "Bird" : "Dino";
    // Read again for each hero because both share one scene: the flyer's evolution has already
    // added 0.25 to MaxSpeed when the walker's turn comes.
    const float speed0 = gm()->p->MaxSpeed;
    const float scale0 = h->modelHolder->localScale().x;
    Collect(tag, i, 4);
    // The wait lets the bounce die down, so the scale is measured at rest.
    sim.RunSeconds(0.5);
    EXPECT_NEAR(h->modelHolder->localScale().x, scale0, 1e-3f) << "1-4 only bounce";
    Collect(tag, i, 1);
    sim.RunSeconds(0.5);
    EXPECT_EQ(h->CollectableCount, 5);
    EXPECT_NEAR(h->modelHolder->localScale().x, scale0 + 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(gm()->p->MaxSpeed, speed0);
    Collect(tag, i, 5);
    sim.RunSeconds(0.5);
    EXPECT_EQ(h->CollectableCount, 10);
    EXPECT_FLOAT_EQ(gm()->p->MaxSpeed, speed0 + 0.25f);
    // The 10th grows by the item's 0.3 and the evolution's 0.3.
    EXPECT_NEAR(h->modelHolder->localScale().x, scale0 + 0.9f, 1e-3f);
    EXPECT_EQ(i == kFlyer ? gm()->BirdLevel : gm()->DinoLevel, 10);
  }
}

TEST_F(SwapRun, GrowthStopsAtTheCapWhileTheLevelKeepsCounting) {
  Open();
  Run();
  Hold();
  CollsionDetector* h = hero(kWalker);
  const float scale0 = h->modelHolder->localScale().x;
  Collect("Dino", kWalker, 30);
  sim.RunSeconds(0.5);
  EXPECT_EQ(h->CollectableCount, 30);
  // The cap is a multiple of the starting scale, not an absolute size, and the count still reaches
  // 30.
  EXPECT_NEAR(h->modelHolder->localScale().x, scale0 * CollsionDetector::kMaxModelScale, 1e-3f);
  // The label rode up with the model instead of being swallowed by it.
  EXPECT_NEAR(h->LevelText->transform()->parent()->localPosition().y,
              2.4f * CollsionDetector::kMaxModelScale, 1e-3f);
}

TEST_F(SwapRun, EachHeroCollectsOnlyItsOwnKind) {
  Open();
  Run();
  Hold();
  // The tags are crossed on purpose: the probes overlap a hero but must leave its count at 0.
  Collect("Dino", kFlyer, 3);
  Collect("Bird", kWalker, 3);
  EXPECT_EQ(hero(kFlyer)->CollectableCount, 0);
  EXPECT_EQ(hero(kWalker)->CollectableCount, 0);
}

// ---- enemies ----

struct TankCase {
  int walkerLevel;
  bool lunges;
  bool dies;
};

TEST_F(SwapRun, TheWalkerLungesOnlyAtATankOfItsLevelAndOtherwiseDiesOnIt) {
  // The tank is level 4 in both rows: a walker at 3 dies on it, while one at 4 equals it and
  // lunges.
  const TankCase cases[] = {{3, false, true}, {4, true, false}};
  for (const TankCase& c : cases) {
    SCOPED_TRACE(c.walkerLevel);
    Open();
    Run();
    CollsionDetector* walker = hero(kWalker);
    // The collected count doubles as the hero's level, so setting it spares the test from
    // collecting items.
    walker->CollectableCount = c.walkerLevel;
    EndDetector* ahead = walker->GetComponentInChildren<EndDetector>(true);
    ASSERT_NE(ahead, nullptr);
    // Hold is not called here, as the walker must cover the 7 metres to the tank by itself.
    KEnemy* tank = PutEnemy(eEnemyType::Tank, kWalker, 4, 7.0f);
    // Held in the world while the pair runs into it.
    bool lunged = false;
    sim.RunUntil([&] {
      // Latched, because Charge may have dropped again by the time the wait ends.
      lunged = lunged || ahead->Charge;
      // A disabled collider marks the tank as beaten, so the wait ends on either outcome.
      return walker->dead || !tank->GetComponent<eng::BoxCollider>()->enabled();
    }, 5.0);
    EXPECT_EQ(lunged, c.lunges);
    EXPECT_EQ(walker->dead, c.dies);
    EXPECT_EQ(gm()->GameOver, c.dies);
    if (c.lunges) {
      // Gives the reward time to arrive: 4 of its own plus the tank's 4 makes 8.
      sim.RunSeconds(0.2);
      EXPECT_EQ(walker->CollectableCount, 8) << "a beaten tank adds its level";
    }
  }
}

// ---- hazards ----

struct HazardCase {
  eEnemyType type;
  int hero;
  bool dies;
};

TEST_F(SwapRun, LavaSparesTheFlyerAndSpikesKillBoth) {
  const HazardCase cases[] = {{eEnemyType::Lava, kFlyer, false},
                              {eEnemyType::Lava, kWalker, true},
                              {eEnemyType::Spike, kFlyer, true},
                              {eEnemyType::Spike, kWalker, true}};
  for (const HazardCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " vs hero " + std::to_string(c.hero));
    Open();
    Run();
    Hold();
    PutEnemy(c.type, c.hero, 1);
    sim.Step(3);
    EXPECT_EQ(hero(c.hero)->dead, c.dies);
    // The planted hazard sits on one hero's lane, so the other hero must survive in every row.
    EXPECT_FALSE(hero(1 - c.hero)->dead);
    EXPECT_EQ(gm()->GameOver, c.dies);
    if (c.dies) {
      // A death restarts the scene after a second: a fresh manager, back at the chooser.
      sim.RunSeconds(1.2);
      ASSERT_NE(gm(), nullptr);
      EXPECT_FALSE(gm()->GameOver);
      EXPECT_FALSE(gm()->StartGame);
    }
  }
}

}  // namespace
