// The runner level manager in its real scene: which level template a stored index picks, the
// next-level wrap, the player model from the catalogue, the level look (sky, fog, camera), the
// run start, the closing shot, and the first-run and level-end reports to a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/path/path.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/level_info.h"
#include "game/content/runner_scene.h"
#include "game/core/app_delegate.h"
#include "game/runner/camera_controller.h"
#include "game/runner/collsion.h"
#include "game/runner/game_manager.h"
#include "game/runner/level_details.h"
#include "game/runner/path_follower.h"
#include "game/services/firebase_manager.h"
#include "game/services/networking.h"
#include "game/services/user_stats.h"
#include "game/ui/shop_catalogue.h"
#include "game/runner/hud/ui_manager.h"
#include "platform/firebase/firebase.h"
#include "platform/http/http.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::GameManager;
using Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager;

// Request path that Reported() filters on, so requests to other paths on the server are not
// counted as progress reports.
constexpr const char* kProgressTable = "/megastompapp/send_unpaid_user_playerprogression_status";

// What a test level can vary. The defaults give the first sky, fog and camera choice, so a test
// that doesn't care about the look can leave it out.
struct LevelLook {
  int sky = 0;
  int fogColor = 0;
  int cam = 0;
  float maxSpeed = 4.5f;
  bool carryBossEnd = false;
};

// A small level template: LevelDetails and LevelInfo on the root, a straight 100 m track.
eng::Template TestLevel(const std::string& id, LevelLook look = {}) {
  // The builder captures the id and look by value because it runs later, when a level is spawned,
  // after the arguments are gone. The root carries the id as its name, which is how the tests
  // recognise the spawned copy, "101(Clone)" for "101".
  return {id, [id, look] {
            eng::GameObject* root = eng::GameObject::Create(id);
            auto* details = root->AddComponent<Gorgostomp::LevelDetails>();
            details->sky = look.sky;
            details->fogColor = look.fogColor;
            details->cam = look.cam;
            auto* info = root->AddComponent<gs::content::LevelInfo>();
            info->id = id;
            info->maxSpeed = look.maxSpeed;
            info->carryBossEnd = look.carryBossEnd;
            eng::GameObject* track = eng::GameObject::Create("pathWAY", root->transform());
            track->AddComponent<eng::PathCreator>()->SetBezierPath(eng::BezierPath::FromAnchors(
                {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 100.0f}}, false));
            return root;
          }};
}

// The level templates the next scene build gives its level manager.
std::vector<eng::Template>& SceneLevels() {
  // Shared between the test body and the scene builder, which has no other way to receive a list.
  // Fill it before the load: a later change reaches only the next scene build.
  static std::vector<eng::Template> levels;
  return levels;
}

void RegisterRunner() {
  gs::content::RegisterRunnerPrefabs();
  eng::SceneManager::Register("Gorgostomp", [] {
    // The scene is built first, then its manager's templates are replaced, so the manager has to
    // exist by then. The search takes `true` to find it even if it is inactive.
    gs::content::BuildRunnerScene();
    eng::FindObjectOfType<GameManager>(true)->LevelPrefabs = SceneLevels();
  });
}

std::vector<eng::Template> Levels(const std::vector<std::string>& ids) {
  std::vector<eng::Template> out;
  for (const std::string& id : ids) out.push_back(TestLevel(id));
  return out;
}

std::string TemplateOf(const eng::GameObject* level) {
  // A missing level gives a readable name, so a comparison fails with a message and not with a
  // null access.
  return level ? level->name : std::string("<none>");
}

