// The defence field's crowd on the real scene "Dino_defense" (level "101"'s first template: a
// 24 m lane, one x2 gate 4 m wide at z = 9): contact cases laid out by hand, pooled reuse, and
// the heap allocations of steady frames with a full field.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/stats.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/content/content.h"
#include "game/defense/defense_crowd.h"
#include "game/defense/difficulty.h"
#include "game/defense/enemy_spawner.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/gate_script.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/player_mover_defense.h"
#include "game/defense/sound_manager_defense.h"
#include "game/runner/scene_rule.h"
#include "tests/support/sim.h"

namespace {

using dino_defense::DefenseCrowd;
using dino_defense::GameManager_def;
using dino_defense::PlayerMoverDefense;

class DefenceCrowd : public ::testing::Test {
 protected:
  void Open(int level = 0) {
    eng::PlayerPrefs::SetInt(dino_defense::kLevelKey, level);
    gs::content::RegisterAll();
    ASSERT_TRUE(sim.LoadScene(gs::kDefenceScene));
    sim.Step();
    ASSERT_NE(crowd(), nullptr);
    gm()->enemySpawnerRef->Timer = 1e9f;  // the enemy releases nothing by itself
  }
  GameManager_def* gm() { return GameManager_def::Current(); }
  DefenseCrowd* crowd() { return DefenseCrowd::Current(); }
  PlayerMoverDefense* Put(int kind, float x, float z) {
    const eng::Quaternion turn = kind == dino_defense::kEnemyDino
                                     ? gm()->enemySpawnerRef->minionRotation
                                     : eng::Quaternion::identity();
    eng::GameObject* go = crowd()->Spawn(kind, {x, 0.0f, z}, turn);
    return go ? go->GetComponent<PlayerMoverDefense>() : nullptr;
  }
  static int Alive(bool enemy) {
    int n = 0;
    for (PlayerMoverDefense* m : eng::FindObjectsOfType<PlayerMoverDefense>()) {
      if (m->enemy == enemy) ++n;
    }
    return n;
  }

