// The runner frame drawn by the GL renderer on an offscreen window, for shipped levels at
// several moments of the run: the whole frame stays under 60 draw calls, and the scenery is
// really drawn, instanced (more copies than draws, at most one draw per mesh and detail level).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/content/level_info.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/runner_level.h"

namespace {

class RunnerFrameRender : public gs::testing::RunnerSceneTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    RunnerSceneTest::SetUp();
    std::string why;
    if (!gl_.Open(0, 0, &why)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    gl_.Close();
    RunnerSceneTest::TearDown();
  }

  // Draws the frame now and returns its counts.
  eng::RenderStats Draw() {
    gl_.RenderAndRead();
    return gl_.renderer().stats();
  }
  // With GS_SCREENSHOT_DIR set, keeps the frame drawn last as <dir>/runner_<name>.png.
  void Save(const std::string& name) { gl_.SaveIfAsked("runner_" + name); }

  OffscreenGl gl_;
};

TEST_P(RunnerFrameRender, FrameStaysUnderSixtyDrawsWithTheSceneryDrawnInstanced) {
  const std::string id = GetParam();
  gs::testing::RunnerTestLevel().shippedId = id;
  ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get();
  const auto* info = gm->currentLvlPrefab->GetComponent<gs::content::LevelInfo>();
  ASSERT_NE(info, nullptr);
  eng::GameObject* scenery = sim.Find("Scenery");
  ASSERT_NE(scenery, nullptr);
  std::set<uint64_t> sceneryMeshes;
  for (eng::MeshRenderer* r : scenery->GetComponentsInChildren<eng::MeshRenderer>()) {
    sceneryMeshes.insert(r->gameObject()->GetComponent<eng::MeshFilter>()->mesh->id());
  }

  gm->StartIt();
  struct Moment {
    const char* name;
    float distance;  // where the player is put, as a share of the way to the finish
  };
  for (const Moment& m : {Moment{"start", 0.0f}, Moment{"middle", 0.5f}, Moment{"late", 0.85f}}) {
    gm->p->distanceTravelled = info->finishDistance * m.distance;
    sim.Step(3);
    const eng::RenderStats all = Draw();
    Save(id + "_" + m.name);
    scenery->SetActive(false);
    const eng::RenderStats without = Draw();
    scenery->SetActive(true);
    const int draws = all.drawCalls - without.drawCalls;
    const int copies = all.instances - without.instances;
    EXPECT_LT(all.drawCalls, 60) << id << " " << m.name;
    EXPECT_GT(copies, draws) << id << " " << m.name << ": the scenery is not instanced";
    EXPECT_GT(draws, 0) << id << " " << m.name << ": no scenery in view";
    // One draw per mesh and level of detail in use.
    EXPECT_LE(draws, static_cast<int>(sceneryMeshes.size()) * eng::GLRenderer::kDetailLevels)
        << id << " " << m.name;
  }
}

// The first level, a carry-the-boss level, a later level with more on its track.
INSTANTIATE_TEST_SUITE_P(Shipped, RunnerFrameRender, ::testing::Values("101", "105", "110"));

}  // namespace