// Runs the real runner scene with small levels in place of its own. Tests choose templates through
// SceneLevels(), then call Load(), which stores the index, loads the scene and returns its
// manager.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No server: the reports of these runs go nowhere.
    eng::Settings::Clear();
    SceneLevels() = Levels({"101", "102", "103", "120"});
  }
  // A scene load with the stored level index.
  GameManager* Load(int currentScene) {
    // Stored before the load, because the new manager reads it when it picks its level.
    eng::PlayerPrefs::SetInt("current_scene", currentScene);
    if (!sim.LoadScene("Gorgostomp")) return nullptr;
    // One frame lets the new scene's objects start, so callers find the level and player model
    // already spawned.
    sim.Step();
    return GameManager::Instance.get();
  }
  std::vector<Gorgostomp::Collsion*> ModelsUnderRig(GameManager* gm) {
    // Inactive models count too, so a hidden leftover from a model change would show up in the
    // number.
    return gm->p->GetComponentsInChildren<Gorgostomp::Collsion>(true);
  }

  Sim sim{{.content = RegisterRunner}};
};

// The index goes through two steps: it picks an id from the manager's list, 0 giving "101" and 19
// giving "120", and the id then picks a template. Either can fall back to a random choice.
TEST_F(GameManagerTest, TheStoredIndexPicksTheLevelTemplate) {
  struct Case {
    int currentScene;
    std::vector<std::string> levels;
    std::optional<std::string> expected;  // none: any one of the levels
    int warnings;                         // one when the chosen id has no template
  };
  // A warning count of -1 means it isn't checked: index 25 draws a random id, which may or may not
  // have one of the four templates, so the count can differ between runs.
  const std::vector<Case> cases = {
      {0, {"101", "102", "103", "120"}, "101(Clone)", 0},
      {19, {"101", "102", "103", "120"}, "120(Clone)", 0},
      {25, {"101", "102", "103", "120"}, std::nullopt, -1},  // random id, maybe a random template
      {3, {"101", "102", "103", "120"}, std::nullopt, 1},    // "104" is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("current_scene " + std::to_string(c.currentScene));
    SceneLevels() = Levels(c.levels);
    sim.Relaunch();
    GameManager* gm = Load(c.currentScene);
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->currentLvlPrefab);
    const std::string name = TemplateOf(gm->currentLvlPrefab.get());
    if (c.expected) {
      EXPECT_EQ(name, *c.expected);
    } else {
      bool known = false;
      // With a random pick only membership can be checked: the name must be one of the case's ids
      // plus "(Clone)".
      for (const std::string& id : c.levels) known = known || name == id + "(Clone)";
      EXPECT_TRUE(known) << name;
    }
    // The reported id follows the level really in play. After the fallback for index 3 it names
    // the random template, not the missing "104".
    EXPECT_EQ(gm->currentLevelId() + "(Clone)", name);
    // A fallback to a random template says so, once.
    if (c.warnings >= 0) {
      // The warning is counted around a direct second lookup, as a difference, so what the scene
      // load itself logged doesn't matter.
      const int before = eng::Log::Count(eng::LogLevel::Warning);
      Gorgostomp::LevelPrefabManager::Instance().GetCurrentLevelPrefab();
      EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - before, c.warnings);
    }
    // Whatever was chosen, the track of that level is the one the run follows.
    ASSERT_TRUE(gm->pathCreator);
    EXPECT_TRUE(gm->pathCreator->transform()->IsChildOf(gm->currentLvlPrefab->transform()));
  }
}

