// The transform runner scene "DinoTransform" as the game builds it: the rig, the player template
// and the HUD are wired together; the play button starts the run; the red warning leads to the
// fail screen and its retry; the level-complete screen pays and its next button traces the level
// end and loads the scene the rule picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/transform_scene.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_controller.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_end_scene.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_go_forward.h"
#include "game/runner/transform/dt_hud_components.h"
#include "game/runner/transform/dt_level_fail.h"
#include "game/runner/transform/dt_level_progress.h"
#include "game/runner/transform/dt_sound_manager.h"
#include "game/runner/transform/dt_spin_meter.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/runner/transform/dt_world.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::DTGameManager;
using Gorgostomp::DTUiManager;

class TransformSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gs::content::RegisterAll();
    // The scenes a level end leads to, as markers (their real builders are tested elsewhere).
    for (const char* name : {gs::kRunnerScene, gs::kBossScene}) {
      const std::string marker = std::string("Marker_") + name;
      eng::SceneManager::Register(name, [marker] { eng::GameObject::Create(marker); });
    }
  }
  void TearDown() override {
    eng::Time::timeScale = 1.0f;
    eng::Time::fixedDeltaTime = 0.02f;
  }

  // Loads the scene and steps one frame, so every Start has run.
  DTGameManager* Load() {
    if (!sim.LoadScene(gs::kTransformScene)) return nullptr;
    sim.Step();
    return DTGameManager::Instance.get();
  }
  DTUiManager* Hud() const { return eng::FindObjectOfType<DTUiManager>(); }
  // The fail screen hides itself at Start; it sits beside CompleteUI.
  static eng::GameObject* FailScreen(DTUiManager* ui) {
    eng::Transform* t = ui->CompleteUI->transform()->parent()->Find("LevelFail");
    return t ? t->gameObject() : nullptr;
  }
  std::string ActiveScene() const { return eng::SceneManager::GetActiveScene().name; }

  Sim sim;
};

bool Near(eng::Vector3 a, eng::Vector3 b) {
  return (a - b).magnitude() < 1e-3f;
}