  Sim sim;
};

struct Placed {
  int kind;
  float x, z;
};

struct ContactCase {
  const char* what;
  std::vector<Placed> dinos;
  double seconds;
  int players, enemies;        // on the field afterwards
  int playerTower, enemyTower;  // hit points afterwards (10 and 10 at level 0 to start)
  int survivorHealth;           // of each player's dinosaur left (-1: not checked)
};

constexpr int S = dino_defense::kSmallDino;
constexpr int B = dino_defense::kBigDino;
constexpr int E = dino_defense::kEnemyDino;

// Away from the gate (|x| > 2.35) unless the case is about it.
const ContactCase kContacts[] = {
    {"same side on one spot pass through", {{S, 4, 3}, {S, 4, 3}, {S, 4.2f, 3}}, 1.0, 3, 0, 10,
     10, 1},
    {"enemies on one spot pass through", {{E, 4, 12}, {E, 4, 12}}, 1.0, 0, 2, 10, 10, -1},
    {"opposite sides meeting both fall", {{S, 4, 3}, {E, 4, 6}}, 2.0, 0, 0, 10, 10, -1},
    {"two pairs, two each", {{S, 4, 3}, {S, -4, 3}, {E, 4, 6}, {E, -4, 6}}, 2.0, 0, 0, 10, 10, -1},
    {"a big one loses one a contact", {{B, 4, 3}, {E, 4, 5}, {E, 4, 6.5f}, {E, 4, 8}}, 2.5, 1, 0,
     10, 10, 5},
    {"an enemy at the tower costs it one", {{E, 4, 2}}, 1.5, 0, 0, 9, 10, -1},
    {"a player's at the far tower", {{S, 4, 21.5f}}, 1.5, 0, 0, 10, 9, -1},
    {"a gate doubles once", {{S, 0, 7.5f}}, 2.5, 2, 0, 10, 10, 1},
    {"beside the gate nothing happens", {{S, 3, 7.5f}}, 2.5, 1, 0, 10, 10, 1},
};

class DefenceCrowdContacts : public DefenceCrowd,
                             public ::testing::WithParamInterface<ContactCase> {};

TEST_P(DefenceCrowdContacts, Outcome) {
  const ContactCase& c = GetParam();
  Open();
  for (const Placed& p : c.dinos) ASSERT_NE(Put(p.kind, p.x, p.z), nullptr);
  sim.RunSeconds(c.seconds);
  EXPECT_EQ(Alive(false), c.players);
  EXPECT_EQ(Alive(true), c.enemies);
  EXPECT_EQ(gm()->playerSpawner->health, c.playerTower);
  EXPECT_EQ(gm()->enemySpawnerRef->health, c.enemyTower);
  if (c.survivorHealth >= 0) {
    for (PlayerMoverDefense* m : eng::FindObjectsOfType<PlayerMoverDefense>()) {
      if (!m->enemy) {
        EXPECT_EQ(m->health, c.survivorHealth);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DefenceCrowdContacts, ::testing::ValuesIn(kContacts),
                         [](const ::testing::TestParamInfo<ContactCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// A tower at 0 takes no more hits: the enemies still arriving after it fell change nothing.
TEST_F(DefenceCrowd, ATowerAtZeroTakesNoMoreHits) {
  Open();
  gm()->playerSpawner->health = 1;
  for (int i = 0; i < 3; ++i) Put(dino_defense::kEnemyDino, -4.0f + 2.0f * i, 2.0f);
  sim.RunSeconds(1.5);
  EXPECT_EQ(gm()->playerSpawner ? gm()->playerSpawner->health : 0, 0);
  EXPECT_TRUE(gm()->isGameOver);
  // Every dinosaur bursts once the game is over and is gone half a second later.
  Put(dino_defense::kSmallDino, 4.0f, 3.0f);
  sim.RunSeconds(1.0);
  EXPECT_EQ(Alive(false) + Alive(true), 0);
}

// The second template's look line (z = 17, side "enemy", target (3, 6)) turns the enemy's
// dinosaurs that cross it and leaves the player's alone.
TEST_F(DefenceCrowd, ALookLineTurnsOnlyItsSide) {
  Open(1);
  PlayerMoverDefense* foe = Put(dino_defense::kEnemyDino, 0.0f, 19.0f);
  PlayerMoverDefense* own = Put(dino_defense::kSmallDino, -4.0f, 15.5f);  // clear of the foe
  ASSERT_NE(foe, nullptr);
  ASSERT_NE(own, nullptr);
  sim.RunSeconds(1.5);
  EXPECT_TRUE(foe->lookActive);
  EXPECT_GT(foe->transform()->position().x, 0.3f);  // heading for x = 3
  EXPECT_FALSE(own->lookActive);
  EXPECT_NEAR(own->transform()->position().x, -4.0f, 1e-4f);
}

// Recycled dinosaurs come back from the pool as new: full health, no look, no gate.
TEST_F(DefenceCrowd, PooledDinosaursComeBackAsNew) {
  Open();
  PlayerMoverDefense* first = Put(dino_defense::kSmallDino, 0.0f, 7.5f);
  ASSERT_NE(first, nullptr);
  sim.RunSeconds(1.0);  // through the gate: the crosser goes back to the pool
  const int pooled = crowd()->pooled(dino_defense::kSmallDino);
  PlayerMoverDefense* again = Put(dino_defense::kSmallDino, 4.0f, 3.0f);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(crowd()->pooled(dino_defense::kSmallDino), pooled - 1);
  EXPECT_EQ(again->health, 1);
  EXPECT_FALSE(again->fromGate);
  EXPECT_FALSE(again->dying);
  EXPECT_TRUE(again->body->activeSelf());
  EXPECT_FALSE(again->destroyParticle->activeSelf());
  const float z = again->transform()->position().z;
  sim.RunSeconds(0.5);
  EXPECT_NEAR(again->transform()->position().z, z + 2.5f * 0.5f, 0.1f);  // it walks
}

// Steady frames of a full field (blocks of both sides walking, the player's through the gate,
// then meeting: bursts and recycling) allocate nothing once the pools are sized. The field's sounds are silenced: the engine's audio
// keeps a record of every play, which allocates, and that is not the field's work.
TEST_F(DefenceCrowd, SteadyFullFieldFramesAllocateNothing) {
  Open();
  auto* sm = dino_defense::soundManagerDefense::Shared();
  ASSERT_NE(sm, nullptr);
  sm->gateSfx = nullptr;
  sm->killSfx = nullptr;
  gm()->enemySpawnerRef->Timer = 0.0f;  // the enemy's releases are part of a steady field
  constexpr int kPerSide = 150;
  crowd()->Reserve(dino_defense::kSmallDino, kPerSide * 2);
  crowd()->Reserve(dino_defense::kEnemyDino, kPerSide);
  sim.Step();  // the reserve is started and pooled
  for (int i = 0; i < kPerSide; ++i) {
    const float x = static_cast<float>(i % 15 - 7) * 0.6f;
    const float row = 1.5f + static_cast<float>(i / 15) * 0.3f;
    Put(dino_defense::kSmallDino, x, 3.5f + row);
    Put(dino_defense::kEnemyDino, x, 24.0f - row);
  }
  sim.Step(5);
  gs::app::AllocationCounting(true);
  const uint64_t before = gs::app::AllocationCount();
  sim.Step(200);  // through the gate, then they meet (at about 2.4 s)
  const uint64_t allocations = gs::app::AllocationCount() - before;
  gs::app::AllocationCounting(false);
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(gm()->playerSpawner->health, 10);  // nobody reached a tower
  EXPECT_EQ(gm()->enemySpawnerRef->health, 10);
  EXPECT_GT(crowd()->pooled(dino_defense::kEnemyDino), 0);  // the fallen went back to the pool
  EXPECT_LT(Alive(true), kPerSide);                          // they did meet
}

}  // namespace