TEST_F(GameManagerTest, AnIdBeyondTheListIsRandomAndNeverOutOfRange) {
  Gorgostomp::LevelPrefabManager& levels = Gorgostomp::LevelPrefabManager::Instance();
  ASSERT_EQ(levels.levelIdList.size(), 20u);
  EXPECT_EQ(levels.levelIdList.front(), "101");
  EXPECT_EQ(levels.levelIdList.back(), "120");
  // 20 is the first index past the twenty ids, since 19 is the last valid one; -1 checks the lower
  // end.
  for (int stored : {20, 25, 1000, -1}) {
    eng::PlayerPrefs::SetInt("current_scene", stored);
    // One random draw inside the range would prove little, so each index is drawn repeatedly.
    for (int draw = 0; draw < 20; ++draw) {
      const std::string id = levels.GetCurrentLevelId();
      EXPECT_GE(std::stoi(id), 101) << stored;
      EXPECT_LE(std::stoi(id), 120) << stored;
    }
  }
  // No template at all for the id and no list to pick from: an empty template, logged.
  eng::PlayerPrefs::SetInt("current_scene", 0);
  const int errors = eng::Log::Count(eng::LogLevel::Error);
  // Checked only when no registered template is called "101"; otherwise the lookup could succeed
  // even with the empty list.
  if (!eng::Templates::Find("101")) {
    EXPECT_FALSE(levels.GetCurrentLevelPrefab({}));
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errors, 1);
  }
}

TEST_F(GameManagerTest, ASecondManagerRemovesItselfAndSpawnsNothing) {
  GameManager* gm = Load(0);
  ASSERT_NE(gm, nullptr);
  eng::GameObject* extra = eng::GameObject::Create("SecondManager");
  auto* second = extra->AddComponent<GameManager>();
  // Given levels of its own, so the second manager would have something to spawn if it went on
  // starting up. The single level and single model below show that it didn't.
  second->LevelPrefabs = SceneLevels();
  // The raw pointer dangles once the object is destroyed; the Ref turns false and can still be
  // asked.
  eng::Ref<eng::GameObject> extraRef(extra);
  sim.Step(2);
  EXPECT_FALSE(extraRef);
  EXPECT_EQ(GameManager::Instance.get(), gm);
  EXPECT_EQ(eng::FindObjectsOfType<gs::content::LevelInfo>().size(), 1u);
  EXPECT_EQ(ModelsUnderRig(gm).size(), 1u);
}

TEST_F(GameManagerTest, TheNextLevelAdvancesAndWrapsToTheThirdTemplateAfterTheLast) {
  SceneLevels() = Levels({"101", "102", "103", "104"});
  struct Case {
    int current;
    int stored;
  };
  // With four templates the last index is 3. From there the next would be 4, which has no
  // template, so the stored index goes back to 2, the third one; the other cases just add one.
  for (const Case& c : std::vector<Case>{{0, 1}, {2, 3}, {3, 2}}) {
    SCOPED_TRACE("from " + std::to_string(c.current));
    sim.Relaunch();
    GameManager* gm = Load(c.current);
    ASSERT_NE(gm, nullptr);
    // Watches the old manager across the reload. `gm` itself must not be used after the steps
    // below, as the scene change destroys it.
    eng::Ref<GameManager> before(gm);
    gm->NextLevelLoad();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene"), c.stored);
    sim.Step(2);
    // The runner scene was loaded again, and its new manager plays the stored level.
    EXPECT_FALSE(before);
    GameManager* next = GameManager::Instance.get();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->currentLevel, c.stored);
    // The index maps to the id by adding 101, so the wrap from 3 to 2 must end in "103".
    EXPECT_EQ(next->currentLevelId(), std::to_string(101 + c.stored));
  }
}