TEST_F(TransformSceneTest, SceneBuildsTheRigThePlayerAndTheHudWired) {
  DTGameManager* gm = Load();
  ASSERT_NE(gm, nullptr);

  // The rig: PlayerRig -> PivotParent (turned so +X is the rig's forward) -> PlayerChild ->
  // PlayerVisual -> MainParent, the steering holding the two middle ones.
  eng::GameObject* rig = sim.Find("PlayerRig");
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(rig->GetComponent<Gorgostomp::DTGoForward>(), nullptr);
  auto* steer = rig->GetComponent<Gorgostomp::DTController>();
  ASSERT_NE(steer, nullptr);
  EXPECT_EQ(steer->_controllerTypes, Gorgostomp::ControllerTypes::Mobile);
  ASSERT_TRUE(gm->PivotParent);
  eng::Transform* pivot = gm->PivotParent->transform();
  EXPECT_EQ(pivot->parent(), rig->transform());
  EXPECT_TRUE(Near(pivot->TransformDirection({1.0f, 0.0f, 0.0f}), rig->transform()->forward()));
  eng::GameObject* child = sim.Find("PlayerChild");
  eng::GameObject* visual = sim.Find("PlayerVisual");
  ASSERT_TRUE(child && visual && gm->MainParent);
  EXPECT_EQ(child->transform()->parent(), pivot);
  EXPECT_EQ(visual->transform()->parent(), child->transform());
  EXPECT_EQ(gm->MainParent->parent(), visual->transform());
  EXPECT_EQ(steer->_playerChild.get(), child->transform());
  EXPECT_EQ(steer->_playerVisual.get(), visual->transform());
  // The cameras and their poses ride on the pivot.
  ASSERT_TRUE(gm->cam && gm->FinalCamPos && gm->FianlCamPos && gm->FakeCam);
  EXPECT_EQ(gm->cam->gameObject()->tag, "MainCamera");
  for (eng::Transform* t : {gm->cam->transform(), gm->FinalCamPos.get(),
                            gm->FianlCamPos->transform(), gm->FakeCam->transform()}) {
    EXPECT_EQ(t->parent(), pivot) << t->gameObject()->name;
  }
  EXPECT_FALSE(gm->FakeCam->gameObject()->activeSelf());
  // Hidden until the first boost.
  eng::Transform* wrapT = rig->transform()->Find("WrapFX");
  ASSERT_NE(wrapT, nullptr);
  eng::GameObject* wrap = wrapT->gameObject();
  EXPECT_FALSE(wrap->activeSelf());
  EXPECT_EQ(wrap->transform()->parent(), rig->transform());
  EXPECT_NE(wrap->GetComponent<Gorgostomp::DTWrapFX>(), nullptr);

  // The player: the one pack's model spawned under MainParent, six forms of three variants,
  // one of them shown, facing the run direction.
  ASSERT_EQ(gm->Hands.size(), 1u);
  EXPECT_EQ(gm->Hands[0].MainHand.name, gs::content::kTransformPlayerTemplate);
  ASSERT_TRUE(gm->CollsionScript);
  Gorgostomp::DTCollsion* body = gm->CollsionScript.get();
  EXPECT_EQ(body->gameObject()->tag, "Player");
  EXPECT_EQ(body->transform()->parent(), gm->MainParent.get());
  const std::vector<std::string> forms = {"Default", "Aqua", "Bird", "climber", "Rock", "Obsticle"};
  ASSERT_EQ(body->EvolveModels.size(), forms.size());
  int shownForms = 0;
  for (size_t f = 0; f < forms.size(); ++f) {
    eng::GameObject* holder = body->EvolveModels[f].get();
    ASSERT_NE(holder, nullptr);
    SCOPED_TRACE(forms[f]);
    EXPECT_EQ(holder->name, forms[f]);
    EXPECT_NE(holder->GetComponent<eng::Animator>(), nullptr);
    ASSERT_EQ(holder->transform()->childCount(), 3);
    int shownVariants = 0;
    for (int v = 0; v < 3; ++v) {
      eng::Transform* variant = holder->transform()->GetChild(v);
      EXPECT_EQ(variant->gameObject()->name, forms[f] + "_" + std::to_string(v + 1));
      EXPECT_GT(variant->childCount(), 0);  // the model
      EXPECT_TRUE(Near(variant->forward(), rig->transform()->forward()));
      if (variant->gameObject()->activeSelf()) ++shownVariants;
    }
    if (holder->activeSelf()) {
      ++shownForms;
      EXPECT_EQ(shownVariants, 1);
    }
  }
  EXPECT_EQ(shownForms, 1);
  auto* trigger = body->gameObject()->GetComponent<eng::BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->isTrigger);
  EXPECT_NEAR(trigger->center.y - trigger->size.y * 0.5f, -0.1f, 1e-4f);  // reaches into water
  auto* rb = body->gameObject()->GetComponent<eng::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_EQ(rb->constraints, eng::RigidbodyConstraints::FreezeAll);
  EXPECT_TRUE(body->EvolveFx && body->_hitFx);
  EXPECT_NE(body->gameObject()->GetComponent<Gorgostomp::DTEndDetector>(), nullptr);

  // The HUD's references, and the stores that write into it.
  DTUiManager* ui = Hud();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->StartUI && ui->ProgressBar && ui->TapFastPanel && ui->FightUi &&
              ui->CompleteUI && ui->FadeIn && ui->PopUpText && ui->LevelText && ui->PointText &&
              ui->NormalCoin && ui->TotalText && ui->NextButton && ui->RewardAdBtn &&
              ui->btnDino_defense);
  ASSERT_TRUE(ui->Timer);
  EXPECT_EQ(ui->Timer->type, eng::Image::Type::Filled);
  EXPECT_FALSE(ui->TapFastPanel->activeSelf());
  EXPECT_FALSE(ui->CompleteUI->activeSelf());
  EXPECT_NE(ui->CompleteUI->GetComponent<Gorgostomp::DTEndSceneUI>(), nullptr);
  EXPECT_NE(ui->CompleteUI->GetComponentInChildren<Gorgostomp::DTSpinMeterLevelComplete>(true),
            nullptr);
  EXPECT_NE(ui->ProgressBar->GetComponent<Gorgostomp::DTLevelProgressInGame>(), nullptr);
  auto* fade = ui->FadeIn->GetComponent<Gorgostomp::DTFadeScript>();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->warningEvent, &DTGameManager::OnWarningEvent);
  eng::GameObject* fail = FailScreen(ui);
  ASSERT_NE(fail, nullptr);
  EXPECT_NE(fail->GetComponent<Gorgostomp::DTLevelFailUi>(), nullptr);
  EXPECT_FALSE(fail->activeSelf());
  EXPECT_EQ(ui->hooks.templateCount(), static_cast<int>(gm->LevelPrefabs.size()));
  auto* store = eng::FindObjectOfType<Gorgostomp::DTStorageManager>();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->PointText.get(), ui->PointText.get());
  EXPECT_EQ(store->TotalText.get(), ui->TotalText.get());
  auto* sound = Gorgostomp::DTSoundManager::SharedManager();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->backgroundAudioSource);
  EXPECT_TRUE(sound->backgroundAudioSource->loop);
  EXPECT_NE(sound->backgroundAudioSource->clip, nullptr);
}

