/*
 * Runs the finale from the finish line to the result panel on a chain of timers. Crossing the line
 * stops the steering and starts two timed sequences side by side: StopRoutine brings the pair to a
 * halt and shows the tapping panel, while TapFastRoutine ends the tapping and fires the shots.
 * Meanwhile Update turns taps into a charge kept in the UI's timerInitvalue. ShootBossRoutine
 * moves the camera onto the boss, and HitRoutine grades that charge and sends the boss along its
 * track. The flags finished_ and shot_ let each half run once.
 */
#include "game/swap/collsion_finale.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/runner/controller.h"
#include "game/services/haptic_controller.h"
#include "game/swap/boss.h"
#include "game/swap/collsion_detector.h"
#include "game/swap/controller1.h"
#include "game/swap/gm.h"
#include "game/swap/sm.h"
#include "game/swap/ui.h"

namespace dino_swap {

namespace {

struct GradeRow {
  float from;  // the band starts here (inclusive)
  ShotGrade grade;
};

// Ascending bands; a value below the first band is the "ok" short shot.
constexpr GradeRow kGrades[] = {
    {0.0f, {"ok", -1.21f, 0.8f}},       {0.2f, {"good", 5.86f, 1.3f}},
    {0.4f, {"nice", 13.33f, 1.5f}},     {0.6f, {"awesome", 20.88f, 2.0f}},
    {0.8f, {"perfect", 28.72f, 2.8f}},
};

eng::Transform* CameraTransform() {
  eng::Camera* cam = eng::Camera::main();
  return cam ? cam->transform() : nullptr;
}

void SetCameraAnimator(bool on) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  if (auto* anim = cam->GetComponent<eng::Animator>()) anim->SetEnabled(on);
}

void Trigger(const eng::Ref<eng::GameObject>& model, const char* state) {
  if (!model) return;
  if (auto* anim = model->GetComponentInChildren<eng::Animator>(true)) anim->SetTrigger(state);
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void ShowCharge(float value) {
  UI* ui = UI::Current();
  if (!ui) return;
  ui->timerInitvalue = value;
  if (ui->Timer) ui->Timer->SetFillAmount(value);
}

bool TappedThisFrame() {
  for (int i = 0; i < eng::Input::touchCount(); ++i) {
    if (eng::Input::GetTouch(i).phase == eng::TouchPhase::Began) return true;
  }
  return eng::Input::GetMouseButtonDown(0) || eng::Input::GetKeyDown(eng::KeyCode::Space);
}

}  // namespace

// Keeps the last band whose start has been reached, so the rows have to stay in ascending order:
// 0.65 passes 0, 0.2, 0.4 and 0.6 and ends as awesome, 20.88 over 2 s. A value just under 0 gets a
// shorter shot than 0 itself.
ShotGrade GradeFor(float v) {
  if (v < 0.0f) return {"ok", -4.4f, 0.8f};
  ShotGrade g = kGrades[0].grade;
  for (const GradeRow& row : kGrades) {
    if (v >= row.from) g = row.grade;
  }
  return g;
}

// A tap below 1 may carry the value past 1, and taps count again once the drain has brought it
// back under. The drain only asks for a value above 0, so it can end slightly below 0, where it
// stops; GradeFor has a case for that.
float TapChargeStep(float value, bool tapped) {
  if (tapped && value < 1.0f) value += kTapStep;
  if (value > 0.0f) value -= kDrainPerFrame;
  return value;
}

Collsion* Collsion::Find() { return eng::FindObjectOfType<Collsion>(); }

// The finish line brings both heroes back to these places, so they are taken before the run can
// shift them.
void Collsion::Awake() {
  if (Hero1) H1start = Hero1->transform()->localPosition();
  if (Hero2) H2Start = Hero2->transform()->localPosition();
}

void Collsion::Start() { SetCameraAnimator(false); }

void Collsion::OnTriggerEnter(eng::Collider* other) {
  if (finished_ || !other || !other->gameObject()->CompareTag("FinishLine")) return;
  finished_ = true;
  for (auto* steer : gameObject()->GetComponentsInChildren<Gorgostomp::Controller>(true)) {
    steer->SetEnabled(false);
  }
  for (auto* steer : gameObject()->GetComponentsInChildren<Controller1>(true)) {
    steer->SetEnabled(false);
  }
  // From here on CollsionDetector ignores gems, items and hazards, because its trigger returns
  // while GameEnd is set.
  if (GM* gm = GM::Current()) gm->GameEnd = true;
  if (Hero1) eng::DOLocalMove(Hero1->transform(), H1start, 0.3f);
  if (Hero2) eng::DOLocalMove(Hero2->transform(), H2Start, 0.3f);
  StopRoutine();
  TapFastRoutine();
  if (Target) eng::DOLocalRotateQuaternion(Target->transform(), eng::Quaternion::identity(), 0.2f);
  // On the follower itself the pose is the path's: squaring up inside a holder only.
  if (!GetComponent<SwapFollower>()) {
    eng::DOLocalRotateQuaternion(transform(), eng::Quaternion::identity(), 0.2f);
    eng::DOLocalMove(transform(), {0.0f, 0.88f, 0.0f}, 0.2f);
  }
  StartTapRoutine = true;
}

// Times count from the finish line: at 1.0 s the crawl speed is fixed and the evolve effects loop,
// and at 1.1 s the follower stops and the spheres and panel appear. That last step sets
// StartTapRoutine, so kTapSeconds has to stay above 1.1, or tapping would open again after
// TapFastRoutine has closed it.
void Collsion::StopRoutine() {
  GM* gm = GM::Current();
  eng::Transform* cam = CameraTransform();
  if (gm && gm->FianlCamPos && cam) {
    eng::DOMove(cam, gm->FianlCamPos->position(), 1.0f);
    eng::DORotateQuaternion(cam, gm->FianlCamPos->rotation(), 1.0f);
  }
  // The pair eases down to a crawl over that second, so that it stops short of the boss.
  if (gm && gm->p) {
    eng::Ref<SwapFollower> follower = gm->p;
    auto get = [follower] { return follower ? follower->MaxSpeed : 0.3f; };
    auto set = [follower](float v) {
      if (!follower) return;
      follower->MaxSpeed = v;
      follower->speed = std::min(follower->speed, v);
    };
    eng::DOTween::To(get, set, 0.3f, 1.0f).SetTarget(follower.get());
  }
  eng::Ref<Collsion> self(this);
  Invoke([self] {
    if (!self) return;
    GM* gm = GM::Current();
    if (gm && gm->p) {
      gm->p->MaxSpeed = 0.3f;
      gm->p->speed = 0.3f;
    }
    if (gm) {
      for (auto& cd : gm->Cd) {
        if (cd && cd->EvolveVFX) {
          cd->EvolveVFX->loop = true;
          cd->EvolveVFX->Play();
        }
      }
    }
    self->Invoke([self] {
      if (!self) return;
      GM* gm = GM::Current();
      if (gm && gm->p) gm->p->SetEnabled(false);
      SetActive(self->Sphere, true);
      SetActive(self->Sphere1, true);
      self->StartTapRoutine = true;
      if (SM* sm = SM::Get()) sm->PlaySFX(sm->End);
      if (UI* ui = UI::Current()) SetActive(ui->TapFastPanel, true);
    }, 0.1f);
  }, 1.0f);
}

// After kTapSeconds the tapping closes and the heroes attack; the shots leave 0.1 s later, the
// panel goes 0.3 s after that and the camera's animator comes on 0.3 s later still, 0.7 s in all.
// Each step checks self again, since the object may be destroyed during a wait.
void Collsion::TapFastRoutine() {
  eng::Ref<Collsion> self(this);
  Invoke([self] {
    if (!self) return;
    self->StartTapRoutine = false;
    Trigger(self->Hero1Model, "Attack");
    Trigger(self->Hero2Model, "Attack");
    SetActive(self->Sphere, false);
    SetActive(self->Sphere1, false);
    self->Invoke([self] {
      if (!self) return;
      self->FinalShoot();
      self->Invoke([self] {
        if (!self) return;
        if (UI* ui = UI::Current()) SetActive(ui->TapFastPanel, false);
        self->Invoke([] {
          SetCameraAnimator(true);
          // Only once the camera has left the pair's frame for the boss's does the pull-back
          // mean anything; a camera still at the root keeps its pose.
          eng::Transform* cam = CameraTransform();
          if (cam && cam->parent() && !cam->parent()->GetComponent<Boss>()) {
            eng::DOLocalMoveZ(cam, -5.8f, 0.3f);
          }
        }, 0.3f);
      }, 0.3f);
    }, 0.1f);
  }, kTapSeconds);
}

void Collsion::Update() {
  if (!StartTapRoutine) return;
  UI* ui = UI::Current();
  const float before = ui ? ui->timerInitvalue : 0.0f;
  // A full bar takes no taps, so there is no haptic, growth or shake either until draining brings
  // it under 1.
  const bool tapped = TappedThisFrame() && before < 1.0f;
  const float after = TapChargeStep(before, tapped);
  if (tapped) {
    const float charged = before + kTapStep;
    Morvik::HapticController::PlayTapHaptic(before);
    for (auto* ball : {Sphere.get(), Sphere1.get()}) {
      if (!ball) continue;
      // The ball follows the charge before this frame's drain, and only a tap resizes it here, so
      // it does not shrink while the bar runs down.
      const float size = kBallStartScale + charged;
      eng::DOScale(ball->transform(), eng::Vector3{size, size, size}, 0.1f);
    }
    if (eng::Camera* cam = eng::Camera::main()) {
      eng::DOShakePosition(cam->transform(), 0.5f, 0.2f, 10, 90.0f, false, true);
      eng::DOFieldOfView(cam, 60.0f, 2.0f);
    }
  }
  ShowCharge(after);
}

void Collsion::FinalShoot() {
  // The charge reaches the shots through the sphere's size: a sphere at 4 gives a shot scale of
  // 0.4. Its transform can still be read after TapFastRoutine has hidden it.
  const float scale = Sphere ? Sphere->transform()->localScale().x / 10.0f : 0.1f;
  // The shots fly along their right axis; turn them so that it points down the boss's track.
  eng::Quaternion aim = eng::Quaternion::identity();
  if (Boss1) {
    const eng::Vector3 along = Boss1->transform()->parent()
                                   ? Boss1->transform()->parent()->forward()
                                   : Boss1->transform()->forward();
    // The yaw of -90 acts first and takes the right axis onto forward; LookRotation then turns
    // forward onto the track.
    aim = eng::Quaternion::LookRotation(along) * eng::Quaternion::Euler({0.0f, -90.0f, 0.0f});
  }
  auto fire = [&](const std::string& name, const eng::Ref<eng::Transform>& at) {
    if (!at) return;
    eng::Template tmpl = eng::Templates::Find(name);
    if (!tmpl) {
      eng::Debug::LogWarning("swap finale: no shot template \"" + name + "\"");
      return;
    }
    eng::GameObject* shot = eng::Instantiate(tmpl, at->position(), aim);
    if (!shot) return;
    shot->transform()->SetLocalScale({scale, scale, scale});
    shot->SetActive(true);
  };
  fire(FinalShootProjectile, ShootPos);
  fire(FinalShootProjectile1, ShootPos1);
}

void Collsion::ShootBossRoutine() {
  if (shot_) return;
  shot_ = true;
  eng::Transform* cam = CameraTransform();
  if (cam && Boss1) {
    // Nothing else may steer the camera now (a tap's shake would put back its old pose).
    eng::DOKill(cam);
    cam->SetParent(Boss1->transform(), true);
    // A cut, not a glide: the walls' shakes start at once and each ends where it started.
    const eng::Vector3 at{1.83f, 3.2f, -7.12f};
    cam->SetLocalPosition(at);
    cam->SetLocalRotation(eng::Quaternion::LookRotation(eng::Vector3{0.0f, 2.2f, 0.0f} - at));
  }
  StartCoroutine(HitRoutine());
}

eng::Routine Collsion::HitRoutine() {
  co_await eng::NextFrame();
  UI* ui = UI::Current();
  const float v = ui ? ui->timerInitvalue : 0.0f;
  const ShotGrade g = GradeFor(v);
  grade_ = g.word;
  DistanceZ = g.distanceZ;
  eng::Debug::Log(g.word);
  if (ui && ui->GradeText) {
    std::string shown = g.word;
    // Only the copy is upper-cased, so grade_ and the trace event keep the plain word; the cast is
    // needed because toupper is undefined for negative char values.
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ui->GradeText->text = shown + "!";
  }
  eng::GameEvent("shot").Num("fill", v).Str("grade", g.word).Emit();
  if (Boss1) {
    eng::Transform* boss = Boss1->transform();
    eng::Ref<eng::GameObject> model;
    if (boss->childCount() > 0) model = eng::Ref<eng::GameObject>(boss->GetChild(0)->gameObject());
    Trigger(model, "Hit");
    // distanceZ is a position on the boss's local z axis, not an offset, so where the boss starts
    // does not change where it ends.
    eng::DOLocalMoveZ(boss, g.distanceZ, g.duration).SetEase(ease).OnComplete([model] {
      Trigger(model, "Death");
    });
  }
  // The wait runs from the hit, not from the end of the slide: after a perfect shot's 2.8 s the
  // panel comes 2.2 s later.
  Invoke([] {
    if (UI* ui = UI::Current()) SetActive(ui->CompleteUI, true);
  }, 5.0f);
}

}  // namespace dino_swap