TEST_F(GameManagerTest, ReselectingTheShownModelChangesNothingAndAnotherReplacesIt) {
  GameManager* gm = Load(1);
  ASSERT_NE(gm, nullptr);
  std::vector<Gorgostomp::Collsion*> models = ModelsUnderRig(gm);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0]->gameObject()->name, gs::content::SkinTemplateName(0) + "(Clone)");
  EXPECT_TRUE(models[0]->transform()->IsChildOf(gm->MainParent.get()));
  // Tells a model that was kept from one destroyed and spawned again under the same name.
  eng::Ref<Gorgostomp::Collsion> first(models[0]);
  ASSERT_TRUE(gm->cam);
  EXPECT_EQ(gm->cam->player.get(), first->gameObject());

  // The shop closes with the same item equipped.
  gm->SpawnNewHand();
  sim.Step();
  models = ModelsUnderRig(gm);
  ASSERT_EQ(models.size(), 1u);
  // The same object, not just the same skin: choosing the shown item again must not respawn it.
  EXPECT_EQ(models[0], first.get());

  // Another item: its model replaces the first, at the zero pose under MainParent.
  ShopDataManager::AddToMyItem(1003);
  gm->SpawnNewHand();
  sim.Step();
  EXPECT_FALSE(first);
  models = ModelsUnderRig(gm);
  ASSERT_EQ(models.size(), 1u);
  eng::Transform* shown = models[0]->transform();
  EXPECT_EQ(models[0]->gameObject()->name, gs::content::SkinTemplateName(2) + "(Clone)");
  EXPECT_EQ(shown->parent(), gm->MainParent.get());
  EXPECT_EQ(shown->localPosition(), eng::Vector3::zero());
  EXPECT_EQ(shown->localScale(), eng::Vector3::one());
  // The camera has to be pointed at the new model as part of the change, or it would still refer
  // to the destroyed one.
  EXPECT_EQ(gm->cam->player.get(), models[0]->gameObject());

  // And back to the first item.
  ShopDataManager::SetSelectedItemId(1001);
  gm->SpawnNewHand();
  sim.Step();
  models = ModelsUnderRig(gm);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0]->gameObject()->name, gs::content::SkinTemplateName(0) + "(Clone)");
}

TEST_F(GameManagerTest, AnEquippedIdOutsideTheCatalogueShowsTheFirstItem) {
  struct Case {
    int selected;
    int skin;
  };
  // Valid ids map to id - 1001, so 1004 gives skin 3 and 1007 gives skin 6. 1009 lies past the
  // catalogue and 0 before it; both fall back to skin 0.
  for (const Case& c : std::vector<Case>{{1004, 3}, {1007, 6}, {1009, 0}, {0, 0}}) {
    sim.Relaunch();
    // Selected before the load, so the manager already meets this id when it spawns its first
    // model.
    ShopDataManager::SetSelectedItemId(c.selected);
    GameManager* gm = Load(0);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->GetSelectedHand().name, gs::content::SkinTemplateName(c.skin)) << c.selected;
  }
}

