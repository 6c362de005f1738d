// The path follower on the player rig of the real runner scene: its speed rule at each physics
// step, the run's acceleration up to the top speed, a boost above it, its place on the track,
// and what it does when the track moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/path/path.h"
#include "engine/prefs/prefs.h"
#include "game/content/level_info.h"
#include "game/content/runner_scene.h"
#include "game/runner/game_manager.h"
#include "game/runner/level_details.h"
#include "game/runner/path_follower.h"
#include "game/services/user_stats.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::GameManager;
using Gorgostomp::PathFollower;

constexpr float kMaxSpeed = 3.0f;

// A level whose track bends: 60 m straight along +Z, then a turn to +X.
eng::Template BendLevel() {
  return {"101", [] {
            eng::GameObject* root = eng::GameObject::Create("101");
            root->AddComponent<Gorgostomp::LevelDetails>();
            auto* info = root->AddComponent<gs::content::LevelInfo>();
            info->id = "101";
            info->maxSpeed = kMaxSpeed;
            eng::GameObject* track = eng::GameObject::Create("pathWAY", root->transform());
            track->AddComponent<eng::PathCreator>()->SetBezierPath(eng::BezierPath::FromAnchors(
                {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}, {20, 0, 80}, {60, 0, 80}}, false));
            return root;
          }};
}

class PathFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();  // no server: the run's reports go nowhere
    gs::content::RegisterRunnerPrefabs();
    eng::SceneManager::Register("Gorgostomp", [] {
      gs::content::BuildRunnerScene();
      eng::FindObjectOfType<GameManager>(true)->LevelPrefabs = {BendLevel()};
    });
    eng::PlayerPrefs::SetInt("current_scene", 0);
    ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
    sim.Step();
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    follower = gm->p.get();
    ASSERT_NE(follower, nullptr);
    ASSERT_TRUE(gm->pathCreator);
  }
  // Runs frames and returns the game time the physics steps covered.
  float RunFixed(double seconds) {
    float covered = 0.0f;
    const int frames = static_cast<int>(seconds / sim.dt() + 0.5);
    for (int i = 0; i < frames; ++i) {
      sim.Step();
      covered +=
          static_cast<float>(sim.engine().lastFrame().fixedSteps) * eng::Time::fixedDeltaTime;
    }
    return covered;
  }
  const eng::VertexPath& Track() { return gm->pathCreator->path(); }

  Sim sim;
  GameManager* gm = nullptr;
  PathFollower* follower = nullptr;
};

TEST_F(PathFollowerTest, OneStepOfTheSpeedRule) {
  struct Case {
    const char* what;
    bool started;
    bool gameOver;
    float speed;
    float expected;  // in steps of IncreazseMultiplier x step time ("+a")
    bool grows;
  };
  const std::vector<Case> cases = {
      {"before the run", false, false, 2.0f, 0.0f, false},
      {"boss defeated", true, true, 2.0f, 0.0f, false},
      {"negative speed", true, false, -1.0f, 0.0f, true},
      {"below the top", true, false, 2.0f, 2.0f, true},
      {"at the top", true, false, kMaxSpeed, kMaxSpeed, true},
      {"boosted above", true, false, 5.0f, 5.0f, false},
  };
  ASSERT_FLOAT_EQ(follower->MaxSpeed, kMaxSpeed);  // from the level file
  const float a = follower->IncreazseMultiplier * eng::Time::fixedDeltaTime;
  for (const Case& c : cases) {
    gm->StartGame = c.started;
    gm->GameOver = c.gameOver;
    follower->speed = c.speed;
    follower->FixedUpdate();
    EXPECT_FLOAT_EQ(follower->speed, c.expected + (c.grows ? a : 0.0f)) << c.what;
  }
}

TEST_F(PathFollowerTest, TheRunAcceleratesToTheTopSpeedAndAlongTheTrack) {
  EXPECT_FALSE(follower->enabled());
  RunFixed(1.0);
  EXPECT_FLOAT_EQ(follower->speed, 0.0f);  // still waiting for the start

  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  const float a = follower->IncreazseMultiplier;
  const float t = RunFixed(1.0);
  EXPECT_NEAR(follower->speed, a * t, 1e-3f);

  RunFixed(2.0 * kMaxSpeed / a);
  // It stops growing at the first step above the top speed.
  EXPECT_GT(follower->speed, kMaxSpeed);
  EXPECT_LE(follower->speed, kMaxSpeed + a * eng::Time::fixedDeltaTime + 1e-4f);

  // The rig stands on the track at the distance travelled, facing along it.
  const float d = follower->distanceTravelled;
  EXPECT_GT(d, 1.1f);
  const eng::Transform* rig = follower->transform();
  EXPECT_LT(eng::Vector3::Distance(rig->position(), Track().GetPointAtDistance(d)), 1e-3f);
  EXPECT_GT(eng::Vector3::Dot(rig->forward(), Track().GetDirectionAtDistance(d)), 0.999f);
}

TEST_F(PathFollowerTest, ABoostAboveTheTopSpeedIsKept) {
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  RunFixed(0.5);
  follower->speed = 5.0f;  // what a "Boost" does
  const float d0 = follower->distanceTravelled;
  const float t = RunFixed(3.0);
  EXPECT_FLOAT_EQ(follower->speed, 5.0f);
  EXPECT_NEAR(follower->distanceTravelled - d0, 5.0f * t, 1e-3f);
  // Past the bend the rig follows the turned track.
  const eng::Transform* rig = follower->transform();
  const float d = follower->distanceTravelled;
  EXPECT_LT(eng::Vector3::Distance(rig->position(), Track().GetPointAtDistance(d)), 1e-3f);
}

TEST_F(PathFollowerTest, AMovedTrackKeepsTheRigWhereItStands) {
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  follower->speed = 5.0f;
  RunFixed(2.0);
  gm->StartGame = false;  // hold still
  sim.Step(2);
  const eng::Vector3 before = follower->transform()->position();
  const float d = follower->distanceTravelled;
  // The track object moves 4 m back: the same spot is now 4 m further along it.
  eng::Transform* track = gm->pathCreator->transform();
  track->SetPosition(track->position() + eng::Vector3(0.0f, 0.0f, -4.0f));
  sim.Step(2);
  EXPECT_NEAR(follower->distanceTravelled, d + 4.0f, 0.05f);
  EXPECT_LT(eng::Vector3::Distance(follower->transform()->position(), before), 0.05f);
}

TEST_F(PathFollowerTest, WithoutATrackNothingMoves) {
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  follower->speed = 2.0f;
  eng::Object::Destroy(gm->pathCreator->gameObject());
  sim.Step();
  const eng::Vector3 before = follower->transform()->position();
  const float d = follower->distanceTravelled;
  RunFixed(1.0);
  EXPECT_FALSE(gm->pathCreator);
  EXPECT_FLOAT_EQ(follower->distanceTravelled, d);
  EXPECT_EQ(follower->transform()->position(), before);
  EXPECT_GT(follower->speed, 2.0f);  // the speed rule still runs
}

}  // namespace
