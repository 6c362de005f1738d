// game/content: the tap-fight scenes "Boss" and its transform twin "DTBoss".
//
// Contract
// - BuildBossScene() builds the fight in an arena: the camera (tag "MainCamera", with a
//   CameraController that turns to "CamFinalPos" when the fight ends), a light, the ground and
//   a few props, and:
//   - "Player" (Fighter): one candidate per skin ("Player_<skin>", its largest evolution model
//     with its Animator and a red "HitFX" burst), facing the boss;
//   - "Boss" (BigBoss, then FighterBoss): the five boss models "Boss_<n>" in "BossNo" order,
//     each with an Animator, its "HitFX" burst and a disabled SimpleRotator, and the shared
//     "PoofFX" and "SkullFX" bursts (SkullFX's SkullPop raises the kit's skull, "Skull");
//   - "FightManager" with the fight music (its AudioSource, played when the fight begins),
//     its hooks bound to the HUD manager and the sound manager "SoundManager" (the effects),
//     and "BossUi";
//   - the HUD ("UiManager" and its canvas "BossCanvas"): the title, "FightUi" (the bars
//     "PlayerHealthBar" and "EnemyHealthBar", "FinishHim", "TapFastPanel" and the
//     fight's controls "FightPanel", so they go when the fight ends), "PopUpText", the intro panel "IntroPanel" (hidden again when the fight begins), the
//     defeat panel "EndUi" (button Gorgostomp::kBossRetryButton -> BossUi::Reset) and the victory panel
//     "CompleteUI" (button Gorgostomp::kBossContinueButton -> BossUi::LoadMainScene, bound to
//     the scene rule's step after a won fight). Everything starts
//     hidden but the title and FightUi.
// - BuildTransformBossScene() builds "DTBoss" the same way with the transform twins
//   (DTFightManager, DTFighter, DTBigBoss then DTFighterBoss, DTBossUi, the HUD "DTUiManager",
//   the sound manager "DTSoundManager"),
//   a blue sky, the player drawn from the five transform forms ("Player_<form>", variant 3) and
//   three boss models "Boss_0".."Boss_2" in "BossNo1" order (GiantRex, SpikeTurtle,
//   CrabMonster) without spin, poof or skull. Its continue button loads "DinoTransform".
// - Art: the models of game/content/dino_models.h and the "UI/..." kit; a missing file draws as
//   its stand-in (one log line each).
// - Main thread only, inside a scene build.
#pragma once

namespace gs::content {

inline constexpr const char* kBossCanvas = "BossCanvas";

void BuildBossScene();
void BuildTransformBossScene();

}  // namespace gs::content