// Each row loads one level with a different look and reads the result from the render settings,
// the camera and the follower. Unknown values are covered too: sky 9 falls back to NormalSky, and
// fog colours 7 and -1 to the day colour.
TEST_F(GameManagerTest, TheTemplateSetsSkyFogCameraEndingAndTopSpeed) {
  struct Case {
    LevelLook look;
    const char* sky;
    bool fog;
    eng::Color fogColor;  // compared only when fog is on
    float density;
    bool sideCamera;
  };
  // Differs from the 0.16 that fog colours 3 and 4 set, so the test can tell a density that was
  // written from one left alone.
  const float before = 0.01f;
  const std::vector<Case> cases = {
      {{0, 0, 0}, "NormalSky", true, {}, before, false},
      {{1, 1, 1, 3.0f, true}, "NightSky", true, {}, before, true},
      {{2, 2, 0}, "OrangeSky", true, {}, before, false},
      {{3, 3, 0}, "GreenSky", true, {}, 0.16f, false},
      {{4, 4, 2}, "SkyGreenSky", true, {}, 0.16f, false},
      {{5, 5, 0}, "SkyBlue", false, {}, before, false},
      {{6, 7, 0}, "SkyGradient", true, {}, before, false},
      {{9, -1, 0}, "NormalSky", true, {}, before, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sky " + std::to_string(c.look.sky) + " fog " + std::to_string(c.look.fogColor));
    SceneLevels() = {TestLevel("101", c.look)};
    sim.Relaunch();
    // Render settings are global, so the previous row's look would carry over: the 0.16 of fog
    // colour 4 would still be there for fog colour 5. The density is set after the reset, which
    // would otherwise overwrite it.
    eng::RenderSettings::Reset();
    eng::RenderSettings::fogDensity = before;
    GameManager* gm = Load(0);
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(eng::RenderSettings::skybox);
    EXPECT_EQ(eng::RenderSettings::skybox->name, c.sky);
    EXPECT_EQ(eng::RenderSettings::fog, c.fog);
    if (c.fog) {
      const int f = c.look.fogColor;
      // Colours 3 and 4 share the evening colour, and values without a colour of their own use the
      // day colour. Fog colour 5 doesn't get here because it turns fog off.
      const eng::Color expected = f == 1             ? gm->coloNight
                                  : f == 2           ? gm->colorYellowDay
                                  : f == 3 || f == 4 ? gm->ColorGreenEvening
                                                     : gm->coloDay;
      EXPECT_FLOAT_EQ(eng::RenderSettings::fogColor.r, expected.r);
      EXPECT_FLOAT_EQ(eng::RenderSettings::fogColor.g, expected.g);
      EXPECT_FLOAT_EQ(eng::RenderSettings::fogColor.b, expected.b);
    }
    EXPECT_FLOAT_EQ(eng::RenderSettings::fogDensity, c.density);
    eng::Camera* main = eng::Camera::main();
    ASSERT_NE(main, nullptr);
    // The side pose belongs to camera value 1 alone; the row with 2 must keep the normal pose,
    // just like those with 0.
    const eng::Vector3 side{-12.7f, 7.52f, 0.3f};
    EXPECT_EQ(main->transform()->localPosition() == side, c.sideCamera);
    EXPECT_EQ(gm->IsnewEndScene, c.look.carryBossEnd);
    EXPECT_FLOAT_EQ(gm->p->MaxSpeed, c.look.maxSpeed);
  }
}

TEST_F(GameManagerTest, TheFirstLevelHidesTheMetaButtonsAndLaterLevelsShowThem) {
  // 0 is the first level. 1 checks that the buttons appear right after it, and 5 that they stay.
  for (int level : {0, 1, 5}) {
    sim.Relaunch();
    GameManager* gm = Load(level);
    ASSERT_NE(gm, nullptr);
    Gorgostomp::UiManager* ui = Gorgostomp::UiManager::Instance();
    for (const auto* button : {&ui->btnShop, &ui->btnPgBoard, &ui->btnDino_defense}) {
      // The reference is checked before it is followed, so an unset button stops the test with a
      // message.
      ASSERT_TRUE(*button);
      EXPECT_EQ((*button)->gameObject()->activeSelf(), level > 0) << level;
    }
    EXPECT_NE(sim.engine().ui().FindButton("btnPlay"), nullptr);
  }
}

TEST_F(GameManagerTest, TheClosingShotEndsTheLevelWhenTheCameraArrives) {
  GameManager* gm = Load(0);
  ASSERT_NE(gm, nullptr);
  int ends = 0;
  // The event is static and the handler holds a reference to the local `ends`, so it must be
  // removed by this id before the test returns.
  const uint64_t id = GameManager::OnLevelEndEvent.Add([&ends] { ++ends; });
  Gorgostomp::UiManager::Instance()->FightUi->SetActive(true);
  gm->CamFocusOnPlayer();
  EXPECT_TRUE(gm->FakeCam->gameObject()->activeSelf());
  EXPECT_FALSE(Gorgostomp::UiManager::Instance()->FightUi->activeSelf());
  // Half a second in, the camera is still travelling and the level must not have ended. By 1.1
  // seconds in total it has ended exactly once.
  sim.RunSeconds(0.5);
  EXPECT_EQ(ends, 0);
  sim.RunSeconds(0.6);
  EXPECT_EQ(ends, 1);
  const eng::Transform* camera = eng::Camera::main()->transform();
  EXPECT_EQ(camera->localPosition(), gm->FianlCamPos->transform()->localPosition());
  // The counter starts from 1 when nothing is stored, so one finished level leaves 2.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("BattleCompleteCount", 1), 2);  // the report ran too
  GameManager::OnLevelEndEvent.Remove(id);
}

// ---------------------------------------------------------------------------------------------
// Reports to the game-data server.

std::vector<gs::testing::Json> TraceEvents(const std::string& path, const std::string& kind) {
  // Events may still be buffered, so they are flushed before the file is read back.
  eng::Trace::Flush();
  return gs::testing::ReadTrace(path).Of(kind);
}

// Adds a loopback server and a trace file to the level tests, so a report can be followed both as
// a request and as a logged event. Launch() puts start-up traffic behind it; Reported() then
// returns only what the test itself caused.
class GameManagerReportTest : public GameManagerTest {
 protected:
  void SetUp() override {
    GameManagerTest::SetUp();
    TestResponse ok;
    ok.headers = {{"Connection", "close"}};
    server.SetDefaultResponse(ok);
    // The base class and this line both start from empty settings; the server address and device
    // id must be set after the clear, and before Launch() sends anything.
    eng::Settings::Clear();
    eng::Settings::Set("server_url", server.baseUrl());
    eng::Settings::Set("device.unique_id", "00aa11bb22cc33dd44ee55ff66778899");
    ASSERT_TRUE(eng::Trace::Open(tracePath));
    Launch();
  }
  void TearDown() override {
    // Requests still under way are finished while the server is alive and the trace open; both go
    // away after this.
    ASSERT_TRUE(DrainSharedHttpClient());
    eng::Trace::Close();
    eng::Settings::Clear();
  }
  // A launch as the loader makes it: the user status first (its "first_open" is not counted).
  void Launch() {
    // The order matters: relaunch, send the user status, wait for its requests to finish, then
    // forget them. Clearing before the wait could let a late start-up request land in the test's
    // own results.
    sim.Relaunch();
    Morvik::UserStats::GetInstance()->SetUserStatus();
    Morvik::FirebaseManager::GetInstance()->firebaseInitialized = true;
    ASSERT_TRUE(DrainSharedHttpClient());
    server.ClearRequests();
  }
  std::vector<std::string> Reported() {
    // Reports are sent in the background, so reading the server without waiting could miss one.
    EXPECT_TRUE(DrainSharedHttpClient());
    std::vector<std::string> names;
    for (const RecordedRequest& r : server.requestsTo(kProgressTable)) {
      names.push_back(r.Param("Event_Name"));
    }
    return names;
  }
  std::vector<std::string> AnalyticsNames() {
    std::vector<std::string> names;
    for (const gs::testing::Json& j : TraceEvents(tracePath, "analytics"))
      names.push_back(j["name"]);
    return names;
  }

  TestHttpServer server;
  TempDir traceDir{"gs-gm-trace"};
  // Built from `traceDir`, so it has to stay declared after it: members are initialised in
  // declaration order.
  std::string tracePath = traceDir.file("trace.jsonl");
};

TEST_F(GameManagerReportTest, TheFirstRunStartIsReportedOnceAndStartsTheFollower) {
  GameManager* gm = Load(0);
  ASSERT_NE(gm, nullptr);
  Gorgostomp::UiManager* ui = Gorgostomp::UiManager::Instance();
  // Before the button is pressed the follower is off and the progress bar hidden; the click below
  // must turn both on.
  EXPECT_FALSE(gm->p->enabled());
  EXPECT_FALSE(ui->ProgressBar->activeSelf());
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  sim.Step();
  EXPECT_TRUE(gm->StartGame);
  EXPECT_TRUE(gm->p->enabled());
  EXPECT_FALSE(ui->StartUI->activeSelf());
  EXPECT_TRUE(ui->ProgressBar->activeSelf());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Played"), 1);
  EXPECT_EQ(Reported(), std::vector<std::string>{"first_battle_start"});
  // The key in the vault is what stops the second report after the relaunch below.
  EXPECT_TRUE(Morvik::UserStats::GetInstance()->IsKeyPresent("first_battle_start"));
  const std::vector<gs::testing::Json> starts = TraceEvents(tracePath, "game");
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.back()["name"], "level_start");
  EXPECT_EQ(starts.back()["template"], "101");

  server.ClearRequests();
  Launch();
  // A new launch on another level, with the same stored data. The run starts as before, but the
  // vault already holds the key, so nothing is sent.
  ASSERT_NE(Load(1), nullptr);
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  sim.Step();
  EXPECT_TRUE(Reported().empty());
}