TEST_F(TransformSceneTest, PlayButtonStartsTheRunAndTheRigMovesForward) {
  DTGameManager* gm = Load();
  ASSERT_NE(gm, nullptr);
  DTUiManager* ui = Hud();
  ASSERT_NE(ui, nullptr);
  eng::Transform* rig = sim.Find("PlayerRig")->transform();
  const eng::Vector3 before = rig->position();
  sim.RunSeconds(0.5);
  EXPECT_TRUE(Near(rig->position(), before));  // waits for the tap
  EXPECT_FALSE(ui->ProgressBar->activeSelf());

  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  EXPECT_TRUE(gm->StartGame);
  EXPECT_FALSE(ui->StartUI->activeSelf());
  sim.RunSeconds(1.0);
  EXPECT_TRUE(ui->ProgressBar->activeSelf());
  // The distance bar measures the way to the level's finish: a little of it is done.
  auto* bar = ui->ProgressBar->GetComponent<Gorgostomp::DTLevelProgressInGame>();
  ASSERT_TRUE(bar && bar->_fillImage);
  ASSERT_TRUE(gm->FinishLine);
  EXPECT_EQ(bar->_end.get(), gm->FinishLine->transform());
  EXPECT_GT(bar->_fillImage->fillAmount(), 0.0f);
  EXPECT_LT(bar->_fillImage->fillAmount(), 0.5f);
  EXPECT_GT(eng::Vector3::Dot(rig->position() - before, rig->forward()), 1.0f);
}

TEST_F(TransformSceneTest, WarningFlashesRedThenTheFailScreenRetriesTheScene) {
  DTGameManager* gm = Load();
  ASSERT_NE(gm, nullptr);
  DTUiManager* ui = Hud();
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  auto* overlay = ui->FadeIn->GetComponent<eng::Image>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->color.a, 0.0f);
  gm->ShowWarning();
  sim.Step(6);
  EXPECT_GT(overlay->color.a, 0.1f);
  eng::GameObject* fail = FailScreen(ui);
  ASSERT_NE(fail, nullptr);
  ASSERT_TRUE(sim.RunUntil([&] { return fail->activeInHierarchy(); }, 1.0));
  EXPECT_TRUE(gm->GameOver);

  ASSERT_TRUE(sim.ClickButton("btnRetry"));
  ASSERT_TRUE(sim.RunUntil(
      [&] { return DTGameManager::Instance && DTGameManager::Instance.get() != gm; }, 1.0));
  EXPECT_EQ(ActiveScene(), gs::kTransformScene);
  EXPECT_FALSE(DTGameManager::Instance->StartGame);
}

// The complete screen pays the run's coins when it opens; its next button goes through the
// unlock panel, which traces the level end with the payout and loads the scene of the rule:
// the fourth finished level a boss fight.
TEST_F(TransformSceneTest, CompleteScreenPaysAndNextTracesTheLevelEndAndLoadsTheNextScene) {
  struct Case {
    int sceneText;
    const char* scene;
    const char* next;
  };
  const std::vector<Case> cases = {{2, gs::kBossScene, "boss"},
                                   {3, gs::kRunnerScene, "runner"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sceneText);
    eng::PlayerPrefs::SetInt("current_scene_text", c.sceneText);
    Gorgostomp::StorageManager::SaveTotalCoin(100);
    TempDir dir("gs-transform-scene");
    const std::string path = dir.file("trace.jsonl");
    ASSERT_TRUE(eng::Trace::Open(path));
    DTGameManager* gm = Load();
    ASSERT_NE(gm, nullptr);
    DTUiManager* ui = Hud();
    ASSERT_TRUE(sim.ClickButton("btnPlay"));
    auto* store = eng::FindObjectOfType<Gorgostomp::DTStorageManager>();
    ASSERT_NE(store, nullptr);
    store->IncreasePoints(25);
    ui->CompleteUI->SetActive(true);  // as the boss's closing shot does
    sim.Step(2);
    EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), 125);
    EXPECT_EQ(ui->TotalText->text, "125");

    // Next shows the unlock panel over the screen; its own next leads on, and the run's
    // coins are paid once more on the way (the unlock panel's path).
    ASSERT_TRUE(sim.ClickButton("btnNext"));
    sim.Step();
    EXPECT_TRUE(ui->UnlockPanel->activeSelf());
    EXPECT_FALSE(ui->CompleteUI->activeSelf());
    EXPECT_EQ(ActiveScene(), gs::kTransformScene);
    ASSERT_TRUE(sim.RunUntil([&] { return sim.ClickButton("btnUnlockNext"); }, 6.0));
    ASSERT_TRUE(sim.RunUntil([&] { return ActiveScene() != gs::kTransformScene; }, 1.0));
    EXPECT_EQ(ActiveScene(), c.scene);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), c.sceneText + 1);
    eng::Trace::Close();
    const auto ends = gs::testing::ReadTrace(path).Game("level_end");
    ASSERT_EQ(ends.size(), 1u);
    // This test's run goes on behind the screens (no real level end stops it), so the reward
    // paid the second time is the one traced.
    const int reward = ends[0].value("reward", 0);
    EXPECT_GE(reward, 25);
    EXPECT_EQ(ends[0].value("multiplier", 0), 1);
    EXPECT_EQ(ends[0].value("payout", 0), 25 + reward);
    EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), 125 + reward);
    EXPECT_EQ(ends[0].value("next", ""), c.next);
  }
}

}  // namespace