// Sending and logging have separate conditions. Up to level 30 the event is logged each time but
// sent only if its key isn't in the vault yet; from 31 on neither happens.
TEST_F(GameManagerReportTest, TheLevelEndReportStopsAfterThirtyLevels) {
  struct Case {
    int n;
    bool alreadyInVault;
    bool reported;
    bool logged;
  };
  const std::vector<Case> cases = {
      {1, false, true, true},    {30, false, true, true},
      {30, true, false, true},  // sent once per install, logged every time
      {31, false, false, false}, {45, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    Launch();
    const std::string name = "battle_complete_" + std::to_string(c.n);
    // Inserted after Launch() and before the level ends, so it stands for a report sent in an
    // earlier run.
    if (c.alreadyInVault) Morvik::UserStats::GetInstance()->InsertKeyToEventsVault(name);
    eng::PlayerPrefs::SetInt("BattleCompleteCount", c.n);
    GameManager* gm = Load(0);
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(eng::Trace::Open(tracePath));
    gm->GameEndUi();
    // The counter goes on past the limit: 31 becomes 32 even though nothing is reported.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("BattleCompleteCount"), c.n + 1);
    EXPECT_EQ(Reported(), c.reported ? std::vector<std::string>{name} : std::vector<std::string>{});
    // Holds for the row that was already in the vault as well as for those just sent; past the
    // limit no key is added.
    EXPECT_EQ(Morvik::UserStats::GetInstance()->IsKeyPresent(name), c.n <= 30);
    const std::vector<std::string> logged = AnalyticsNames();
    EXPECT_EQ(std::find(logged.begin(), logged.end(), name) != logged.end(), c.logged);
    const std::vector<gs::testing::Json> game = TraceEvents(tracePath, "game");
    // The level-complete screen's payout ("coins") may follow in the same call.
    const auto won = std::find_if(game.rbegin(), game.rend(), [](const gs::testing::Json& j) {
      // Searched from the end, so the latest win is found even with other events after it. An
      // entry without a name reads as empty and is passed over.
      return j.value("name", "") == "level_won";
    });
    ASSERT_NE(won, game.rend());
    EXPECT_EQ((*won)["template"], "101");
  }
}

TEST_F(GameManagerReportTest, ALostLevelIsTraced) {
  GameManager* gm = Load(2);
  ASSERT_NE(gm, nullptr);
  int fails = 0;
  const uint64_t id = GameManager::OnLevelFailEvent.Add([&fails] { ++fails; });
  // The player's level in the run, separate from the stored index: the trace must carry this -2
  // next to template "103", which comes from index 2.
  gm->Level = -2;
  gm->LevelFail();
  EXPECT_EQ(fails, 1);
  const std::vector<gs::testing::Json> game = TraceEvents(tracePath, "game");
  ASSERT_FALSE(game.empty());
  EXPECT_EQ(game.back()["name"], "level_fail");
  EXPECT_EQ(game.back()["template"], "103");
  EXPECT_EQ(game.back()["level"], -2);
  // The handler refers to the local `fails`, and the static event would keep it into later tests.
  GameManager::OnLevelFailEvent.Remove(id);
}

}  // namespace
